/*
 * Lays out a dialog with captioned facts on the left and a picture of tiles on the right. The
 * constructor fills the form, sets up the three controls and, if there are tile pages, draws once
 * and connects the controls to ShowTiles. From then on each change of a control redraws the
 * picture from tiles_, which the dialog keeps for itself. ShownLines goes the other way and reads
 * the facts back out of the form's labels.
 */
#include "app/properties_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "app/tile_picture.h"

namespace kestrix::app {
namespace {

constexpr int kMostZoom = 4;

// Texts come from the pack and from DAT files: never markup.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace

TPropertiesDialog::TPropertiesDialog(QWidget* parent, const QString& caption,
                                     const QList<PropertyLine>& lines, TileSheet tiles,
                                     const QString& tiles_caption)
    : QDialog(parent), tiles_(std::move(tiles)) {
  setObjectName(QStringLiteral("PropertiesDialog"));
  setWindowTitle(caption);
  // Closing destroys the dialog, so it must be created with new and not used after it closes.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* facts = new QWidget(this);
  form_ = new QFormLayout(facts);
  form_->setObjectName(QStringLiteral("PropertyForm"));
  for (const PropertyLine& line : lines) {
    QLabel* value = PlainLabel(line.value, facts);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Exactly one character is added to the caption, as ShownLines takes one off: "Size" is shown
    // as "Size:" and read back as "Size".
    form_->addRow(PlainLabel(line.caption + u':', facts), value);
  }

  auto* picture_side = new QVBoxLayout;
  QLabel* picture_caption = PlainLabel(tiles_caption, this);
  picture_caption->setObjectName(QStringLiteral("TileCaption"));
  picture_side->addWidget(picture_caption);

  const int pages = TilePageCount(tiles_);
  auto* controls = new QHBoxLayout;
  TileBank = new QSpinBox(this);
  TileBank->setObjectName(QStringLiteral("TileBank"));
  // Without pages the range is 1 to 1, not the upside-down 1 to 0.
  TileBank->setRange(1, std::max(1, pages));
  TileBank->setSuffix(QStringLiteral(" of %1").arg(std::max(1, pages)));
  TileZoom = new QComboBox(this);
  TileZoom->setObjectName(QStringLiteral("TileZoom"));
  for (int zoom = 1; zoom <= kMostZoom; ++zoom) TileZoom->addItem(QStringLiteral("%1x").arg(zoom));
  // Entry 0 is 1x, so a scale of 2 is index 1. ShowTiles adds the 1 back.
  TileZoom->setCurrentIndex(kTilePictureScale - 1);
  TileColours = new QComboBox(this);
  TileColours->setObjectName(QStringLiteral("TileColours"));
  TileColours->addItem(QStringLiteral("Grey"));
  TileColours->addItem(QStringLiteral("NES colours"));
  const auto add_control = [&](const char* caption, QWidget* control) {
    QLabel* label = PlainLabel(QString::fromLatin1(caption), this);
    // The buddy makes the "&" a shortcut: Alt+B in "&Bank:" moves the focus to the spin box.
    // Without one the label would show the "&" itself.
    label->setBuddy(control);
    controls->addWidget(label);
    controls->addWidget(control);
  };
  add_control("&Bank:", TileBank);
  add_control("&Zoom:", TileZoom);
  add_control("Co&lours:", TileColours);
  controls->addStretch(1);
  picture_side->addLayout(controls);

  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("TilePicture"));
  // scroll_ is created only in this branch and ShowTiles uses it, so the first draw and the
  // connections belong here too.
  if (pages > 0) {
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(picture_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture_side->addWidget(scroll_, 1);
    ShowTiles();
    connect(TileBank, &QSpinBox::valueChanged, this, &TPropertiesDialog::ShowTiles);
    connect(TileZoom, &QComboBox::currentIndexChanged, this, &TPropertiesDialog::ShowTiles);
    connect(TileColours, &QComboBox::currentIndexChanged, this, &TPropertiesDialog::ShowTiles);
  } else {
    picture_->hide();
    for (int i = 0; i < controls->count(); ++i) {
      // The stretch at the end of the row is an item without a widget, hence the test.
      if (QWidget* widget = controls->itemAt(i)->widget()) widget->hide();
    }
    // Takes up the room the picture would have had, which keeps the caption at the top.
    picture_side->addStretch(1);
  }

  auto* sides = new QHBoxLayout;
  sides->addWidget(facts, 0, Qt::AlignTop);
  sides->addLayout(picture_side, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in a button box, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sides, 1);
  layout->addWidget(buttons);
}

void TPropertiesDialog::ShowTiles() {
  const int scale = TileZoom->currentIndex() + 1;
  const auto palette = TileColours->currentIndex() == 1 ? TilePalette::kNes : TilePalette::kGrey;
  // Banks count from 1 on screen and from 0 in the sheet: bank 3 asks for page 2.
  const QImage picture = TilePicture(tiles_, scale, palette, TileBank->value() - 1);
  picture_->setPixmap(QPixmap::fromImage(picture));
  // The scroll area does not resize its widget by default, so the label has to take the new
  // picture's size here, or a larger zoom would be cut off.
  picture_->setFixedSize(picture.size());
  // Wide enough for the picture of a bank at this zoom, without a
  // horizontal scroll bar.
  scroll_->setMinimumWidth(picture.width() + 2 * scroll_->frameWidth() +
                           scroll_->verticalScrollBar()->sizeHint().width());
}

// Counts on every form row holding two QLabels, as the constructor adds them; the casts are not
// tested for null.
QList<PropertyLine> TPropertiesDialog::ShownLines() const {
  QList<PropertyLine> lines;
  for (int row = 0; row < form_->rowCount(); ++row) {
    const auto* caption =
        qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::LabelRole)->widget());
    const auto* value = qobject_cast<QLabel*>(form_->itemAt(row, QFormLayout::FieldRole)->widget());
    QString text = caption->text();
    text.chop(1);  // the ":" after each caption
    lines.append({text, value->text()});
  }
  return lines;
}

}  // namespace kestrix::app

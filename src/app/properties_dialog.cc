#include "app/properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrix::app {
namespace {

// Texts come from the pack and from DAT files: never markup.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace

TPropertiesDialog::TPropertiesDialog(QWidget* parent, const QString& caption,
                                     const QList<PropertyLine>& lines, const QImage& tiles,
                                     const QString& tiles_caption)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PropertiesDialog"));
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* facts = new QWidget(this);
  form_ = new QFormLayout(facts);
  form_->setObjectName(QStringLiteral("PropertyForm"));
  for (const PropertyLine& line : lines) {
    QLabel* value = PlainLabel(line.value, facts);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    form_->addRow(PlainLabel(line.caption + u':', facts), value);
  }

  auto* picture_side = new QVBoxLayout;
  QLabel* picture_caption = PlainLabel(tiles_caption, this);
  picture_caption->setObjectName(QStringLiteral("TileCaption"));
  picture_side->addWidget(picture_caption);
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("TilePicture"));
  if (!tiles.isNull()) {
    picture->setPixmap(QPixmap::fromImage(tiles));
    picture->setFixedSize(tiles.size());
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(picture);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(tiles.width() + 2 * scroll->frameWidth() +
                            scroll->verticalScrollBar()->sizeHint().width());
    picture_side->addWidget(scroll, 1);
  } else {
    picture->hide();
    picture_side->addStretch(1);
  }

  auto* sides = new QHBoxLayout;
  sides->addWidget(facts, 0, Qt::AlignTop);
  sides->addLayout(picture_side, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sides, 1);
  layout->addWidget(buttons);
}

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

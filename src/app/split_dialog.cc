#include "app/split_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "app/result_table.h"
#include "app/text_table_model.h"
#include "split/split_multicarts.h"

namespace kestrix::app {
namespace {

constexpr int kWidths[] = {220, 300, 80, 70, 80, 70, 90};

constexpr HeaderChoice kHeaderChoices[] = {HeaderChoice::kDat, HeaderChoice::kOwn,
                                           HeaderChoice::kNone};

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "0x1C000": at least five hexadecimal digits, as the command line shows.
QString Hex(std::int64_t value) {
  return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(5, u'0');
}

QString KiB(std::int64_t bytes) { return QStringLiteral("%1 KiB").arg(bytes / 1024); }

}  // namespace

std::vector<QStringList> SplitLines(const MulticartSplit& image) {
  std::vector<QStringList> lines;
  const QString path = Utf8(image.path);
  for (const SplitGame& game : image.games) {
    const FoundGame& found = game.found;
    lines.push_back({path, Utf8(found.match.game), Hex(found.prg_offset), KiB(found.prg_size),
                     found.chr_offset ? Hex(*found.chr_offset) : QStringLiteral("-"),
                     found.chr_offset ? KiB(found.chr_size) : QStringLiteral("CHR RAM"),
                     Utf8(SplitOutcomeWord(game.outcome))});
  }
  return lines;
}

QStringList SplitNotes(const MulticartSplit& image) {
  QStringList notes{Utf8(SplitSummaryLine(image))};
  for (const CandidateWindow& window : image.candidates) {
    notes << QStringLiteral("  unknown: PRG %1, %2, RESET $%3")
                 .arg(Hex(window.offset), KiB(window.size),
                      QString::number(window.reset, 16).toUpper().rightJustified(4, u'0'));
  }
  for (const ChipFind& chip : image.chips) {
    notes << QStringLiteral("  CHR %1: CHR of %2; PRG differs")
                 .arg(Hex(chip.chr_offset), Utf8(chip.game));
  }
  return notes;
}

TSplitDialog::TSplitDialog(QWidget* parent, JobFileDialogs dialogs) : QDialog(parent) {
  setObjectName(QStringLiteral("SplitDialog"));
  setWindowTitle(QStringLiteral("Split Multicarts"));
  setAttribute(Qt::WA_DeleteOnClose);

  Files = new JobFiles(this, dialogs);
  Header = new QComboBox(this);
  Header->setObjectName(QStringLiteral("SplitHeader"));
  Header->addItems({QStringLiteral("Header the DAT gives"),
                    QStringLiteral("Header made for the game"), QStringLiteral("No header")});
  auto* choices = new QFormLayout;
  choices->addRow(QStringLiteral("&Header:"), Header);

  lines_ =
      new TextTableModel({QStringLiteral("Image"), QStringLiteral("Game"), QStringLiteral("PRG"),
                          QStringLiteral("PRG size"), QStringLiteral("CHR"),
                          QStringLiteral("CHR size"), QStringLiteral("Outcome")},
                         this);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("SplitTable"));
  Table->setModel(lines_);
  LayOutResultTable(*Table, kWidths);

  Notes = new QPlainTextEdit(this);
  Notes->setObjectName(QStringLiteral("SplitNotes"));
  Notes->setReadOnly(true);
  Notes->setLineWrapMode(QPlainTextEdit::NoWrap);
  Notes->setMaximumHeight(Notes->fontMetrics().height() * 6);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  Start = buttons->addButton(QStringLiteral("&Split"), QDialogButtonBox::ActionRole);
  Start->setObjectName(QStringLiteral("SplitStart"));
  Start->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(Start, &QPushButton::clicked, this, &TSplitDialog::SplitRequested);
  connect(Files, &JobFiles::Changed, this, &TSplitDialog::ShowReady);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Files);
  layout->addLayout(choices);
  layout->addWidget(Table, 1);
  layout->addWidget(Notes);
  layout->addWidget(buttons);
  resize(1000, 560);
  ShowReady();
}

TSplitDialog::~TSplitDialog() = default;

SplitChoice TSplitDialog::Choice() const {
  return {.inputs = Files->Inputs(),
          .folder = Files->OutputFolder(),
          .header = kHeaderChoices[std::max(0, Header->currentIndex())]};
}

void TSplitDialog::SetRunning(bool running) {
  running_ = running;
  Files->setEnabled(!running);
  Header->setEnabled(!running);
  ShowReady();
}

void TSplitDialog::ShowOutcome(std::vector<QStringList> lines, const QStringList& notes) {
  lines_->SetLines(std::move(lines));
  Notes->setPlainText(notes.join(u'\n'));
}

int TSplitDialog::LineCount() const { return lines_->rowCount(); }
const QStringList& TSplitDialog::Line(int row) const { return lines_->Line(row); }

void TSplitDialog::ShowReady() { Start->setEnabled(!running_ && Files->Ready()); }

}  // namespace kestrix::app

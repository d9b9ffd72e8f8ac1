#include "app/collect_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "app/result_table.h"
#include "app/text_table_model.h"
#include "collect/collect.h"
#include "common/failure.h"

namespace kestrix::app {
namespace {

constexpr int kWidths[] = {110, 320, 260, 300};

// The header choices in the order the box lists them.
constexpr HeaderChoice kHeaderChoices[] = {HeaderChoice::kDat, HeaderChoice::kOwn,
                                           HeaderChoice::kNone};

QString FromPath(const std::string& path) { return QFile::decodeName(path.c_str()); }
QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "PACK row 3", "ARCHIVE/MEMBER", "ARCHIVE/PACK row 3", "FILE".
QString SourceLabel(const CollectedImage& image) {
  QString label = FromPath(image.source);
  if (!image.member.empty()) label += u'/' + FromPath(image.member);
  if (image.row > 0) label += QStringLiteral(" row %1").arg(image.row);
  return label;
}

}  // namespace

QStringList CollectLine(const CollectedImage& image) {
  QString file = FromPath(image.path);
  if (file.isEmpty() && image.match) file = Utf8(image.match->rom);
  QString from = SourceLabel(image);
  if (image.failure) from += QStringLiteral(": ") + Utf8(ReasonWithWords(*image.failure));
  if (image.cut_short) from += QStringLiteral(" (cut short by the next image)");
  return {Utf8(CollectOutcomeWord(image.outcome)), file,
          image.match ? Utf8(image.match->game) : QString(), from};
}

QStringList UnreadInputLine(const Failure& failure) {
  return {QStringLiteral("cannot read"), FromPath(failure.path), QString(),
          Utf8(ReasonWithWords(failure))};
}

TCollectDialog::TCollectDialog(QWidget* parent, JobFileDialogs dialogs) : QDialog(parent) {
  setObjectName(QStringLiteral("CollectDialog"));
  setWindowTitle(QStringLiteral("Collect"));
  setAttribute(Qt::WA_DeleteOnClose);

  Files = new JobFiles(this, dialogs);
  Header = new QComboBox(this);
  Header->setObjectName(QStringLiteral("CollectHeader"));
  Header->addItems({QStringLiteral("Header the DAT gives"), QStringLiteral("Image's own header"),
                    QStringLiteral("No header")});
  Zip = new QCheckBox(QStringLiteral("&Zip each game (TorrentZip)"), this);
  Zip->setObjectName(QStringLiteral("CollectZip"));
  auto* choices = new QFormLayout;
  choices->addRow(QStringLiteral("&Header:"), Header);
  choices->addRow(QString(), Zip);

  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("CollectSummary"));
  // DAT names come from the files read: never markup.
  Summary->setTextFormat(Qt::PlainText);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  lines_ = new TextTableModel({QStringLiteral("Outcome"), QStringLiteral("File"),
                               QStringLiteral("Game"), QStringLiteral("From")},
                              this);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("CollectTable"));
  Table->setModel(lines_);
  LayOutResultTable(*Table, kWidths);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  Start = buttons->addButton(QStringLiteral("&Collect"), QDialogButtonBox::ActionRole);
  Start->setObjectName(QStringLiteral("CollectStart"));
  Start->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(Start, &QPushButton::clicked, this, &TCollectDialog::CollectRequested);
  connect(Files, &JobFiles::Changed, this, &TCollectDialog::ShowReady);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Files);
  layout->addLayout(choices);
  layout->addWidget(Summary);
  layout->addWidget(Table, 1);
  layout->addWidget(buttons);
  resize(1000, 560);
  ShowReady();
}

TCollectDialog::~TCollectDialog() = default;

CollectChoice TCollectDialog::Choice() const {
  return {.inputs = Files->Inputs(),
          .folder = Files->OutputFolder(),
          .header = kHeaderChoices[std::max(0, Header->currentIndex())],
          .zip = Zip->isChecked()};
}

void TCollectDialog::SetRunning(bool running) {
  running_ = running;
  Files->setEnabled(!running);
  Header->setEnabled(!running);
  Zip->setEnabled(!running);
  ShowReady();
}

void TCollectDialog::ShowOutcome(std::vector<QStringList> lines, const QStringList& summaries) {
  lines_->SetLines(std::move(lines));
  Summary->setText(summaries.join(u'\n'));
}

int TCollectDialog::LineCount() const { return lines_->rowCount(); }
const QStringList& TCollectDialog::Line(int row) const { return lines_->Line(row); }

void TCollectDialog::ShowReady() { Start->setEnabled(!running_ && Files->Ready()); }

}  // namespace kestrix::app

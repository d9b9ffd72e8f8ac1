#include "app/audit_dialog.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "app/result_table.h"
#include "collection/audit_run.h"
#include "dat/dat_library.h"

namespace kestrix::app {
namespace {

// The values index kCaptions and kWidths, and kColumns sizes both. A new column goes before
// kColumns and needs an entry in each array and a case in data(), whose default shows the lacking
// ROMs.
enum AuditColumn {
  kStatusColumn,
  kGameColumn,
  kDatColumn,
  kFoundAtColumn,
  kLackingColumn,
  kColumns
};
const char* const kCaptions[kColumns] = {"Status", "Game", "DAT", "Found at", "Lacking"};
constexpr int kWidths[kColumns] = {80, 300, 160, 220, 220};

// The Show choices, in order, and the statuses each keeps.
struct ShowChoice {
  const char* caption;
  std::optional<GameStatus> status;  // none: every status
  bool partial_or_missing = false;
};
// The position in this table is also the index in the Show box and the value AuditFilter keeps, so
// entry 0 is the choice in force at the start.
const ShowChoice kShowChoices[] = {
    {"All games", std::nullopt},
    {"Have", GameStatus::kHave},
    {"Partial", GameStatus::kPartial},
    {"Missing", GameStatus::kMissing},
    {"Unavailable", GameStatus::kUnavailable},
    {"Partial or missing", std::nullopt, true},
};

// The size is passed along because a string_view need not end in a zero byte.
QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The lines are fixed at construction, so the model never has to signal a change to its views.
class AuditTableModel : public QAbstractTableModel {
 public:
  AuditTableModel(std::vector<AuditLine> lines, QObject* parent)
      : QAbstractTableModel(parent), lines_(std::move(lines)) {}

  // The row is not checked and must be one of this model, not a row of the sorted and filtered
  // view.
  const AuditLine& Line(int row) const { return lines_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A valid parent is a cell of this flat table, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // The proxy sorts by the display role unless told otherwise, so the texts returned here also
    // decide the sort order; statuses sort by their words.
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    const AuditLine& line = Line(index.row());
    switch (index.column()) {
      case kStatusColumn:
        return Utf8(GameStatusWord(line.status));
      case kGameColumn:
        return line.game;
      case kDatColumn:
        return line.dat;
      case kFoundAtColumn:
        return line.found_at;
      default:
        return line.lacking;
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return QString::fromLatin1(kCaptions[section]);
  }

 private:
  std::vector<AuditLine> lines_;
};

// Keeps the games of the status chosen whose name holds the find.
class AuditFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void Choose(int show, const QString& find) {
    show_ = show;
    find_ = find;
    // Both choices are stored before this call, which makes the proxy test the rows again; without
    // it the table would go on showing the old selection.
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& /*parent*/) const override {
    // The cast holds because the dialog gives this proxy an AuditTableModel as its source. The row
    // is already a source row and needs no mapping.
    const AuditLine& line = static_cast<const AuditTableModel*>(sourceModel())->Line(row);
    const ShowChoice& choice = kShowChoices[show_];
    if (choice.status && line.status != *choice.status) return false;
    if (choice.partial_or_missing && line.status != GameStatus::kPartial &&
        line.status != GameStatus::kMissing) {
      return false;
    }
    return find_.isEmpty() || line.game.contains(find_, Qt::CaseInsensitive);
  }

 private:
  int show_ = 0;
  QString find_;
};

}  // namespace

std::vector<AuditLine> AuditLines(const AuditReport& report) {
  std::vector<AuditLine> lines;
  report.audit.ForEachGame([&](const AuditedGame& game) {
    AuditLine line;
    line.status = game.status;
    line.game = Utf8(game.game.name);
    line.dat = Utf8(report.audit.Dats().Dats()[game.dat_index].Name());
    QStringList found_at;
    QStringList lacking;
    for (const AuditedRom& rom : game.roms) {
      if (rom.source != nullptr) {
        // A path as the file system gave it.
        found_at << QString::fromLocal8Bit(rom.source->data(),
                                           static_cast<qsizetype>(rom.source->size()));
      } else if (rom.required) {
        lacking << Utf8(rom.rom.name);
      }
    }
    line.found_at = found_at.join(QStringLiteral(", "));
    line.lacking = lacking.join(QStringLiteral(", "));
    lines.push_back(std::move(line));
  });
  return lines;
}

QStringList AuditSummaryLines(const AuditReport& report) {
  QStringList summaries;
  for (std::size_t d = 0; d < report.summaries.size(); ++d) {
    // Summary d is paired with DAT d by position, so both sequences must keep the same order.
    summaries << Utf8(AuditSummaryLine(report.summaries[d], report.audit.Dats().Dats()[d].Name()));
  }
  return summaries;
}

TAuditDialog::TAuditDialog(QWidget* parent, const QString& caption, std::vector<AuditLine> lines,
                           const QStringList& summaries, std::string fixdat)
    : QDialog(parent), fixdat_(std::move(fixdat)) {
  setObjectName(QStringLiteral("AuditDialog"));
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose);

  // DAT names come from the files read: never markup.
  Summary = new QLabel(summaries.join(u'\n'), this);
  Summary->setObjectName(QStringLiteral("AuditSummary"));
  Summary->setTextFormat(Qt::PlainText);
  Summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* find_line = new QHBoxLayout;
  FindField = new QLineEdit(this);
  FindField->setObjectName(QStringLiteral("AuditFind"));
  FindField->setPlaceholderText(QStringLiteral("Game name"));
  FindField->setClearButtonEnabled(true);
  auto* find_caption = new QLabel(QStringLiteral("&Find:"), this);
  find_caption->setBuddy(FindField);
  Show = new QComboBox(this);
  Show->setObjectName(QStringLiteral("AuditShow"));
  for (const ShowChoice& choice : kShowChoices) Show->addItem(QString::fromLatin1(choice.caption));
  auto* show_caption = new QLabel(QStringLiteral("&Show:"), this);
  show_caption->setBuddy(Show);
  find_line->addWidget(find_caption);
  find_line->addWidget(FindField, 1);
  find_line->addWidget(show_caption);
  find_line->addWidget(Show);

  auto* table = new AuditTableModel(std::move(lines), this);
  filter_ = new AuditFilter(this);
  filter_->setSourceModel(table);
  filter_->setSortCaseSensitivity(Qt::CaseInsensitive);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("AuditTable"));
  Table->setModel(filter_);
  Table->setSortingEnabled(true);
  Table->sortByColumn(-1, Qt::AscendingOrder);  // in DAT order until a caption is clicked
  LayOutResultTable(*Table, kWidths);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  SaveFixdat = buttons->addButton(QStringLiteral("Save &Fixdat..."), QDialogButtonBox::ActionRole);
  SaveFixdat->setObjectName(QStringLiteral("SaveFixdat"));
  SaveFixdat->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(SaveFixdat, &QPushButton::clicked, this, &TAuditDialog::SaveFixdatRequested);
  connect(FindField, &QLineEdit::textChanged, this, &TAuditDialog::Refilter);
  connect(Show, &QComboBox::currentIndexChanged, this, &TAuditDialog::Refilter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Summary);
  layout->addLayout(find_line);
  layout->addWidget(Table, 1);
  layout->addWidget(buttons);
  resize(900, 480);
}

TAuditDialog::~TAuditDialog() = default;

int TAuditDialog::ShownCount() const { return filter_->rowCount(); }

void TAuditDialog::Refilter() {
  // The header declares filter_ by its Qt base class because AuditFilter is local to this source;
  // the constructor stores nothing else in it.
  static_cast<AuditFilter*>(filter_)->Choose(Show->currentIndex(), FindField->text());
}

}  // namespace kestrix::app

// How the list shows its rows once the user asks: the find, the rows no DAT
// identified, the sort by a column; the columns fitted to what they show;
// and the row menu and the copies of what the list shows.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/find_bar.h"
#include "app/form1.h"
#include "app/game_list_view.h"
#include "app/game_table_model.h"
#include "app/latin1_text.h"
#include "app/row_copy.h"
#include "app/view_room.h"
#include "common/errors.h"
#include "common/failure.h"
#include "common/platform.h"

namespace kestrix::app {
namespace {

// No column is fitted wider than this, so one long name leaves room for the
// others.
constexpr int kWidestFit = 480;

// The selected model rows as runs of rows, in order and apart.
std::vector<std::pair<int, int>> SelectedRuns(const QItemSelectionModel& selection) {
  std::vector<std::pair<int, int>> runs;
  for (const QItemSelectionRange& range : selection.selection()) {
    runs.emplace_back(range.top(), range.bottom());
  }
  // The selection keeps its ranges in no promised order, and the merge below compares each run
  // only with the last one kept, so the runs have to be sorted by first row.
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& run : runs) {
    // Runs that overlap or touch become one: 5-7, 0-2 and 3-4 sort to 0-2, 3-4, 5-7 and merge to
    // 0-7. Ranges that cover different columns of the same row also collapse here, so no row is
    // counted or copied twice.
    if (!merged.empty() && run.first <= merged.back().second + 1) {
      // The larger end is kept because a later run can lie inside an earlier one: 3-4 after 0-9
      // must leave 0-9.
      merged.back().second = std::max(merged.back().second, run.second);
    } else {
      merged.push_back(run);
    }
  }
  return merged;
}

// Builds one range per run across every column the model has at the time of the call, so after a
// column change it has to run once the model has changed.
QItemSelection WholeRows(const QAbstractItemModel& model,
                         const std::vector<std::pair<int, int>>& runs) {
  QItemSelection selection;
  const int last_column = model.columnCount() - 1;
  for (const auto& [top, bottom] : runs) {
    selection.append(QItemSelectionRange(model.index(top, 0), model.index(bottom, last_column)));
  }
  return selection;
}

}  // namespace

std::vector<int> TForm1::ShownRows() const {
  std::vector<int> rows(static_cast<std::size_t>(model_->rowCount()));
  for (int row = 0; row < model_->rowCount(); ++row) {
    rows[static_cast<std::size_t>(row)] = model_->PackRow(row);
  }
  return rows;
}

int TForm1::RowForProperties() const {
  const QItemSelectionModel* selection = lvGames->selectionModel();
  const QModelIndex current = lvGames->currentIndex();
  // The current row need not be selected, as a Ctrl+click can deselect the row it lands on, so
  // both are checked.
  if (current.isValid() && selection->isSelected(current)) return model_->PackRow(current.row());
  const std::vector<std::pair<int, int>> runs = SelectedRuns(*selection);
  if (runs.empty()) return -1;
  // The runs are in the order shown, so this is the topmost selected row on screen, which under a
  // sort need not be the lowest row of the pack.
  return model_->PackRow(runs.front().first);
}

void TForm1::ChangeChoice(const std::function<void(RowChoice&)>& change) {
  // Checked before the change is made: RunCommand would refuse the command as well, but
  // row_choice_ would by then differ from the rows on show. ShowChoice puts the header and the
  // menu back to the choice still in force.
  if (command_running_) {
    ErrorBeep();
    ShowChoice();
    return;
  }
  change(row_choice_);
  RunCommand([this] {
    try {
      ShowChosenRows();
    } catch (...) {
      // The list shows every row in pack order again.
      DropChoice();
      throw;
    }
  });
}

void TForm1::SortIndicatorChanged(int section, Qt::SortOrder order) {
  ChangeChoice([this, section, order](RowChoice& choice) {
    // The column's id is kept rather than its section, since sections shift when fact columns come
    // and go. Section -1 clears the sort alone; a find in force stays.
    choice.sort_column = section < 0 ? std::nullopt : std::optional<int>(model_->ColumnId(section));
    choice.sort_order = order;
  });
}

void TForm1::ShowChosenRows() {
  // What is selected and current, by the list's rows, to be kept where the
  // rows stay shown.
  const std::vector<bool> selected = SelectedRows();
  const QModelIndex current = lvGames->currentIndex();
  const int current_row = current.isValid() ? model_->PackRow(current.row()) : -1;

  // At most every row is shown: the view's memory for them is asked for
  // first.
  if (!ViewHasRoomFor(game_list_.Count())) Raise(OutOfMemoryFailure());
  const RowChoice* shown = model_->IsOrdered() && shown_choice_ ? &*shown_choice_ : nullptr;
  shown_choice_.reset();
  if (row_choice_.IsPackOrder()) {
    model_->ShowEveryRow();
  } else {
    BusyCursor busy;
    model_->ShowOrderedRows([&](std::vector<std::int32_t>& order) {
      ChooseRows(game_list_, State.Facts, row_choice_, shown, order);
    });
    shown_choice_ = row_choice_;
  }

  // Goes through the rows in their new order and gathers the selected ones into runs. With pack
  // rows 2, 5 and 6 selected and 5, 2, 0, 6 shown, the runs are 0-1 and 3-3.
  std::vector<std::pair<int, int>> runs;
  int new_current = -1;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const int pack_row = model_->PackRow(row);
    if (pack_row == current_row) new_current = row;
    if (!selected[static_cast<std::size_t>(pack_row)]) continue;
    if (!runs.empty() && runs.back().second == row - 1) {
      runs.back().second = row;
    } else {
      runs.emplace_back(row, row);
    }
  }
  // Without room for the ranges the rows are shown unselected.
  QItemSelectionModel* selection = lvGames->selectionModel();
  if (!runs.empty() && SelectionHasRoomFor(runs.size())) {
    selection->select(WholeRows(*model_, runs), QItemSelectionModel::ClearAndSelect);
  }
  if (new_current >= 0) {
    // NoUpdate moves the current row without touching the selection just made. A current row that
    // is no longer shown leaves new_current at -1, and the list is not scrolled.
    selection->setCurrentIndex(model_->index(new_current, 0), QItemSelectionModel::NoUpdate);
    lvGames->scrollTo(model_->index(new_current, 0));
  }
  ShowChoice();
}

// Called while another error is on its way to the user, so a second failure is swallowed here and
// the first one is still the one reported. Pack order does not depend on the facts and needs no
// new rows.
void TForm1::ReshowChosenRows() {
  if (row_choice_.IsPackOrder()) return;
  try {
    ShowChosenRows();
  } catch (const std::exception&) {
    DropChoice();
  }
}

void TForm1::DropChoice() {
  row_choice_ = RowChoice();
  shown_choice_.reset();
  if (model_->IsOrdered()) model_->ShowEveryRow();
  {
    // The choice is already reset, so signals from the closing find bar are held back rather than
    // taken as a new change.
    QSignalBlocker quiet(Find);
    Find->Close();
  }
  ShowChoice();
}

void TForm1::ShowChoice() {
  {
    // Setting the indicator would otherwise signal a sort by the user and lead back into
    // SortIndicatorChanged.
    QSignalBlocker quiet(lvGames->header());
    const int section = row_choice_.sort_column ? model_->ColumnOfId(*row_choice_.sort_column) : -1;
    lvGames->header()->setSortIndicator(section, row_choice_.sort_order);
  }
  PackOrder1->setEnabled(row_choice_.sort_column.has_value());
  {
    QSignalBlocker quiet(OnlyNotIdentified1);
    OnlyNotIdentified1->setChecked(row_choice_.only_not_identified);
  }
  // Counts the model's rows, so it has to come after the rows have changed. The text is empty when
  // the choice leaves no row out; otherwise it reads like "12 of 340 rows".
  Find->ShowCount(
      row_choice_.KeepsEveryRow() || model_->IsLocked()
          ? QString()
          : QStringLiteral("%1 of %2 rows").arg(model_->rowCount()).arg(game_list_.Count()));
}

void TForm1::FitColumnsToContents() {
  for (int column = 0; column < model_->columnCount(); ++column) FitColumnToContents(column);
}

void TForm1::FitColumnToContents(int column) {
  QHeaderView* header = lvGames->header();
  const int needed = std::max(lvGames->ContentWidth(column), header->sectionSizeHint(column));
  const int fitted = std::min(needed, kWidestFit);
  // Columns only grow here, so a wider one set by the user stays. A need of 620 is cut to 480: a
  // column at 100 goes to 480, one at 500 keeps its width.
  if (fitted > header->sectionSize(column)) header->resizeSection(column, fitted);
}

void TForm1::ScrollColumnIntoView(int column) {
  QHeaderView* header = lvGames->header();
  QScrollBar* bar = lvGames->horizontalScrollBar();
  const int left = header->sectionPosition(column);
  const int right = left + header->sectionSize(column);
  const int width = lvGames->viewport()->width();
  if (left < bar->value()) {
    bar->setValue(left);
  } else if (right > bar->value() + width) {
    // Scrolls just far enough to show the right edge, but never past the left one. In a view 400
    // wide, a column at 350 that is 100 wide scrolls to 50; one 600 wide scrolls to 350, so its
    // start is visible.
    bar->setValue(std::min(left, right - width));
  }
}

// Ranges selected before a column was added do not reach across it, so the same rows are selected
// anew over the present columns. Without room for the ranges the selection is left as it is.
void TForm1::SelectWholeRows() {
  QItemSelectionModel* selection = lvGames->selectionModel();
  const std::vector<std::pair<int, int>> runs = SelectedRuns(*selection);
  if (runs.empty() || !SelectionHasRoomFor(runs.size())) return;
  selection->select(WholeRows(*model_, runs), QItemSelectionModel::ClearAndSelect);
}

void TForm1::CreateRowMenu() {
  RowMenu = new QMenu(this);
  RowMenu->setObjectName(QStringLiteral("RowMenu"));
  const auto add = [this](const char* caption, const char* name, CopiedCell cell) {
    QAction* action = RowMenu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            [this, cell] { RunCommand([this, cell] { CopyCellClick(cell); }); });
    return action;
  };
  CopyName1 = add("Copy &Name", "CopyName1", CopiedCell::kName);
  CopyTitle1 = add("Copy &Title", "CopyTitle1", CopiedCell::kTitle);
  CopyCrc321 = add("Copy &CRC32", "CopyCrc321", CopiedCell::kCrc32);
  CopySha11 = add("Copy &SHA-1", "CopySha11", CopiedCell::kSha1);
  CopyDatName1 = add("Copy &DAT Name", "CopyDatName1", CopiedCell::kDatName);
  RowMenu->addSeparator();
  // The same action as in the menu bar, so it has to exist before this runs, as does lvGames for
  // the connection below.
  RowMenu->addAction(Properties1);

  connect(lvGames, &GameListView::RowMenuRequested, this,
          [this](const QModelIndex& index, const QPoint& global) {
            // A right click on a row that is not selected selects it alone,
            // as lists do.
            QItemSelectionModel* selection = lvGames->selectionModel();
            if (index.isValid() && !selection->isSelected(index)) {
              selection->setCurrentIndex(
                  index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            if (!selection->hasSelection()) return;
            // Set at each opening, as DATs may have been loaded since the last one.
            CopyDatName1->setEnabled(!State.Dats.Empty());
            RowMenu->popup(global);
          });
}

void TForm1::Copy1Click() {
  const std::vector<std::pair<int, int>> runs = SelectedRuns(*lvGames->selectionModel());
  if (runs.empty()) {
    ShowStatus(QStringLiteral("No rows selected"));
    return;
  }
  const QString text = RowLines(*model_, runs);
  QApplication::clipboard()->setText(text);
  ShowStatus(CopiedText(RowCount(runs)));
}

void TForm1::CopyCellClick(CopiedCell cell) {
  if (!lvGames->selectionModel()->hasSelection()) {
    ShowStatus(QStringLiteral("No rows selected"));
    return;
  }
  const bool needs_facts =
      cell == CopiedCell::kCrc32 || cell == CopiedCell::kSha1 || cell == CopiedCell::kDatName;
  // When the pack does not open, DescribeListedRows has already beeped and set the status line, so
  // the copy ends here with the clipboard unchanged.
  if (needs_facts && !State.FactsDescribed && !DescribeListedRows()) return;
  // Read only after the describing, which can reorder or filter the rows and lets events through
  // that may change the selection.
  const std::vector<std::pair<int, int>> runs = SelectedRuns(*lvGames->selectionModel());
  QStringList lines;
  for (const auto& [top, bottom] : runs) {
    for (int row = top; row <= bottom; ++row) {
      const int pack_row = model_->PackRow(row);
      // The games and the facts are both kept by pack row, so the shown row is translated first;
      // the lines still follow the order on screen.
      lines << CellText(cell, game_list_[pack_row], State.Facts.Find(pack_row));
    }
  }
  QApplication::clipboard()->setText(lines.join(u'\n'));
  ShowStatus(CopiedText(static_cast<int>(lines.size())));
}

}  // namespace kestrix::app

/*
 * Turns list rows into cells only when a view asks: data maps the view's row through PackRow, then
 * reads the GameList or the RowFacts, so no cell text is kept here. What is on show hangs on
 * order_ and ordered_ for the rows and on shown_facts_ for the columns after the fixed ones.
 * Changes to these run between a begin and an end call of the Qt model, which keeps the views'
 * indexes in step. A lock holds one such reset open, from the first Lock to the last Unlock.
 */
#include "app/game_table_model.h"

#include <algorithm>
#include <utility>

#include "app/latin1_text.h"
#include "app/row_facts.h"
#include "app/row_order.h"
#include "common/game_list.h"

namespace kestrix::app {
namespace {

// In the order of the Column enum, as headerData indexes this with the section.
const char* const kColumnCaptions[] = {"Name", "No", "Offset", "Title"};

// As an int: what the item delegate and the header read back.
int ColumnAlignment(int column) {
  const bool centred =
      column == GameTableModel::kNoColumn || column == GameTableModel::kOffsetColumn;
  return static_cast<int>((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

}  // namespace

GameTableModel::GameTableModel(const GameList& list, const RowFacts& facts, QObject* parent)
    : QAbstractTableModel(parent), list_(list), facts_(facts) {}

void GameTableModel::Lock() {
  // Only the outermost Lock opens the reset: after Lock, Lock, Unlock the count is 1 and the reset
  // is still open.
  if (lock_count_++ != 0) return;
  beginResetModel();
  order_ = {};
  ordered_ = false;
}

void GameTableModel::Unlock() {
  // An Unlock with no Lock before it does nothing, so the count stays at zero or above.
  if (lock_count_ == 0) return;
  if (--lock_count_ == 0) endResetModel();
}

void GameTableModel::ShowOrderedRows(
    const std::function<void(std::vector<std::int32_t>& order)>& choose) {
  // Begun before choose runs, because choose edits in place the very vector that rowCount and
  // PackRow read.
  beginResetModel();
  if (!ordered_) order_.clear();
  try {
    choose(order_);
  } catch (...) {
    // choose may have stopped halfway, so its places are dropped, and the reset is closed before
    // the exception leaves.
    order_ = {};
    ordered_ = false;
    endResetModel();
    throw;
  }
  // Set even when choose leaves no places: a find without hits then shows 0 rows, not the whole
  // list.
  ordered_ = true;
  endResetModel();
}

void GameTableModel::ShowEveryRow() {
  beginResetModel();
  order_ = {};
  ordered_ = false;
  endResetModel();
}

int GameTableModel::ColumnId(int column) const {
  if (const std::optional<FactColumn> fact = FactAt(column)) return FactColumnId(*fact);
  return column;
}

int GameTableModel::ColumnOfId(int id) const {
  if (id < kColumnCount) return id;
  const FactColumn fact = FactColumnAt(id - kColumnCount);
  return IsFactColumnShown(fact) ? FactColumnPlace(fact) : -1;
}

int GameTableModel::ShowFactColumn(FactColumn fact, bool shown) {
  const int column = FactColumnPlace(fact);
  // The place counts only the facts before this one, so it is the same whether the fact is on or
  // off and can be returned in both cases.
  if (shown == IsFactColumnShown(fact)) return column;
  const auto at = shown_facts_.begin() + (column - kColumnCount);
  if (shown) {
    beginInsertColumns(QModelIndex(), column, column);
    shown_facts_.insert(at, fact);
    endInsertColumns();
  } else {
    beginRemoveColumns(QModelIndex(), column, column);
    shown_facts_.erase(at);
    endRemoveColumns();
  }
  return column;
}

bool GameTableModel::IsFactColumnShown(FactColumn fact) const {
  return std::find(shown_facts_.begin(), shown_facts_.end(), fact) != shown_facts_.end();
}

std::optional<FactColumn> GameTableModel::FactAt(int column) const {
  const int place = column - kColumnCount;
  if (place < 0 || place >= static_cast<int>(shown_facts_.size())) return std::nullopt;
  return shown_facts_[static_cast<std::size_t>(place)];
}

int GameTableModel::FactColumnPlace(FactColumn fact) const {
  const auto before = std::count_if(shown_facts_.begin(), shown_facts_.end(), [fact](FactColumn f) {
    // With the facts of index 0 and 3 shown, one of index 2 gets column 4 + 1 = 5. The strict
    // comparison keeps a fact from counting itself.
    return FactColumnIndex(f) < FactColumnIndex(fact);
  });
  return kColumnCount + static_cast<int>(before);
}

void GameTableModel::FactsChanged() {
  if (shown_facts_.empty() || rowCount() == 0) return;
  emit dataChanged(index(0, kColumnCount), index(rowCount() - 1, columnCount() - 1),
                   {Qt::DisplayRole});
}

int GameTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || IsLocked()) return 0;
  return ordered_ ? static_cast<int>(order_.size()) : list_.Count();
}

int GameTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount + static_cast<int>(shown_facts_.size());
}

QVariant GameTableModel::data(const QModelIndex& index, int role) const {
  // While locked rowCount is 0, so even an index made earlier cannot reach the list as it changes.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
    return QVariant();
  }
  if (role == Qt::TextAlignmentRole) return ColumnAlignment(index.column());
  if (role != Qt::DisplayRole) return QVariant();
  const int pack_row = PackRow(index.row());
  if (const std::optional<FactColumn> fact = FactAt(index.column())) {
    const ImageDescription* description = facts_.Find(pack_row);
    return description != nullptr ? FactCell(*fact, *description) : QString();
  }
  const GameRow row = list_[pack_row];
  switch (index.column()) {
    case kNameColumn:
      return Latin1(row.name);
    case kNoColumn:
      return Latin1(NoCell(row));
    case kOffsetColumn:
      return Latin1(OffsetCell(row));
    default:
      return Latin1(row.title.value_or(""));
  }
}

QVariant GameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return QVariant();
  }
  if (role == Qt::TextAlignmentRole) return ColumnAlignment(section);
  if (role != Qt::DisplayRole) return QVariant();
  if (const std::optional<FactColumn> fact = FactAt(section)) return FactColumnCaption(*fact);
  return QString::fromLatin1(kColumnCaptions[section]);
}

Qt::ItemFlags GameTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace kestrix::app

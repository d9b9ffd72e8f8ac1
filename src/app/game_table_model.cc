#include "app/game_table_model.h"

#include "app/latin1_text.h"
#include "common/game_list.h"

namespace kestrix::app {
namespace {

const char* const kColumnCaptions[] = {"Name", "No", "Offset", "Title"};

// As an int: what the item delegate and the header read back.
int ColumnAlignment(int column) {
  const bool centred =
      column == GameTableModel::kNoColumn || column == GameTableModel::kOffsetColumn;
  return static_cast<int>((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

}  // namespace

GameTableModel::GameTableModel(const GameList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

void GameTableModel::Lock() {
  if (lock_count_++ == 0) beginResetModel();
}

void GameTableModel::Unlock() {
  if (lock_count_ == 0) return;
  if (--lock_count_ == 0) endResetModel();
}

int GameTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || IsLocked() ? 0 : list_.Count();
}

int GameTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant GameTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) {
    return QVariant();
  }
  if (role == Qt::TextAlignmentRole) return ColumnAlignment(index.column());
  if (role != Qt::DisplayRole) return QVariant();
  const GameRow row = list_[index.row()];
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
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
    return QVariant();
  }
  if (role == Qt::DisplayRole) return QString::fromLatin1(kColumnCaptions[section]);
  if (role == Qt::TextAlignmentRole) return ColumnAlignment(section);
  return QVariant();
}

Qt::ItemFlags GameTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace kestrix::app

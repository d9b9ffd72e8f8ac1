// The game list as a table for lvGames: the four columns Name, No, Offset
// and Title, then the fact columns the user turned on, in their fixed order.
// The model only reads the list and the facts; the commands write them.
// Its rows are the list's in pack order, or, once the user asks for a find
// or a sort, the rows of a RowOrder: model rows are then view rows, and
// PackRow gives the list's row of each.
#ifndef KESTRIX_APP_GAME_TABLE_MODEL_H_
#define KESTRIX_APP_GAME_TABLE_MODEL_H_

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/fact_columns.h"

namespace kestrix {
class GameList;
}

namespace kestrix::app {

class RowFacts;

class GameTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn, kNoColumn, kOffsetColumn, kTitleColumn, kColumnCount };

  GameTableModel(const GameList& list, const RowFacts& facts, QObject* parent = nullptr);

  // While locked the list may change underneath: the model shows no rows and
  // tells its views nothing until Unlock, which shows the rows all at once.
  // Locks nest.
  void Lock();
  void Unlock();
  bool IsLocked() const { return lock_count_ > 0; }

  // Shows the rows of the list at the places that choose leaves in the
  // vector it is given, in that order; the vector holds the places shown
  // before, in the order shown, and keeps its memory (ChooseRows). When
  // choose raises, every row is shown in pack order and the exception goes
  // on. ShowEveryRow shows every row in pack order again and gives the
  // order's memory back. Both reset the model. A lock drops the order, as
  // the list changes under it.
  void ShowOrderedRows(const std::function<void(std::vector<std::int32_t>& order)>& choose);
  void ShowEveryRow();
  bool IsOrdered() const { return ordered_; }
  // The list's row shown in model row row.
  int PackRow(int row) const { return ordered_ ? order_[static_cast<std::size_t>(row)] : row; }

  // The column id (row_order.h) of a model column, and the model column of
  // a column id, -1 when that column is off.
  int ColumnId(int column) const;
  int ColumnOfId(int id) const;

  // Adds or removes the column of a fact; returns the model column it has
  // when shown.
  int ShowFactColumn(FactColumn fact, bool shown);
  bool IsFactColumnShown(FactColumn fact) const;
  bool AnyFactColumnShown() const { return !shown_facts_.empty(); }
  // The fact shown in a model column, if any.
  std::optional<FactColumn> FactAt(int column) const;
  // Tells the views that the facts changed.
  void FactsChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Cells are raw single-byte text, shown as Latin-1.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Where the column of fact is, or goes when it is added.
  int FactColumnPlace(FactColumn fact) const;

  const GameList& list_;
  const RowFacts& facts_;
  std::vector<FactColumn> shown_facts_;  // in their fixed order
  int lock_count_ = 0;
  std::vector<std::int32_t> order_;
  bool ordered_ = false;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_GAME_TABLE_MODEL_H_

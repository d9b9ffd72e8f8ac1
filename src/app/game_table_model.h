// The game list as a table for lvGames: the four columns Name, No, Offset
// and Title, then the fact columns the user turned on, in their fixed order.
// The model only reads the list and the facts; the commands write them.
#ifndef KESTRIX_APP_GAME_TABLE_MODEL_H_
#define KESTRIX_APP_GAME_TABLE_MODEL_H_

#include <QAbstractTableModel>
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
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_GAME_TABLE_MODEL_H_

// The game list as a four-column table (Name, No, Offset, Title) for lvGames.
// The model only reads the list; the catalogue scan writes it.
#ifndef KESTRIX_APP_GAME_TABLE_MODEL_H_
#define KESTRIX_APP_GAME_TABLE_MODEL_H_

#include <QAbstractTableModel>

namespace kestrix {
class GameList;
}

namespace kestrix::app {

class GameTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kNameColumn, kNoColumn, kOffsetColumn, kTitleColumn, kColumnCount };

  explicit GameTableModel(const GameList& list, QObject* parent = nullptr);

  // While locked the list may change underneath: the model shows no rows and
  // tells its views nothing until Unlock, which shows the rows all at once.
  // Locks nest.
  void Lock();
  void Unlock();
  bool IsLocked() const { return lock_count_ > 0; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Cells are raw single-byte text, shown as Latin-1.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const GameList& list_;
  int lock_count_ = 0;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_GAME_TABLE_MODEL_H_

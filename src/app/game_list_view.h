// lvGames: the game list shown as a report, one line a row under the column
// captions. A table view made to look like a list: it keeps nothing per row
// beyond the header's few bytes, so a list of millions of rows costs little
// more than the game list itself (a tree view keeps an item of its own for
// every row).
#ifndef KESTRIX_APP_GAME_LIST_VIEW_H_
#define KESTRIX_APP_GAME_LIST_VIEW_H_

#include <QTableView>

namespace kestrix::app {

class GameListView : public QTableView {
  Q_OBJECT

 public:
  explicit GameListView(QWidget* parent = nullptr);

  // The column captions.
  QHeaderView* header() const { return horizontalHeader(); }
  // The width the cells of column need, as far as the rows on show and
  // some around them tell.
  int ContentWidth(int column) const { return sizeHintForColumn(column); }

 signals:
  // Ctrl+C (the platform's copy keys) pressed in the list: the window
  // copies the selected rows, not the current cell as a table would.
  void CopyPressed();
  // The row menu is asked for at global, over index for a right click, or
  // with the menu key (index invalid), which keeps the selection.
  void RowMenuRequested(const QModelIndex& index, const QPoint& global);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_GAME_LIST_VIEW_H_

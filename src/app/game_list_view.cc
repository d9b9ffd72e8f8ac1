#include "app/game_list_view.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>

namespace kestrix::app {

GameListView::GameListView(QWidget* parent) : QTableView(parent) {
  // No grid, no row numbers, no corner button: lines of text under captions.
  setShowGrid(false);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // Every line is as high as the others, so none is measured.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A column turned on is scrolled into view to the pixel.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void GameListView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    event->accept();
    emit CopyPressed();
    return;
  }
  QTableView::keyPressEvent(event);
}

void GameListView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() != QContextMenuEvent::Keyboard) {
    // A click's place is the viewport's.
    emit RowMenuRequested(indexAt(event->pos()), event->globalPos());
    return;
  }
  // Under the current row, or at the list's top left.
  const QModelIndex current = currentIndex();
  const QPoint at = current.isValid() ? visualRect(current).bottomLeft() : QPoint(0, 0);
  emit RowMenuRequested(QModelIndex(), viewport()->mapToGlobal(at));
}

}  // namespace kestrix::app

#include "app/result_table.h"

#include <QHeaderView>
#include <QTableView>

namespace kestrix::app {

void LayOutResultTable(QTableView& table, std::span<const int> widths) {
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.setShowGrid(false);
  table.setWordWrap(false);
  table.verticalHeader()->hide();
  table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 4);
  table.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
    table.setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
}

}  // namespace kestrix::app

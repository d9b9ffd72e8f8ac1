// How the dialogs show their results: a table of whole rows to read and
// copy, never to edit.
#ifndef KESTRIX_APP_RESULT_TABLE_H_
#define KESTRIX_APP_RESULT_TABLE_H_

#include <span>

class QTableView;

namespace kestrix::app {

// Lays table out as a list of results: whole rows selected, nothing edited,
// no grid, no wrapping and no row numbers, rows one line high, captions at
// the left, and columns of the widths given.
void LayOutResultTable(QTableView& table, std::span<const int> widths);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_RESULT_TABLE_H_

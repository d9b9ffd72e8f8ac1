// The texts the window copies of its rows: the cells on show as lines of
// tab-separated cells, or one cell of each row.
#ifndef KESTRIX_APP_ROW_COPY_H_
#define KESTRIX_APP_ROW_COPY_H_

#include <QString>
#include <utility>
#include <vector>

class QAbstractItemModel;

namespace kestrix {
struct GameRow;
struct ImageDescription;
}  // namespace kestrix

namespace kestrix::app {

// What the row menu's Copy entries copy.
enum class CopiedCell { kName, kTitle, kCrc32, kSha1, kDatName };

// The rows of model in runs (first and last model row of each, in order)
// as one line each of every column's cell, separated by tabs; lines joined
// by newlines, with none after the last.
QString RowLines(const QAbstractItemModel& model, const std::vector<std::pair<int, int>>& runs);
int RowCount(const std::vector<std::pair<int, int>>& runs);

// The cell of a row that has description (null for none): the Name and the
// Title as the list shows them, the CRC-32 and the SHA-1 of its ROM, the
// game a DAT lists it under. Empty where the row has none.
QString CellText(CopiedCell cell, const GameRow& row, const ImageDescription* description);

// "Copied 1 row", "Copied 20 rows".
QString CopiedText(int rows);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_ROW_COPY_H_

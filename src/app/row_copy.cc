/*
 * Builds the clipboard texts from a table model or from one row's data, and the message that
 * counts the rows. Runs are pairs of model rows with both ends included, and RowLines and RowCount
 * read them the same way.
 */
#include "app/row_copy.h"

#include <QAbstractItemModel>

#include "app/latin1_text.h"
#include "common/game_list.h"
#include "ident/image_description.h"

namespace kestrix::app {

QString RowLines(const QAbstractItemModel& model, const std::vector<std::pair<int, int>>& runs) {
  QString text;
  // Carries over from run to run, so newlines also separate runs. An empty text could not tell
  // this, as a first row may itself be empty.
  bool first = true;
  for (const auto& [top, bottom] : runs) {
    for (int row = top; row <= bottom; ++row) {
      if (!first) text += u'\n';
      first = false;
      for (int column = 0; column < model.columnCount(); ++column) {
        if (column > 0) text += u'\t';
        text += model.index(row, column).data().toString();
      }
    }
  }
  return text;
}

int RowCount(const std::vector<std::pair<int, int>>& runs) {
  int rows = 0;
  // Both ends count: {2, 4} and {7, 7} give 3 + 1 = 4.
  for (const auto& [top, bottom] : runs) rows += bottom - top + 1;
  return rows;
}

QString CellText(CopiedCell cell, const GameRow& row, const ImageDescription* description) {
  switch (cell) {
    case CopiedCell::kName:
      return Latin1(row.name);
    case CopiedCell::kTitle:
      return Latin1(row.title.value_or(""));
    case CopiedCell::kCrc32:
      return description != nullptr ? QString::fromStdString(description->hashes.crc32) : QString();
    case CopiedCell::kSha1:
      return description != nullptr ? QString::fromStdString(description->hashes.sha1) : QString();
    case CopiedCell::kDatName:
      break;
  }
  // Reached for kDatName; an image that no DAT matched gives an empty text, like a row without an
  // image.
  return description != nullptr && description->dat ? QString::fromStdString(description->dat->game)
                                                    : QString();
}

QString CopiedText(int rows) {
  return QStringLiteral("Copied %1 ").arg(rows) +
         (rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

}  // namespace kestrix::app

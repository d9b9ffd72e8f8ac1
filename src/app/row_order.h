// Which rows lvGames shows, and in what order, once the user asks for other
// than every row in pack order: the rows a find keeps, or those no DAT
// identified, sorted by a column. It is built only then, as one 32-bit row
// number per row shown, and the rows themselves are never copied.
#ifndef KESTRIX_APP_ROW_ORDER_H_
#define KESTRIX_APP_ROW_ORDER_H_

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/fact_columns.h"

namespace kestrix {
class GameList;
}

namespace kestrix::app {

class RowFacts;

// A column by what it shows, whichever columns are on: the four of the
// list (GameTableModel::Column), then each fact column after them.
inline constexpr int kListColumnCount = 4;
inline int FactColumnId(FactColumn fact) { return kListColumnCount + FactColumnIndex(fact); }

struct RowChoice {
  // Keeps the rows whose Name, Title or DAT name holds the text, whatever
  // the case of its letters; empty keeps every row.
  QString find = {};
  bool only_not_identified = false;
  // The column sorted by (a column id); none for the order of the pack.
  std::optional<int> sort_column = {};
  Qt::SortOrder sort_order = Qt::AscendingOrder;

  bool KeepsEveryRow() const { return find.isEmpty() && !only_not_identified; }
  bool IsPackOrder() const { return KeepsEveryRow() && !sort_column; }
};

// A text looked for in cells, whatever the case of its letters.
class TextFind {
 public:
  explicit TextFind(const QString& text);
  // In raw single-byte text, read as Latin-1 as the list shows it.
  bool InBytes(std::string_view bytes) const;
  bool InText(const QString& text) const;

 private:
  QString text_;
  std::string folded_;  // the text as folded Latin-1 bytes
  bool latin1_ = true;  // whether the text can be found in Latin-1 at all
};

// Makes rows the rows of list that choice keeps, by their place in list,
// in the order it asks for: numbers as numbers, offsets as offsets, text
// without regard to case; rows without a value last in either direction,
// and rows alike in pack order. When shown is given, rows holds what was
// shown for it over the same list and facts, and only what differs is
// done again: the rows kept stay when the find and the rows not identified
// stay, and a sort turned the other way is a reversal. rows keeps its
// memory; raises std::bad_alloc when more runs out.
void ChooseRows(const GameList& list, const RowFacts& facts, const RowChoice& choice,
                const RowChoice* shown, std::vector<std::int32_t>& rows);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_ROW_ORDER_H_

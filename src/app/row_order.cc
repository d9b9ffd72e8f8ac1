/*
 * Filters and sorts row numbers, leaving the rows themselves in the list. ChooseRows first settles
 * which rows stay, asking Keeps and TextFind, then orders them through ColumnOrder. Given the
 * choice shown before, it reuses rows, so rows must still hold exactly the result for that choice.
 * Text is compared through one case-folding table, so finding in raw bytes and sorting agree on
 * which letters are alike.
 */
#include "app/row_order.h"

#include <algorithm>
#include <array>

#include "app/row_facts.h"
#include "common/game_list.h"

namespace kestrix::app {
namespace {

// Each Latin-1 byte with its case folded where the folded letter is Latin-1
// too: A to Z, and the capitals from 0xC0 to 0xDE but the multiplication
// sign 0xD7, as Unicode folds them.
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> folded{};
  for (int byte = 0; byte < 256; ++byte) {
    // 0xD7 is left out because adding 0x20 would turn it into 0xF7, the division sign. A real
    // capital such as 0xC9 becomes 0xE9.
    const bool capital =
        (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
    folded[static_cast<std::size_t>(byte)] =
        static_cast<unsigned char>(capital ? byte + 0x20 : byte);
  }
  return folded;
}();

// char may be signed, so a byte such as 0xC9 must be made unsigned before it can serve as an
// index.
unsigned char Fold(char byte) { return kFolded[static_cast<unsigned char>(byte)]; }

// Raw single-byte texts without regard to case, then byte by byte.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int difference = Fold(a[i]) - Fold(b[i]);
    if (difference != 0) return difference;
  }
  // Where one text begins the other, the shorter comes first.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Texts that differ only in case still get a fixed order: "ACE" comes before "Ace", as 0x43 is
  // below 0x63. The result is 0 only for identical bytes.
  return a.compare(b);
}

// Compares instead of subtracting, since a 64-bit difference could overflow or lose its sign when
// cut to int.
int CompareNumbers(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// How rows compare in one column, and which have a value there.
class ColumnOrder {
 public:
  ColumnOrder(const GameList& list, const RowFacts& facts, int column)
      : list_(list), facts_(facts), column_(column) {}

  bool HasValue(std::int32_t index) const {
    // Ids from kListColumnCount up are fact columns: id 4 is fact index 0. A row without an image
    // has no value in any of them.
    if (column_ >= kListColumnCount) {
      const ImageDescription* description = facts_.Find(index);
      return description != nullptr && HasFactValue(Fact(), *description);
    }
    const GameRow row = list_[index];
    switch (column_) {
      case 0:
        return !row.name.empty();
      case 1:
        return row.number != kNoNumber;
      case 2:
        return row.offset != kNoOffset;
      default:
        return row.title && !row.title->empty();
    }
  }

  // Rows that both have a value.
  int Compare(std::int32_t a, std::int32_t b) const {
    // Neither Find's result nor the title is checked here, so both rows must have passed HasValue
    // first.
    if (column_ >= kListColumnCount) {
      return CompareFacts(Fact(), *facts_.Find(a), *facts_.Find(b));
    }
    const GameRow first = list_[a];
    const GameRow second = list_[b];
    switch (column_) {
      case 0:
        return CompareBytes(first.name, second.name);
      case 1:
        return CompareNumbers(first.number, second.number);
      case 2:
        return CompareNumbers(first.offset, second.offset);
      default:
        return CompareBytes(*first.title, *second.title);
    }
  }

 private:
  FactColumn Fact() const { return FactColumnAt(column_ - kListColumnCount); }

  const GameList& list_;
  const RowFacts& facts_;
  int column_;
};

bool Keeps(const GameList& list, const RowFacts& facts, const RowChoice& choice,
           const std::optional<TextFind>& find, std::int32_t index) {
  const ImageDescription* description = facts.Find(index);
  const DatMatch* match = description != nullptr && description->dat ? &*description->dat : nullptr;
  // A row without an image has no match either, so it stays when only rows not identified are
  // asked for.
  if (choice.only_not_identified && match != nullptr) return false;
  if (!find) return true;
  const GameRow row = list[index];
  if (find->InBytes(row.name) || (row.title && find->InBytes(*row.title))) return true;
  return match != nullptr && find->InText(QString::fromStdString(match->game));
}

}  // namespace

TextFind::TextFind(const QString& text) : text_(text) {
  folded_.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    // A character beyond Latin-1 makes InBytes refuse the text, so the partly filled folded_ is
    // not used. InText still searches with the whole text_.
    if (c.unicode() > 0xFF) {
      latin1_ = false;
      break;
    }
    folded_ += static_cast<char>(Fold(static_cast<char>(c.unicode())));
  }
}

bool TextFind::InBytes(std::string_view bytes) const {
  if (!latin1_) return false;
  // std::search would report an empty text in empty bytes as not found, because its begin and end
  // are the same.
  if (folded_.empty()) return true;
  const auto at = std::search(
      bytes.begin(), bytes.end(), folded_.begin(), folded_.end(),
      [](char byte, char folded) { return Fold(byte) == static_cast<unsigned char>(folded); });
  return at != bytes.end();
}

bool TextFind::InText(const QString& text) const {
  return text.contains(text_, Qt::CaseInsensitive);
}

void ChooseRows(const GameList& list, const RowFacts& facts, const RowChoice& choice,
                const RowChoice* shown, std::vector<std::int32_t>& rows) {
  const bool same_rows = shown != nullptr && shown->find == choice.find &&
                         shown->only_not_identified == choice.only_not_identified;
  if (!same_rows) {
    std::optional<TextFind> find;
    if (!choice.find.isEmpty()) find.emplace(choice.find);
    rows.clear();
    const std::int32_t count = list.Count();
    for (std::int32_t index = 0; index < count; ++index) {
      if (choice.KeepsEveryRow() || Keeps(list, facts, choice, find, index)) rows.push_back(index);
    }
  }
  // Freshly filtered rows are in pack order, so an earlier sort counts only when the rows were
  // kept.
  const std::optional<int> was_sorted = same_rows ? shown->sort_column : std::nullopt;
  if (!choice.sort_column) {
    // Kept in pack order, or back to it.
    if (was_sorted) std::sort(rows.begin(), rows.end());
    return;
  }
  const ColumnOrder column(list, facts, *choice.sort_column);
  const bool descending = choice.sort_order == Qt::DescendingOrder;
  const auto with_value = [&](std::int32_t index) { return column.HasValue(index); };
  if (was_sorted == choice.sort_column) {
    if (shown->sort_order == choice.sort_order) return;
    // The other way: the rows with a value reversed, then each run of rows
    // alike turned back into pack order.
    const auto end = std::partition_point(rows.begin(), rows.end(), with_value);
    // Only the part with values is turned; the rows without one stay last, in pack order.
    std::reverse(rows.begin(), end);
    // Rows 5, 2, 9 with values A, B, B reverse to 9, 2, 5; turning the run of B back gives 2, 9,
    // 5, the same as a full descending sort.
    for (auto run = rows.begin(); run != end;) {
      auto after = run + 1;
      while (after != end && column.Compare(*run, *after) == 0) ++after;
      std::reverse(run, after);
      run = after;
    }
    return;
  }
  // std::partition may shuffle rows within each part, which does no harm because both parts are
  // sorted afterwards.
  const auto end = std::partition(rows.begin(), rows.end(), with_value);
  std::sort(rows.begin(), end, [&](std::int32_t a, std::int32_t b) {
    const int order = column.Compare(a, b);
    if (order != 0) return descending ? order > 0 : order < 0;
    // The tie-break ignores the direction, so rows alike keep pack order in a descending sort too.
    return a < b;
  });
  std::sort(end, rows.end());
}

}  // namespace kestrix::app

// The game list: rows in the order they were added, never sorted. Each row
// has a Name (its caption) and further cells No, Offset and Title, all raw
// single-byte text. A row whose image was never found has no Title cell.
#ifndef KESTRIX_COMMON_GAME_LIST_H_
#define KESTRIX_COMMON_GAME_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

namespace kestrix {

// Places of the cells after the Name.
inline constexpr std::size_t kNoCell = 0;
inline constexpr std::size_t kOffsetCell = 1;
inline constexpr std::size_t kTitleCell = 2;

struct GameRow {
  std::string caption;                 // the Name cell
  std::vector<std::string> sub_items;  // No, Offset and, once found, Title

  const std::string& Cell(std::size_t place) const;  // empty when absent
  bool HasTitle() const { return sub_items.size() > kTitleCell; }
};

class GameList {
 public:
  void Clear() { rows_.clear(); }
  // Appends an empty row and returns it.
  GameRow& Add();
  int Count() const { return static_cast<int>(rows_.size()); }
  GameRow& operator[](int index) { return rows_[static_cast<std::size_t>(index)]; }
  const GameRow& operator[](int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const std::vector<GameRow>& Rows() const { return rows_; }

 private:
  std::vector<GameRow> rows_;
};

}  // namespace kestrix

#endif  // KESTRIX_COMMON_GAME_LIST_H_

// The game list: rows in the order they were added, never sorted. A row has
// a Name, a No (its number in the name table), the Offset where its image
// starts and that image's Title; a row whose image was never found has no
// Offset and no Title.
//
// A pack of 2 GiB may hold 67 million name records, so rows are stored
// compactly: 16 bytes a row beside the bytes of its Name and Title, which are
// kept in large blocks and never move once stored.
#ifndef KESTRIX_COMMON_GAME_LIST_H_
#define KESTRIX_COMMON_GAME_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

inline constexpr int kNoNumber = 0;
inline constexpr std::int32_t kNoOffset = -1;

// One row; Name and Title are raw single-byte text. A row read from a
// GameList views the list's own bytes, which stay valid until Clear.
struct GameRow {
  std::string_view name = {};
  int number = kNoNumber;                      // none on rows beyond the name table
  std::int32_t offset = kNoOffset;             // none until the row's image is found
  std::optional<std::string_view> title = {};  // none until the row's image is found
};

// The cells as the list shows them: No in decimal; Offset in eight
// upper-case hexadecimal digits ("00000CA0"), which the Extract command
// reads back with "$" in front. Both are empty when the row has none.
std::string NoCell(const GameRow& row);
std::string OffsetCell(const GameRow& row);

class GameList;

// The index of the first row after index that has an image, or the list's
// count when none has. Images are listed in file order, so that row's image
// is the next one in the pack: the one that cuts the image of row index.
int NextRowWithImage(const GameList& list, int index);
// Where that image starts; none when no row after index has an image.
std::optional<std::int64_t> NextListedImage(const GameList& list, int index);
// A list of row index of list alone: the one row of an image read on its
// own, as the image's file lists it.
GameList OneRowOf(const GameList& list, int index);

class GameList {
 public:
  // Names and titles hold at most this many bytes (a name field holds 28, a
  // title place 128); longer ones raise std::length_error.
  static constexpr std::size_t kLongestText = 255;

  GameList() = default;
  // A list moved from is empty.
  GameList(GameList&& other) noexcept;
  GameList& operator=(GameList&& other) noexcept;

  // Removes every row and gives their memory back.
  void Clear();
  // Appends a copy of row. Running out of memory raises std::bad_alloc and
  // leaves the rows as they were.
  void Add(const GameRow& row);
  // Gives row index, one of the list's rows, its image: the Offset and the
  // Title.
  void SetImage(int index, std::int32_t offset, std::string_view title);

  int Count() const { return static_cast<int>(count_); }
  GameRow operator[](int index) const;

 private:
  struct Entry {
    std::uint32_t name_at;
    std::int32_t number;
    std::int32_t offset;
    std::uint8_t name_length;
    std::uint8_t title_length;
    bool has_title;
  };
  static_assert(sizeof(Entry) == 16);

  // Copies text into the text blocks and returns where it starts.
  std::uint32_t Store(std::string_view text);
  std::string_view Text(std::uint32_t at, std::size_t length) const;
  void NoteTitleAt(std::size_t index, std::uint32_t at);
  Entry& EntryAt(std::size_t index);
  const Entry& EntryAt(std::size_t index) const;

  // Entries in chunks of a fixed count, so that a long list grows without
  // moving what it holds and with few allocations.
  std::vector<std::unique_ptr<Entry[]>> entry_chunks_;
  std::size_t count_ = 0;
  // Where each row's title starts, up to the last row that has a title: in
  // a scanned list that is the rows with an image, a small part of a long
  // list.
  std::vector<std::uint32_t> title_at_;
  // A text never spans two blocks, so it can be viewed in place.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = 0;
};

}  // namespace kestrix

#endif  // KESTRIX_COMMON_GAME_LIST_H_

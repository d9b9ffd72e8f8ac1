#include "common/game_list.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "common/text.h"

namespace kestrix {
namespace {

// Text positions are 32-bit: 65536 blocks of 64 KiB, 4 GiB in all, twice
// what the Names and Titles of a pack under 2 GiB can fill.
constexpr std::size_t kBlockSize = std::size_t{1} << 16;
constexpr std::size_t kMostBlocks = std::size_t{1} << 16;
// 4096 entries of 16 bytes: 64 KiB a chunk.
constexpr std::size_t kChunkShift = 12;
constexpr std::size_t kChunkEntries = std::size_t{1} << kChunkShift;

std::uint8_t TextLength(std::string_view text) {
  if (text.size() > GameList::kLongestText) {
    throw std::length_error("a game list text longer than 255 bytes");
  }
  return static_cast<std::uint8_t>(text.size());
}

}  // namespace

std::string NoCell(const GameRow& row) {
  return row.number == kNoNumber ? std::string() : std::to_string(row.number);
}

std::string OffsetCell(const GameRow& row) {
  return row.offset == kNoOffset ? std::string() : IntToHex8(row.offset);
}

GameList::GameList(GameList&& other) noexcept { *this = std::move(other); }

GameList& GameList::operator=(GameList&& other) noexcept {
  if (this == &other) return *this;
  entry_chunks_ = std::move(other.entry_chunks_);
  count_ = std::exchange(other.count_, 0);
  title_at_ = std::move(other.title_at_);
  blocks_ = std::move(other.blocks_);
  block_used_ = std::exchange(other.block_used_, 0);
  other.entry_chunks_.clear();
  other.title_at_.clear();
  other.blocks_.clear();
  return *this;
}

// Assigning an empty list releases the vectors' own storage, which calling clear() on each would
// keep as capacity.
void GameList::Clear() { *this = GameList(); }

void GameList::Add(const GameRow& row) {
  Entry entry{};
  entry.name_length = TextLength(row.name);
  entry.name_at = Store(row.name);
  entry.number = row.number;
  entry.offset = row.offset;
  if (row.title) {
    entry.title_length = TextLength(*row.title);
    entry.has_title = true;
    NoteTitleAt(count_, Store(*row.title));
  }
  if (count_ % kChunkEntries == 0) {
    entry_chunks_.push_back(std::make_unique_for_overwrite<Entry[]>(kChunkEntries));
  }
  // Nothing from here on can throw, so a failure above leaves the count and the rows unchanged, at
  // most with stored text that no row uses.
  EntryAt(count_) = entry;
  ++count_;
}

void GameList::SetImage(int index, std::int32_t offset, std::string_view title) {
  const auto place = static_cast<std::size_t>(index);
  const std::uint8_t length = TextLength(title);
  // The steps that can throw come before the entry changes; the bytes of an earlier title are not
  // reclaimed.
  NoteTitleAt(place, Store(title));
  Entry& entry = EntryAt(place);
  entry.offset = offset;
  entry.title_length = length;
  entry.has_title = true;
}

GameRow GameList::operator[](int index) const {
  const auto place = static_cast<std::size_t>(index);
  const Entry& entry = EntryAt(place);
  GameRow row;
  row.name = Text(entry.name_at, entry.name_length);
  row.number = entry.number;
  row.offset = entry.offset;
  if (entry.has_title) row.title = Text(title_at_[place], entry.title_length);
  return row;
}

std::uint32_t GameList::Store(std::string_view text) {
  if (text.empty()) return 0;
  // With 65500 bytes used, a 40-byte text would end at 65540, past 65536, so it starts a new block
  // and the last 36 bytes stay unused.
  if (blocks_.empty() || block_used_ + text.size() > kBlockSize) {
    if (blocks_.size() == kMostBlocks) throw std::length_error("the game list's text is full");
    auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    blocks_.push_back(std::move(block));
    // Reset only once the block is in place, so a failed allocation leaves the offset matching the
    // last block.
    block_used_ = 0;
  }
  const auto at = static_cast<std::uint32_t>((blocks_.size() - 1) * kBlockSize + block_used_);
  std::memcpy(blocks_.back().get() + block_used_, text.data(), text.size());
  block_used_ += text.size();
  return at;
}

std::string_view GameList::Text(std::uint32_t at, std::size_t length) const {
  if (length == 0) return {};
  return {blocks_[at / kBlockSize].get() + at % kBlockSize, length};
}

GameList::Entry& GameList::EntryAt(std::size_t index) {
  // Index 5000 gives chunk 1 (5000 >> 12) and entry 904 (5000 - 4096).
  return entry_chunks_[index >> kChunkShift][index & (kChunkEntries - 1)];
}

const GameList::Entry& GameList::EntryAt(std::size_t index) const {
  return entry_chunks_[index >> kChunkShift][index & (kChunkEntries - 1)];
}

void GameList::NoteTitleAt(std::size_t index, std::uint32_t at) {
  // Rows skipped by the growth get 0, which is not read while their has_title is false.
  if (index >= title_at_.size()) title_at_.resize(index + 1);
  title_at_[index] = at;
}

int NextRowWithImage(const GameList& list, int index) {
  // An index of -1 starts the search at row 0.
  int next = index + 1;
  while (next < list.Count() && list[next].offset == kNoOffset) ++next;
  return next;
}

std::optional<std::int64_t> NextListedImage(const GameList& list, int index) {
  const int next = NextRowWithImage(list, index);
  if (next >= list.Count()) return std::nullopt;
  return list[next].offset;
}

GameList OneRowOf(const GameList& list, int index) {
  GameList one;
  one.Add(list[index]);
  return one;
}

}  // namespace kestrix

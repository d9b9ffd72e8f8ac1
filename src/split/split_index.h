// The DAT entries a game inside a multicart can be: those of the sizes an
// NROM board holds (8, 16 or 32 KiB of PRG, with 8 KiB of CHR or none),
// looked up by the size and CRC-32 of the ROM without its header, so that
// a pair of PRG window and CHR bank is one binary search.
#ifndef KESTRIX_SPLIT_SPLIT_INDEX_H_
#define KESTRIX_SPLIT_SPLIT_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrix {

class DatLibrary;

// The PRG and CHR pieces an NROM game is made of.
inline constexpr std::int64_t kSmallPrgWindow = 8 * 1024;
inline constexpr std::int64_t kPrgWindow = 16 * 1024;
inline constexpr std::int64_t kLargePrgWindow = 32 * 1024;
inline constexpr std::int64_t kChrBank = 8 * 1024;

struct SplitEntry {
  std::int64_t size;  // of the ROM without its header
  std::uint32_t crc;  // likewise
  std::uint32_t dat;  // the DAT's place in the library
  std::uint32_t rom;  // the entry's place in the DAT's Roms()
  bool headered;      // the entry lists the ROM with the header it gives
  auto operator<=>(const SplitEntry&) const = default;
};

class SplitIndex {
 public:
  // Every entry of dats of an NROM game's size with a CRC-32: a headerless
  // entry as it is, and one that gives its header (No-Intro's header
  // attribute) by the CRC-32 of the ROM after that header, which is taken
  // back out of the entry's CRC-32 of both. Entries never dumped are left
  // out.
  explicit SplitIndex(const DatLibrary& dats);

  // The entries of this size and CRC-32, in the DATs' order.
  std::span<const SplitEntry> Find(std::int64_t size, std::uint32_t crc) const {
    // Nearly every pair is no game: one bit of a table tells most of them.
    if (((seen_[(crc >> 6) & kSeenMask] >> (crc & 63)) & 1) == 0) return {};
    return Search(size, crc);
  }

  // Whether some entry is as large as an 8 KiB PRG window and a CHR bank
  // (or the window alone), so that 8 KiB windows are worth searching.
  bool HasSmallPrgGames() const { return small_prg_games_; }
  bool Empty() const { return entries_.empty(); }

 private:
  std::span<const SplitEntry> Search(std::int64_t size, std::uint32_t crc) const;

  std::vector<SplitEntry> entries_;  // sorted
  // A bit for the low 22 bits of each entry's CRC-32: 512 KiB.
  static constexpr std::uint32_t kSeenMask = (1u << 16) - 1;
  std::vector<std::uint64_t> seen_ = std::vector<std::uint64_t>(kSeenMask + 1);
  bool small_prg_games_ = false;
};

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_SPLIT_INDEX_H_

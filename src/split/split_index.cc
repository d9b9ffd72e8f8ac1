#include "split/split_index.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "dat/dat_library.h"
#include "ines/declared_image.h"
#include "ines/ines_header.h"
#include "split/nrom_header.h"

namespace kestrix {
namespace {

// The sizes an NROM game's ROM has without its header.
constexpr std::array<std::int64_t, 5> kGameSizes = {
    kSmallPrgWindow, kPrgWindow, kSmallPrgWindow + kChrBank, kPrgWindow + kChrBank,
    kLargePrgWindow + kChrBank};

bool IsGameSize(std::int64_t size) {
  return size == kLargePrgWindow ||
         std::find(kGameSizes.begin(), kGameSizes.end(), size) != kGameSizes.end();
}

std::optional<std::uint32_t> ParseCrc(std::string_view hex) {
  if (hex.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : hex) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

SplitIndex::SplitIndex(const DatLibrary& dats) {
  // crc(header + body) is crc(body) joined to crc(header) moved on by the
  // body's length, and the joining is linear: the body's CRC is the whole's
  // with the moved header CRC taken out again.
  std::array<std::optional<uLong>, kGameSizes.size() + 1> moves;
  const auto move_over = [&](std::int64_t body) {
    const std::size_t slot = static_cast<std::size_t>(
        body == kLargePrgWindow
            ? kGameSizes.size()
            : std::find(kGameSizes.begin(), kGameSizes.end(), body) - kGameSizes.begin());
    if (!moves[slot]) moves[slot] = ::crc32_combine_gen64(body);
    return *moves[slot];
  };
  for (std::size_t d = 0; d < dats.Dats().size(); ++d) {
    const DatItems<DatRom> roms = dats.Dats()[d].Roms();
    for (std::size_t r = 0; r < roms.size(); ++r) {
      const DatRom rom = roms[r];
      if (rom.status == "nodump") continue;
      const std::optional<std::uint32_t> crc = ParseCrc(rom.crc32);
      if (!crc) continue;
      const auto dat = static_cast<std::uint32_t>(d);
      const auto index = static_cast<std::uint32_t>(r);
      if (IsGameSize(rom.size)) entries_.push_back({rom.size, *crc, dat, index, false});
      const std::int64_t body = rom.size - kHeaderLength;
      const std::optional<HeaderBytes> header = ParseGivenHeader(rom.header);
      if (!header || !IsGameSize(body)) continue;
      const auto header_crc =
          static_cast<std::uint32_t>(::crc32(0L, header->data(), kHeaderLength));
      const auto moved =
          static_cast<std::uint32_t>(::crc32_combine_op(header_crc, 0, move_over(body)));
      entries_.push_back({body, *crc ^ moved, dat, index, true});
    }
  }
  std::sort(entries_.begin(), entries_.end());
  for (const SplitEntry& entry : entries_) {
    seen_[(entry.crc >> 6) & kSeenMask] |= std::uint64_t{1} << (entry.crc & 63);
    small_prg_games_ |= entry.size == kSmallPrgWindow || entry.size == kSmallPrgWindow + kChrBank;
  }
}

std::span<const SplitEntry> SplitIndex::Search(std::int64_t size, std::uint32_t crc) const {
  const auto less = [](const SplitEntry& entry, std::pair<std::int64_t, std::uint32_t> key) {
    return std::pair(entry.size, entry.crc) < key;
  };
  const auto first = std::lower_bound(entries_.begin(), entries_.end(), std::pair(size, crc), less);
  auto last = first;
  while (last != entries_.end() && last->size == size && last->crc == crc) ++last;
  return {first, last};
}

}  // namespace kestrix

// The fixed-size records a DAT keeps its games, ROMs and indexes in: plain
// numbers, no pointers and no padding the compiler adds, so that a cache
// entry holds them byte for byte and a DAT read back uses them in place.
// Texts are spans of the DAT's one text pool.
#ifndef KESTRIX_DAT_DAT_RECORDS_H_
#define KESTRIX_DAT_DAT_RECORDS_H_

#include <array>
#include <compare>
#include <cstdint>

#include "ines/declared_image.h"

namespace kestrix {

struct TextSpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

struct RomRecord {
  std::int64_t size = -1;  // -1: none given
  std::uint32_t game = 0;  // its game's place in the DAT's games
  std::uint32_t unused = 0;
  TextSpan name, crc32, sha1, md5, sha256, status, header;
};

struct GameRecord {
  TextSpan name;
  std::uint32_t first_rom = 0;
  std::uint32_t rom_count = 0;
};

// The first 16 hex digits of a checksum (all 8 of a CRC-32) as a number,
// and the ROM: sorted, so a ROM is found by a binary search and the few
// that share the number are then compared in full.
struct IndexEntry {
  std::uint64_t prefix = 0;
  std::uint32_t rom = 0;
  std::uint32_t unused = 0;
  auto operator<=>(const IndexEntry&) const = default;
};

// A ROM that gives a header, by its size and the CRC-32 of all its bytes.
struct HeaderedEntry {
  std::int64_t size = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t rom = 0;
  auto operator<=>(const HeaderedEntry&) const = default;
};

// A header a DAT gives, with its own CRC-32.
struct GivenHeader {
  HeaderBytes bytes;
  std::uint32_t crc32;
};

static_assert(sizeof(TextSpan) == 8 && sizeof(RomRecord) == 72 && sizeof(GameRecord) == 16 &&
              sizeof(IndexEntry) == 16 && sizeof(HeaderedEntry) == 16 &&
              sizeof(GivenHeader) == sizeof(HeaderBytes) + 4);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_RECORDS_H_

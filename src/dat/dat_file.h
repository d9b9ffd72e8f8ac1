// One DAT file: the games a ROM manager's set lists and their ROMs, each ROM
// indexed by the strongest checksum it gives so that a ROM is looked up in
// constant time.
#ifndef KESTRIX_DAT_DAT_FILE_H_
#define KESTRIX_DAT_DAT_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ines/declared_image.h"

namespace kestrix {

struct DatRom {
  std::string game = {};        // the game (or machine) that lists the ROM
  std::string name = {};        // the ROM's file name
  std::int64_t size = -1;       // bytes; -1 when the DAT gives none
  std::string crc32 = {};       // 8 lower-case hex digits, or empty
  std::string sha1 = {};        // 40 lower-case hex digits, or empty
  std::string md5 = {};         // 32 lower-case hex digits, or empty
  std::string sha256 = {};      // 64 lower-case hex digits, or empty
  std::string status = "good";  // as the DAT says: baddump, verified, nodump...
  // The 16 header bytes the DAT gives a headered ROM (No-Intro's header
  // attribute), as 32 lower-case hex digits; empty when it gives none.
  std::string header = {};
};

// A game (or machine) and the run of ROMs it lists in DatFile::Roms().
struct DatGame {
  std::string name;
  std::size_t first_rom = 0;
  std::size_t rom_count = 0;
};

// The checksum a ROM is found by: the strongest it gives.
enum class DatKey { kSha1, kSha256, kMd5, kCrc32, kCount };

// The key a ROM is found by, or kCount when it is found by none (a CRC-32
// needs a size to go with it). The status is not looked at: a ROM marked
// "nodump" is never indexed whatever its key.
DatKey KeyOf(const DatRom& rom);
// The ROM's checksum of that kind.
const std::string& HashOf(const DatRom& rom, DatKey key);

class DatFile {
 public:
  // name: the set's name from the DAT's header, or else its file name.
  explicit DatFile(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Makes room for about this many games of one ROM each.
  void Reserve(std::size_t games);

  // Starts a game; the ROMs added after it belong to it.
  void AddGame(std::string name);
  // Appends a ROM to the last game, or to a new one named rom.game when the
  // last game has another name. A ROM is found by its SHA-1 alone when it
  // has one; else by its SHA-256, its MD5 or its CRC-32, in that order, and
  // its size (any size when it gives none, except for a CRC-32, which needs
  // one). A ROM marked "nodump", or with none of these, is kept but never
  // found; one with a CRC-32 and nothing else to go with it is counted as
  // passed over.
  void Add(DatRom rom);

  const std::vector<DatRom>& Roms() const { return roms_; }
  const std::vector<DatGame>& Games() const { return games_; }
  // ROMs that give a CRC-32 but neither a size nor another checksum.
  std::size_t PassedOver() const { return passed_over_; }

  // Sorts the index; called once the last ROM is added (the parsers and
  // DatLibrary::Add do), before the first Find. Nothing to do when no ROM
  // was indexed since the last call.
  void Finish();

  // Appends to found the indexes in Roms() of the ROMs found by key with
  // this checksum (lower-case hexadecimal, as RomHashes holds it) and size,
  // in the DAT's order.
  void Find(DatKey key, std::string_view hash, std::int64_t size,
            std::vector<std::size_t>& found) const;
  // Whether some ROM found by key gives this size, or none, so that the
  // checksum is worth making for a ROM of this size.
  bool MayHaveSize(DatKey key, std::int64_t size) const;

  // The headers the DAT gives its ROMs of size bytes (each once), with the
  // CRC-32 of each, in no particular order.
  struct GivenHeader {
    HeaderBytes bytes;
    std::uint32_t crc32;
  };
  std::span<const GivenHeader> HeadersOfSize(std::int64_t size) const;
  // Appends to found the indexes in Roms() of the ROMs that give a header,
  // this size and this CRC-32 of all their bytes.
  void FindHeadered(std::int64_t size, std::uint32_t crc32, std::vector<std::size_t>& found) const;
  // Whether every ROM that can be found gives a header (and the size and
  // CRC-32 that go with it): then an image is named as it is only when its
  // own header is one the DAT gives.
  bool EveryRomGivesHeader() const { return found_without_header_ == 0; }

 private:
  // The first 16 hex digits of a checksum (all 8 of a CRC-32) as a number,
  // and the ROM: sorted, so a ROM is found by a binary search and the few
  // that share the number are then compared in full. Far fewer allocations
  // than a hash table of texts, for DATs of tens of thousands of games.
  struct Entry {
    std::uint64_t prefix;
    std::uint32_t rom;
    auto operator<=>(const Entry&) const = default;
  };
  struct Index {
    std::vector<Entry> entries;
    std::unordered_set<std::int64_t> sizes;
    bool any_size = false;  // some ROM gives no size
  };

  void IndexRom(const DatRom& rom, std::size_t index);
  bool IndexHeader(const DatRom& rom, std::size_t index);  // false: it gives none

  // The ROMs that give a header, by size and CRC-32, and the headers given
  // for each size: what identifies an image whose own header is wrong.
  struct HeaderedEntry {
    std::int64_t size;
    std::uint32_t crc32;
    std::uint32_t rom;
    auto operator<=>(const HeaderedEntry&) const = default;
  };
  struct SizedHeader {
    std::int64_t size;
    GivenHeader header;
  };
  std::vector<HeaderedEntry> headered_;
  std::vector<SizedHeader> headers_;
  // The headers of headers_, in its order, for HeadersOfSize to hand out.
  std::vector<GivenHeader> given_headers_;

  std::string name_;
  std::vector<DatRom> roms_;
  std::vector<DatGame> games_;
  std::array<Index, static_cast<std::size_t>(DatKey::kCount)> indexes_;
  std::size_t passed_over_ = 0;
  std::size_t found_without_header_ = 0;
  bool sorted_ = true;  // no ROM indexed since the index was last sorted
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_FILE_H_

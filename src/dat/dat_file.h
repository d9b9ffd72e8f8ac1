// One DAT file: the games a ROM manager's set lists and their ROMs, each ROM
// indexed by the strongest checksum it gives so that a ROM is looked up in
// logarithmic time. Everything is held in flat arrays of fixed-size records
// (dat_records.h) and one text pool, so that a DAT kept in the cache is used
// as the entry's bytes hold it (FlatDat), with nothing made per ROM.
#ifndef KESTRIX_DAT_DAT_FILE_H_
#define KESTRIX_DAT_DAT_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_records.h"
#include "dat/flat_array.h"
#include "ines/declared_image.h"

namespace kestrix {

// A ROM as its DAT lists it: views of the DAT's texts, valid while the DAT
// lives and is not added to. A DatRom handed to DatFile::Add may view any
// texts; they are copied.
struct DatRom {
  std::string_view game = {};        // the game (or machine) that lists the ROM
  std::string_view name = {};        // the ROM's file name
  std::int64_t size = -1;            // bytes; -1 when the DAT gives none
  std::string_view crc32 = {};       // 8 lower-case hex digits, or empty
  std::string_view sha1 = {};        // 40 lower-case hex digits, or empty
  std::string_view md5 = {};         // 32 lower-case hex digits, or empty
  std::string_view sha256 = {};      // 64 lower-case hex digits, or empty
  std::string_view status = "good";  // as the DAT says: baddump, verified, nodump...
  // The 16 header bytes the DAT gives a headered ROM (No-Intro's header
  // attribute), as 32 lower-case hex digits; empty when it gives none.
  std::string_view header = {};
};

// A ROM whose texts are its own: what a parser fills in, or a copy kept
// beyond the DAT's life.
struct OwnedDatRom {
  std::string game = {};
  std::string name = {};
  std::int64_t size = -1;
  std::string crc32 = {};
  std::string sha1 = {};
  std::string md5 = {};
  std::string sha256 = {};
  std::string status = "good";
  std::string header = {};

  static OwnedDatRom CopyOf(const DatRom& rom);
  DatRom View() const;
};

// A game (or machine) and the run of ROMs it lists in DatFile::Roms(); its
// name views the DAT's text.
struct DatGame {
  std::string_view name;
  std::size_t first_rom = 0;
  std::size_t rom_count = 0;
};

// The checksum a ROM is found by: the strongest it gives.
enum class DatKey { kSha1, kSha256, kMd5, kCrc32, kCount };
inline constexpr std::size_t kDatKeyCount = static_cast<std::size_t>(DatKey::kCount);

// The key a ROM is found by, or kCount when it is found by none (a CRC-32
// needs a size to go with it). The status is not looked at: a ROM marked
// "nodump" is never indexed whatever its key.
DatKey KeyOf(const DatRom& rom);
// The ROM's checksum of that kind.
std::string_view HashOf(const DatRom& rom, DatKey key);

class DatFile;

// The ROMs or games of a DAT as a random-access range of views, made as
// they are read.
template <typename Item>
class DatItems {
 public:
  class iterator {
   public:
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;

    iterator() = default;
    iterator(const DatItems* items, std::size_t at) : items_(items), at_(at) {}
    Item operator*() const { return (*items_)[at_]; }
    Item operator[](difference_type n) const { return (*items_)[Offset(n)]; }
    iterator& operator++() { return *this += 1; }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    iterator& operator--() { return *this -= 1; }
    iterator operator--(int) {
      iterator before = *this;
      --*this;
      return before;
    }
    iterator& operator+=(difference_type n) {
      at_ = Offset(n);
      return *this;
    }
    iterator& operator-=(difference_type n) { return *this += -n; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.at_ <=> b.at_; }

   private:
    std::size_t Offset(difference_type n) const {
      return static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
    }
    const DatItems* items_ = nullptr;
    std::size_t at_ = 0;
  };

  explicit DatItems(const DatFile& dat) : dat_(&dat) {}
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  Item operator[](std::size_t index) const;
  Item front() const { return (*this)[0]; }
  Item back() const { return (*this)[size() - 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }

 private:
  const DatFile* dat_;
};

// A DAT's arrays as they lie, for the cache to keep and give back.
struct FlatDat {
  std::span<const char> text;
  std::span<const RomRecord> roms;
  std::span<const GameRecord> games;
  std::array<std::span<const IndexEntry>, kDatKeyCount> entries;
  // Each key's sizes given, ascending, each once; whether some ROM found by
  // it gives none.
  std::array<std::span<const std::int64_t>, kDatKeyCount> sizes;
  std::array<bool, kDatKeyCount> any_size{};
  std::span<const HeaderedEntry> headered;
  // The headers given, by size and bytes, each once, and the size of each.
  std::span<const GivenHeader> headers;
  std::span<const std::int64_t> header_sizes;
  std::uint64_t passed_over = 0;
  std::uint64_t found_without_header = 0;
};

class DatFile {
 public:
  // name: the set's name from the DAT's header, or else its file name.
  explicit DatFile(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Makes room for about this many games of one ROM each.
  void Reserve(std::size_t games);

  // Starts a game; the ROMs added after it belong to it.
  void AddGame(std::string_view name);
  // Appends a ROM to the last game, or to a new one named rom.game when the
  // last game has another name. A ROM is found by its SHA-1 alone when it
  // has one; else by its SHA-256, its MD5 or its CRC-32, in that order, and
  // its size (any size when it gives none, except for a CRC-32, which needs
  // one). A ROM marked "nodump", or with none of these, is kept but never
  // found; one with a CRC-32 and nothing else to go with it is counted as
  // passed over. Raises std::bad_alloc when the DAT's texts pass 4 GiB.
  void Add(const DatRom& rom);

  DatItems<DatRom> Roms() const { return DatItems<DatRom>(*this); }
  DatItems<DatGame> Games() const { return DatItems<DatGame>(*this); }
  DatRom RomAt(std::size_t index) const;
  DatGame GameAt(std::size_t index) const;
  std::size_t RomCount() const { return roms_.size(); }
  std::size_t GameCount() const { return games_.size(); }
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
  using GivenHeader = kestrix::GivenHeader;
  std::span<const GivenHeader> HeadersOfSize(std::int64_t size) const;
  // Appends to found the indexes in Roms() of the ROMs that give a header,
  // this size and this CRC-32 of all their bytes.
  void FindHeadered(std::int64_t size, std::uint32_t crc32, std::vector<std::size_t>& found) const;
  // Whether every ROM that can be found gives a header (and the size and
  // CRC-32 that go with it): then an image is named as it is only when its
  // own header is one the DAT gives.
  bool EveryRomGivesHeader() const { return found_without_header_ == 0; }

  // Whether Finish has nothing to do.
  bool Finished() const { return sorted_; }
  // The arrays as they lie.
  FlatDat Flat() const;
  // A finished DAT that uses flat's arrays where they lie, owner keeping
  // them alive; none when they do not hold together (a text or an index
  // beyond its array, games that do not cover the ROMs in order, an index
  // out of order), as an entry from outside may not.
  static std::optional<DatFile> FromFlat(std::string name, const FlatDat& flat,
                                         std::shared_ptr<const void> owner);

 private:
  std::string_view Text(TextSpan span) const {
    return std::string_view(text_.Items().data() + span.offset, span.length);
  }
  // Copies text into the pool, whose room has been made.
  TextSpan Keep(std::string_view text);
  void IndexRom(const DatRom& rom, std::size_t index);
  bool IndexHeader(const DatRom& rom, std::size_t index);  // false: it gives none

  std::string name_;
  FlatArray<char> text_;
  FlatArray<RomRecord> roms_;
  FlatArray<GameRecord> games_;
  std::array<FlatArray<IndexEntry>, kDatKeyCount> entries_;
  std::array<FlatArray<std::int64_t>, kDatKeyCount> sizes_;
  std::array<bool, kDatKeyCount> any_size_{};
  FlatArray<HeaderedEntry> headered_;
  FlatArray<GivenHeader> headers_;
  FlatArray<std::int64_t> header_sizes_;
  std::size_t passed_over_ = 0;
  std::size_t found_without_header_ = 0;
  bool sorted_ = true;  // no ROM indexed since the index was last sorted
  // The bytes borrowed arrays lie in.
  std::shared_ptr<const void> owner_;
};

template <>
inline std::size_t DatItems<DatRom>::size() const {
  return dat_->RomCount();
}
template <>
inline DatRom DatItems<DatRom>::operator[](std::size_t index) const {
  return dat_->RomAt(index);
}
template <>
inline std::size_t DatItems<DatGame>::size() const {
  return dat_->GameCount();
}
template <>
inline DatGame DatItems<DatGame>::operator[](std::size_t index) const {
  return dat_->GameAt(index);
}

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_FILE_H_

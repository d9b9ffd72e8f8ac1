// One DAT file: the ROMs a ROM manager's set lists, indexed by their
// checksums so that a ROM is looked up in constant time.
#ifndef KESTRIX_DAT_DAT_FILE_H_
#define KESTRIX_DAT_DAT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrix {

struct DatRom {
  std::string game;             // the game (or machine) that lists the ROM
  std::string name;             // the ROM's file name
  std::int64_t size = -1;       // bytes; -1 when the DAT gives none
  std::string crc32;            // 8 lower-case hex digits, or empty
  std::string sha1;             // 40 lower-case hex digits, or empty
  std::string status = "good";  // as the DAT says: baddump, verified, nodump...
};

class DatFile {
 public:
  // name: the set's name from the DAT's header, or else its file name.
  explicit DatFile(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Appends a ROM. One with a SHA-1 is found by its SHA-1 only; one without
  // by its CRC-32 and size; one with neither, or with the status "nodump",
  // is kept but never found. When several share a key the first added is
  // found.
  void Add(DatRom rom);
  const std::vector<DatRom>& Roms() const { return roms_; }

  // Lower-case hexadecimal keys, as RomHashes holds them. nullptr for none.
  const DatRom* FindBySha1(std::string_view sha1) const;
  const DatRom* FindByCrcAndSize(std::string_view crc32, std::int64_t size) const;
  // Whether some ROM of this many bytes is listed with a SHA-1.
  bool HasSha1OfSize(std::int64_t size) const;

 private:
  struct CrcAndSize {
    std::string crc32;
    std::int64_t size;
    bool operator==(const CrcAndSize&) const = default;
  };
  struct CrcAndSizeHash {
    std::size_t operator()(const CrcAndSize& key) const;
  };

  void Index(const DatRom& rom, std::size_t index);

  std::string name_;
  std::vector<DatRom> roms_;
  std::unordered_map<std::string, std::size_t> by_sha1_;
  std::unordered_map<CrcAndSize, std::size_t, CrcAndSizeHash> by_crc_and_size_;
  std::unordered_set<std::int64_t> sha1_sizes_;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_FILE_H_

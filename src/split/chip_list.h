// The cartridges of a software list in the XML form that emulator projects
// publish (<software> with a <dataarea name="chr"> of ROMs, each with its
// size, CRC-32 and SHA-1): the CHR ROMs of 8 KiB it names, so that a bank a
// menu left alone can be told as the CHR of a known game whose PRG differs.
#ifndef KESTRIX_SPLIT_CHIP_LIST_H_
#define KESTRIX_SPLIT_CHIP_LIST_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kestrix {

struct ChipEntry {
  std::uint32_t crc = 0;
  std::string sha1;  // 40 lower-case hex digits
  std::string game;  // the software's description, else its name
  auto operator<=>(const ChipEntry&) const = default;
};

class ChipList {
 public:
  // The CHR ROMs of 8 KiB the list text names; a text that is no XML is a
  // kBadDat failure naming path and the line.
  static Result<ChipList> Parse(std::string_view text, const std::string& path);
  // The same for the file at path, read whole.
  static Result<ChipList> Read(const std::string& path);

  // The entries with this CRC-32, sorted.
  std::span<const ChipEntry> Find(std::uint32_t crc) const;
  std::size_t Size() const { return entries_.size(); }

 private:
  std::vector<ChipEntry> entries_;
};

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_CHIP_LIST_H_

#include "dat/dat_file.h"

#include <functional>

namespace kestrix {

std::size_t DatFile::CrcAndSizeHash::operator()(const CrcAndSize& key) const {
  return std::hash<std::string>()(key.crc32) ^ (std::hash<std::int64_t>()(key.size) * 31);
}

void DatFile::Add(DatRom rom) {
  // A ROM never dumped has no real checksums to be found by.
  if (rom.status != "nodump") Index(rom, roms_.size());
  roms_.push_back(std::move(rom));
}

void DatFile::Index(const DatRom& rom, std::size_t index) {
  if (!rom.sha1.empty()) {
    by_sha1_.emplace(rom.sha1, index);
    sha1_sizes_.insert(rom.size);
  } else if (!rom.crc32.empty() && rom.size >= 0) {
    by_crc_and_size_.emplace(CrcAndSize{rom.crc32, rom.size}, index);
  }
}

const DatRom* DatFile::FindBySha1(std::string_view sha1) const {
  const auto found = by_sha1_.find(std::string(sha1));
  return found == by_sha1_.end() ? nullptr : &roms_[found->second];
}

const DatRom* DatFile::FindByCrcAndSize(std::string_view crc32, std::int64_t size) const {
  const auto found = by_crc_and_size_.find(CrcAndSize{std::string(crc32), size});
  return found == by_crc_and_size_.end() ? nullptr : &roms_[found->second];
}

bool DatFile::HasSha1OfSize(std::int64_t size) const { return sha1_sizes_.contains(size); }

}  // namespace kestrix

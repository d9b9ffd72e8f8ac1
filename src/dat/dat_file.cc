#include "dat/dat_file.h"

#include <zlib.h>

#include <algorithm>
#include <tuple>

namespace kestrix {
namespace {

std::uint64_t Prefix(std::string_view hex) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < hex.size() && i < 16; ++i) {
    const char c = hex[i];
    value = value << 4 | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return value;
}

}  // namespace

DatKey KeyOf(const DatRom& rom) {
  if (!rom.sha1.empty()) return DatKey::kSha1;
  if (!rom.sha256.empty()) return DatKey::kSha256;
  if (!rom.md5.empty()) return DatKey::kMd5;
  if (!rom.crc32.empty() && rom.size >= 0) return DatKey::kCrc32;
  return DatKey::kCount;
}

const std::string& HashOf(const DatRom& rom, DatKey key) {
  switch (key) {
    case DatKey::kSha1:
      return rom.sha1;
    case DatKey::kSha256:
      return rom.sha256;
    case DatKey::kMd5:
      return rom.md5;
    default:
      return rom.crc32;
  }
}

void DatFile::Reserve(std::size_t games) {
  games_.reserve(games);
  roms_.reserve(games);
}

void DatFile::AddGame(std::string name) { games_.push_back({std::move(name), roms_.size(), 0}); }

void DatFile::Add(DatRom rom) {
  if (games_.empty() || games_.back().name != rom.game) AddGame(rom.game);
  // A ROM never dumped has no real checksums to be found by.
  if (rom.status != "nodump") {
    IndexRom(rom, roms_.size());
    if (!IndexHeader(rom, roms_.size()) && KeyOf(rom) != DatKey::kCount) ++found_without_header_;
  }
  roms_.push_back(std::move(rom));
  ++games_.back().rom_count;
}

void DatFile::IndexRom(const DatRom& rom, std::size_t index) {
  const DatKey key = KeyOf(rom);
  if (key == DatKey::kCount) {
    if (!rom.crc32.empty()) ++passed_over_;
    return;
  }
  Index& found_by = indexes_[static_cast<std::size_t>(key)];
  sorted_ = false;
  found_by.entries.push_back({Prefix(HashOf(rom, key)), static_cast<std::uint32_t>(index)});
  if (rom.size >= 0) {
    found_by.sizes.insert(rom.size);
  } else {
    found_by.any_size = true;
  }
}

bool DatFile::IndexHeader(const DatRom& rom, std::size_t index) {
  if (rom.header.size() != 2 * kHeaderLength || rom.crc32.empty() || rom.size < kHeaderLength) {
    return false;
  }
  GivenHeader given{};
  for (std::size_t i = 0; i < given.bytes.size(); ++i) {
    given.bytes[i] =
        static_cast<unsigned char>(Prefix(std::string_view(rom.header).substr(2 * i, 2)));
  }
  given.crc32 = static_cast<std::uint32_t>(::crc32(0, given.bytes.data(), kHeaderLength));
  sorted_ = false;
  headered_.push_back(
      {rom.size, static_cast<std::uint32_t>(Prefix(rom.crc32)), static_cast<std::uint32_t>(index)});
  headers_.push_back({rom.size, given});
  return true;
}

void DatFile::Finish() {
  if (sorted_) return;
  for (Index& index : indexes_) std::sort(index.entries.begin(), index.entries.end());
  std::sort(headered_.begin(), headered_.end());
  const auto order = [](const SizedHeader& a, const SizedHeader& b) {
    return std::tie(a.size, a.header.bytes) < std::tie(b.size, b.header.bytes);
  };
  std::sort(headers_.begin(), headers_.end(), order);
  headers_.erase(std::unique(headers_.begin(), headers_.end(),
                             [](const SizedHeader& a, const SizedHeader& b) {
                               return a.size == b.size && a.header.bytes == b.header.bytes;
                             }),
                 headers_.end());
  given_headers_.clear();
  given_headers_.reserve(headers_.size());
  for (const SizedHeader& sized : headers_) given_headers_.push_back(sized.header);
  sorted_ = true;
}

std::span<const DatFile::GivenHeader> DatFile::HeadersOfSize(std::int64_t size) const {
  const auto by_size = [](const SizedHeader& entry, std::int64_t value) {
    return entry.size < value;
  };
  const auto first = std::lower_bound(headers_.begin(), headers_.end(), size, by_size);
  auto last = first;
  while (last != headers_.end() && last->size == size) ++last;
  const auto at = static_cast<std::size_t>(first - headers_.begin());
  return std::span<const GivenHeader>(given_headers_)
      .subspan(at, static_cast<std::size_t>(last - first));
}

void DatFile::FindHeadered(std::int64_t size, std::uint32_t crc32,
                           std::vector<std::size_t>& found) const {
  for (auto it =
           std::lower_bound(headered_.begin(), headered_.end(), HeaderedEntry{size, crc32, 0});
       it != headered_.end() && it->size == size && it->crc32 == crc32; ++it) {
    found.push_back(it->rom);
  }
}

void DatFile::Find(DatKey key, std::string_view hash, std::int64_t size,
                   std::vector<std::size_t>& found) const {
  if (hash.empty()) return;
  const Index& found_by = indexes_[static_cast<std::size_t>(key)];
  const std::uint64_t prefix = Prefix(hash);
  for (auto it =
           std::lower_bound(found_by.entries.begin(), found_by.entries.end(), Entry{prefix, 0});
       it != found_by.entries.end() && it->prefix == prefix; ++it) {
    const DatRom& rom = roms_[it->rom];
    if (HashOf(rom, key) != hash) continue;
    // A SHA-1 decides alone; the other checksums go with the size given.
    if (key == DatKey::kSha1 || rom.size < 0 || rom.size == size) found.push_back(it->rom);
  }
}

bool DatFile::MayHaveSize(DatKey key, std::int64_t size) const {
  const Index& found_by = indexes_[static_cast<std::size_t>(key)];
  if (found_by.entries.empty()) return false;
  return found_by.any_size || found_by.sizes.contains(size);
}

}  // namespace kestrix

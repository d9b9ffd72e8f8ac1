#include "dat/dat_file.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <tuple>
#include <utility>

namespace kestrix {
namespace {

// Four bits a digit, so 16 digits fill the 64 bits and the rest are left out: "3d564757" gives
// 0x3d564757. Digits must be lower-case hexadecimal; nothing is checked here.
std::uint64_t Prefix(std::string_view hex) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < hex.size() && i < 16; ++i) {
    const char c = hex[i];
    value = value << 4 | static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return value;
}

// Sorts values and drops repeats.
template <typename T>
void SortUnique(std::vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

OwnedDatRom OwnedDatRom::CopyOf(const DatRom& rom) {
  return {std::string(rom.game),   std::string(rom.name),   rom.size,
          std::string(rom.crc32),  std::string(rom.sha1),   std::string(rom.md5),
          std::string(rom.sha256), std::string(rom.status), std::string(rom.header)};
}

DatRom OwnedDatRom::View() const {
  return {game, name, size, crc32, sha1, md5, sha256, status, header};
}

DatKey KeyOf(const DatRom& rom) {
  if (!rom.sha1.empty()) return DatKey::kSha1;
  if (!rom.sha256.empty()) return DatKey::kSha256;
  if (!rom.md5.empty()) return DatKey::kMd5;
  // A size of 0 counts as given; only a negative one leaves the CRC-32 unusable.
  if (!rom.crc32.empty() && rom.size >= 0) return DatKey::kCrc32;
  return DatKey::kCount;
}

std::string_view HashOf(const DatRom& rom, DatKey key) {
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
  games_.Owned().reserve(games);
  roms_.Owned().reserve(games);
  // A ROM's name, checksums and status, and its game's name, in a DAT such
  // as No-Intro's, come to about 200 bytes.
  text_.Owned().reserve(games * 200);
}

namespace {

// Makes room in text for needed bytes more. Returns the storage given up
// when it had to move: the texts being added may view it, so it is kept
// until they are copied.
std::vector<char> MakeRoom(std::vector<char>& text, std::size_t needed) {
  if (needed > std::numeric_limits<std::uint32_t>::max() - text.size()) throw std::bad_alloc();
  if (text.capacity() - text.size() >= needed) return {};
  std::vector<char> grown;
  grown.reserve(std::max(2 * text.capacity(), text.size() + needed));
  grown.assign(text.begin(), text.end());
  std::swap(grown, text);
  return grown;
}

}  // namespace

TextSpan DatFile::Keep(std::string_view text) {
  std::vector<char>& pool = text_.Owned();
  const TextSpan span{static_cast<std::uint32_t>(pool.size()),
                      static_cast<std::uint32_t>(text.size())};
  pool.insert(pool.end(), text.begin(), text.end());
  return span;
}

void DatFile::AddGame(std::string_view name) {
  std::vector<GameRecord>& games = games_.Owned();
  if (games.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const std::vector<char> given_up = MakeRoom(text_.Owned(), name.size());
  games.push_back({Keep(name), static_cast<std::uint32_t>(roms_.size()), 0});
}

void DatFile::Add(const DatRom& rom) {
  const bool new_game = games_.size() == 0 || GameAt(games_.size() - 1).name != rom.game;
  std::vector<RomRecord>& roms = roms_.Owned();
  if (roms.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  // Most ROMs share their status with the one before.
  const bool same_status = !roms.empty() && Text(roms.back().status) == rom.status;
  const std::size_t needed = (new_game ? rom.game.size() : 0) + rom.name.size() + rom.crc32.size() +
                             rom.sha1.size() + rom.md5.size() + rom.sha256.size() +
                             rom.header.size() + (same_status ? 0 : rom.status.size());
  // All the room at once: rom may view this DAT's own texts, which stay
  // where they are until the ROM is added and indexed.
  const std::vector<char> given_up = MakeRoom(text_.Owned(), needed);
  if (new_game) AddGame(rom.game);
  RomRecord record;
  record.size = rom.size;
  record.game = static_cast<std::uint32_t>(games_.size() - 1);
  record.name = Keep(rom.name);
  record.crc32 = Keep(rom.crc32);
  record.sha1 = Keep(rom.sha1);
  record.md5 = Keep(rom.md5);
  record.sha256 = Keep(rom.sha256);
  record.status = same_status ? roms.back().status : Keep(rom.status);
  record.header = Keep(rom.header);
  // A ROM never dumped has no real checksums to be found by.
  if (rom.status != "nodump") {
    IndexRom(rom, roms.size());
    if (!IndexHeader(rom, roms.size()) && KeyOf(rom) != DatKey::kCount) ++found_without_header_;
  }
  roms.push_back(record);
  ++games_.Owned().back().rom_count;
}

DatRom DatFile::RomAt(std::size_t index) const {
  const RomRecord& rom = roms_.Items()[index];
  return {Text(games_.Items()[rom.game].name),
          Text(rom.name),
          rom.size,
          Text(rom.crc32),
          Text(rom.sha1),
          Text(rom.md5),
          Text(rom.sha256),
          Text(rom.status),
          Text(rom.header)};
}

DatGame DatFile::GameAt(std::size_t index) const {
  const GameRecord& game = games_.Items()[index];
  return {Text(game.name), game.first_rom, game.rom_count};
}

void DatFile::IndexRom(const DatRom& rom, std::size_t index) {
  const DatKey key = KeyOf(rom);
  if (key == DatKey::kCount) {
    if (!rom.crc32.empty()) ++passed_over_;
    return;
  }
  const auto k = static_cast<std::size_t>(key);
  sorted_ = false;
  entries_[k].Owned().push_back({Prefix(HashOf(rom, key)), static_cast<std::uint32_t>(index), 0});
  if (rom.size >= 0) {
    sizes_[k].Owned().push_back(rom.size);
  } else {
    any_size_[k] = true;
  }
}

bool DatFile::IndexHeader(const DatRom& rom, std::size_t index) {
  if (rom.header.size() != 2 * kHeaderLength || rom.crc32.empty() || rom.size < kHeaderLength) {
    return false;
  }
  GivenHeader given{};
  for (std::size_t i = 0; i < given.bytes.size(); ++i) {
    given.bytes[i] = static_cast<unsigned char>(Prefix(rom.header.substr(2 * i, 2)));
  }
  given.crc32 = static_cast<std::uint32_t>(::crc32(0, given.bytes.data(), kHeaderLength));
  sorted_ = false;
  headered_.Owned().push_back(
      {rom.size, static_cast<std::uint32_t>(Prefix(rom.crc32)), static_cast<std::uint32_t>(index)});
  headers_.Owned().push_back(given);
  header_sizes_.Owned().push_back(rom.size);
  return true;
}

void DatFile::Finish() {
  if (sorted_) return;
  for (FlatArray<IndexEntry>& entries : entries_)
    std::sort(entries.Owned().begin(), entries.Owned().end());
  for (FlatArray<std::int64_t>& sizes : sizes_) SortUnique(sizes.Owned());
  std::sort(headered_.Owned().begin(), headered_.Owned().end());
  // The headers by size and bytes, each once.
  std::vector<GivenHeader>& headers = headers_.Owned();
  std::vector<std::int64_t>& sizes = header_sizes_.Owned();
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) order.emplace_back(sizes[i], i);
  const auto by_size_and_bytes = [&](const auto& a, const auto& b) {
    return std::tie(a.first, headers[a.second].bytes) < std::tie(b.first, headers[b.second].bytes);
  };
  const auto same = [&](const auto& a, const auto& b) {
    return a.first == b.first && headers[a.second].bytes == headers[b.second].bytes;
  };
  std::sort(order.begin(), order.end(), by_size_and_bytes);
  order.erase(std::unique(order.begin(), order.end(), same), order.end());
  std::vector<GivenHeader> sorted_headers;
  std::vector<std::int64_t> sorted_sizes;
  sorted_headers.reserve(order.size());
  sorted_sizes.reserve(order.size());
  for (const auto& [size, i] : order) {
    sorted_headers.push_back(headers[i]);
    sorted_sizes.push_back(size);
  }
  headers = std::move(sorted_headers);
  sizes = std::move(sorted_sizes);
  sorted_ = true;
}

std::span<const GivenHeader> DatFile::HeadersOfSize(std::int64_t size) const {
  const std::span<const std::int64_t> sizes = header_sizes_.Items();
  const auto [first, last] = std::equal_range(sizes.begin(), sizes.end(), size);
  return headers_.Items().subspan(static_cast<std::size_t>(first - sizes.begin()),
                                  static_cast<std::size_t>(last - first));
}

void DatFile::FindHeadered(std::int64_t size, std::uint32_t crc32,
                           std::vector<std::size_t>& found) const {
  const std::span<const HeaderedEntry> headered = headered_.Items();
  for (auto it = std::lower_bound(headered.begin(), headered.end(), HeaderedEntry{size, crc32, 0});
       it != headered.end() && it->size == size && it->crc32 == crc32; ++it) {
    found.push_back(it->rom);
  }
}

void DatFile::Find(DatKey key, std::string_view hash, std::int64_t size,
                   std::vector<std::size_t>& found) const {
  if (hash.empty()) return;
  const std::span<const IndexEntry> entries = entries_[static_cast<std::size_t>(key)].Items();
  const std::span<const RomRecord> roms = roms_.Items();
  const std::uint64_t prefix = Prefix(hash);
  for (auto it = std::lower_bound(entries.begin(), entries.end(), IndexEntry{prefix, 0, 0});
       it != entries.end() && it->prefix == prefix; ++it) {
    const RomRecord& rom = roms[it->rom];
    const TextSpan text = key == DatKey::kSha1     ? rom.sha1
                          : key == DatKey::kSha256 ? rom.sha256
                          : key == DatKey::kMd5    ? rom.md5
                                                   : rom.crc32;
    if (Text(text) != hash) continue;
    // A SHA-1 decides alone; the other checksums go with the size given.
    if (key == DatKey::kSha1 || rom.size < 0 || rom.size == size) found.push_back(it->rom);
  }
}

bool DatFile::MayHaveSize(DatKey key, std::int64_t size) const {
  const auto k = static_cast<std::size_t>(key);
  if (entries_[k].size() == 0) return false;
  const std::span<const std::int64_t> sizes = sizes_[k].Items();
  return any_size_[k] || std::binary_search(sizes.begin(), sizes.end(), size);
}

}  // namespace kestrix

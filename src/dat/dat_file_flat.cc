// A DAT's arrays handed out as they lie, and taken back from bytes outside
// the program once every offset, count and order in them is checked: what a
// lookup then reads lies within the arrays, whatever the bytes said.
#include <algorithm>
#include <functional>
#include <tuple>

#include "dat/dat_file.h"

namespace kestrix {
namespace {

bool Within(TextSpan span, std::size_t text_size) {
  return std::uint64_t{span.offset} + span.length <= text_size;
}

bool RomsHold(const FlatDat& flat) {
  const std::size_t text = flat.text.size();
  for (const GameRecord& game : flat.games) {
    if (!Within(game.name, text)) return false;
  }
  // The games' runs follow one another and cover every ROM.
  std::uint64_t next = 0;
  for (std::size_t g = 0; g < flat.games.size(); ++g) {
    const GameRecord& game = flat.games[g];
    if (game.first_rom != next || next + game.rom_count > flat.roms.size()) return false;
    for (std::size_t r = game.first_rom; r < game.first_rom + game.rom_count; ++r) {
      const RomRecord& rom = flat.roms[r];
      if (rom.game != g || rom.unused != 0 || rom.size < -1) return false;
      for (const TextSpan span :
           {rom.name, rom.crc32, rom.sha1, rom.md5, rom.sha256, rom.status, rom.header}) {
        if (!Within(span, text)) return false;
      }
    }
    next += game.rom_count;
  }
  return next == flat.roms.size();
}

bool IndexesHold(const FlatDat& flat) {
  const std::size_t roms = flat.roms.size();
  for (std::size_t k = 0; k < kDatKeyCount; ++k) {
    const std::span<const IndexEntry> entries = flat.entries[k];
    for (const IndexEntry& entry : entries) {
      if (entry.rom >= roms || entry.unused != 0) return false;
    }
    if (!std::is_sorted(entries.begin(), entries.end())) return false;
    const std::span<const std::int64_t> sizes = flat.sizes[k];
    if (std::adjacent_find(sizes.begin(), sizes.end(), std::greater_equal<>()) != sizes.end()) {
      return false;
    }
  }
  for (const HeaderedEntry& entry : flat.headered) {
    if (entry.rom >= roms) return false;
  }
  if (!std::is_sorted(flat.headered.begin(), flat.headered.end())) return false;
  // The headers by size and bytes, each once.
  if (flat.headers.size() != flat.header_sizes.size()) return false;
  for (std::size_t i = 1; i < flat.headers.size(); ++i) {
    if (std::tie(flat.header_sizes[i - 1], flat.headers[i - 1].bytes) >=
        std::tie(flat.header_sizes[i], flat.headers[i].bytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace

FlatDat DatFile::Flat() const {
  FlatDat flat;
  flat.text = text_.Items();
  flat.roms = roms_.Items();
  flat.games = games_.Items();
  for (std::size_t k = 0; k < kDatKeyCount; ++k) {
    flat.entries[k] = entries_[k].Items();
    flat.sizes[k] = sizes_[k].Items();
  }
  flat.any_size = any_size_;
  flat.headered = headered_.Items();
  flat.headers = headers_.Items();
  flat.header_sizes = header_sizes_.Items();
  flat.passed_over = passed_over_;
  flat.found_without_header = found_without_header_;
  return flat;
}

std::optional<DatFile> DatFile::FromFlat(std::string name, const FlatDat& flat,
                                         std::shared_ptr<const void> owner) {
  if (!RomsHold(flat) || !IndexesHold(flat)) return std::nullopt;
  DatFile dat(std::move(name));
  dat.text_.Borrow(flat.text);
  dat.roms_.Borrow(flat.roms);
  dat.games_.Borrow(flat.games);
  for (std::size_t k = 0; k < kDatKeyCount; ++k) {
    dat.entries_[k].Borrow(flat.entries[k]);
    dat.sizes_[k].Borrow(flat.sizes[k]);
  }
  dat.any_size_ = flat.any_size;
  dat.headered_.Borrow(flat.headered);
  dat.headers_.Borrow(flat.headers);
  dat.header_sizes_.Borrow(flat.header_sizes);
  dat.passed_over_ = static_cast<std::size_t>(flat.passed_over);
  dat.found_without_header_ = static_cast<std::size_t>(flat.found_without_header);
  dat.owner_ = std::move(owner);
  return dat;
}

}  // namespace kestrix

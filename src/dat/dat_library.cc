#include "dat/dat_library.h"

#include "dat/dat_loader.h"
#include "ines/ines_header.h"

namespace kestrix {
namespace {

const DatRom* FindRom(const DatFile& dat, const std::optional<std::string>& sha1,
                      const std::string& crc32, std::int64_t size) {
  if (sha1) {
    if (const DatRom* rom = dat.FindBySha1(*sha1)) return rom;
  }
  return dat.FindByCrcAndSize(crc32, size);
}

DatMatch MatchOf(const DatFile& dat, const DatRom& rom, bool headered) {
  return {rom.game, rom.name, rom.status, headered, dat.Name()};
}

}  // namespace

void DatLibrary::Load(const std::string& path) { Add(LoadDat(path)); }

void DatLibrary::Add(DatFile dat) { dats_.push_back(std::move(dat)); }

HashSelection DatLibrary::HashesNeeded(std::int64_t rom_length) const {
  HashSelection needed;
  for (const DatFile& dat : dats_) {
    if (dat.HasSha1OfSize(rom_length)) needed.sha1_headered = true;
  }
  return needed;
}

std::optional<DatMatch> DatLibrary::Identify(const RomHashes& hashes) const {
  const std::int64_t headerless_size = hashes.length - kHeaderLength;
  for (const DatFile& dat : dats_) {
    if (headerless_size > 0) {
      if (const DatRom* rom = FindRom(dat, hashes.sha1, hashes.crc32, headerless_size)) {
        return MatchOf(dat, *rom, false);
      }
    }
    if (const DatRom* rom =
            FindRom(dat, hashes.sha1_headered, hashes.crc32_headered, hashes.length)) {
      return MatchOf(dat, *rom, true);
    }
  }
  return std::nullopt;
}

}  // namespace kestrix

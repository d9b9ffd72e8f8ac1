#include "dat/dat_cache_format.h"

#include <cstdint>
#include <utility>

#include "common/byte_coding.h"

namespace kestrix {
namespace {

// The fewest bytes a game and a ROM take, which bound the counts a payload
// of some length can hold before anything is made for them.
constexpr std::size_t kLeastGameBytes = 4 + 4;
constexpr std::size_t kLeastRomBytes = 4 + 8 + 6 * 4;

void PutRom(ByteWriter& writer, const DatRom& rom) {
  writer.PutText(rom.name);
  writer.Put64(static_cast<std::uint64_t>(rom.size));
  writer.PutText(rom.crc32);
  writer.PutText(rom.sha1);
  writer.PutText(rom.md5);
  writer.PutText(rom.sha256);
  writer.PutText(rom.status);
  writer.PutText(rom.header);
}

DatRom GetRom(ByteReader& reader, const std::string& game) {
  DatRom rom;
  rom.game = game;
  rom.name = reader.GetText();
  rom.size = static_cast<std::int64_t>(reader.Get64());
  rom.crc32 = reader.GetText();
  rom.sha1 = reader.GetText();
  rom.md5 = reader.GetText();
  rom.sha256 = reader.GetText();
  rom.status = reader.GetText();
  rom.header = reader.GetText();
  return rom;
}

std::optional<DatFile> GetDat(ByteReader& reader) {
  DatFile dat(reader.GetText());
  const std::uint32_t game_count = reader.Get32();
  const std::uint32_t rom_count = reader.Get32();
  if (!reader.Ok() || game_count > reader.Left() / kLeastGameBytes ||
      rom_count > reader.Left() / kLeastRomBytes) {
    return std::nullopt;
  }
  // The games' names and ROM counts come first, their ROMs after.
  std::vector<DatGame> games(game_count);
  std::uint64_t roms_listed = 0;
  for (DatGame& game : games) {
    game.name = reader.GetText();
    game.rom_count = reader.Get32();
    roms_listed += game.rom_count;
  }
  if (!reader.Ok() || roms_listed != rom_count) return std::nullopt;
  dat.Reserve(game_count);
  for (DatGame& game : games) {
    dat.AddGame(std::move(game.name));
    const std::string& name = dat.Games().back().name;
    for (std::size_t i = 0; i < game.rom_count; ++i) dat.Add(GetRom(reader, name));
    if (!reader.Ok()) return std::nullopt;
  }
  dat.Finish();
  return dat;
}

}  // namespace

std::optional<std::vector<unsigned char>> EncodeCachedDats(const std::vector<DatFile>& dats) {
  for (const DatFile& dat : dats) {
    for (const DatGame& game : dat.Games()) {
      for (std::size_t i = 0; i < game.rom_count; ++i) {
        if (dat.Roms()[game.first_rom + i].game != game.name) return std::nullopt;
      }
    }
  }
  // Made to its size at once: a payload grown as it is written would hold
  // up to twice that while it grows.
  std::size_t size = 4;
  for (const DatFile& dat : dats) {
    size += 4 + dat.Name().size() + 8;
    for (const DatGame& game : dat.Games()) size += 4 + game.name.size() + 4;
    for (const DatRom& rom : dat.Roms()) {
      size += kLeastRomBytes + rom.name.size() + rom.crc32.size() + rom.sha1.size() +
              rom.md5.size() + rom.sha256.size() + rom.status.size() + rom.header.size();
    }
  }
  ByteWriter writer;
  writer.Bytes().reserve(size);
  writer.Put32(static_cast<std::uint32_t>(dats.size()));
  for (const DatFile& dat : dats) {
    writer.PutText(dat.Name());
    writer.Put32(static_cast<std::uint32_t>(dat.Games().size()));
    writer.Put32(static_cast<std::uint32_t>(dat.Roms().size()));
    for (const DatGame& game : dat.Games()) {
      writer.PutText(game.name);
      writer.Put32(static_cast<std::uint32_t>(game.rom_count));
    }
    for (const DatRom& rom : dat.Roms()) PutRom(writer, rom);
  }
  return std::move(writer.Bytes());
}

std::optional<std::vector<DatFile>> DecodeCachedDats(std::span<const unsigned char> payload) {
  ByteReader reader(payload);
  const std::uint32_t count = reader.Get32();
  // A DAT takes at least its name's length and two counts.
  if (!reader.Ok() || count > reader.Left() / 12) return std::nullopt;
  std::vector<DatFile> dats;
  dats.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::optional<DatFile> dat = GetDat(reader);
    if (!dat) return std::nullopt;
    dats.push_back(std::move(*dat));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return dats;
}

}  // namespace kestrix

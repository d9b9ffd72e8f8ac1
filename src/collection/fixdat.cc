#include "collection/fixdat.h"

#include <vector>

#include "collection/collection_audit.h"
#include "dat/logiqx_writer.h"

namespace kestrix {

Result<std::string> WriteFixdat(const CollectionAudit& audit, const std::string& version,
                                const std::string& author, std::optional<std::size_t> dat_index) {
  std::string name;
  const std::vector<DatFile>& dats = audit.Dats().Dats();
  for (std::size_t d = 0; d < dats.size(); ++d) {
    if (dat_index && d != *dat_index) continue;
    if (!name.empty()) name += ", ";
    name += dats[d].Name();
  }
  name += " (fixdat)";

  std::vector<LogiqxGame> games;
  audit.ForEachGame([&](const AuditedGame& audited) {
    if (audited.status != GameStatus::kPartial && audited.status != GameStatus::kMissing) return;
    if (dat_index && audited.dat_index != *dat_index) return;
    LogiqxGame game{std::string(audited.game.name), {}};
    for (const AuditedRom& rom : audited.roms) {
      if (!rom.required || rom.source != nullptr) continue;
      const DatRom entry = rom.rom;
      game.roms.push_back({.name = std::string(entry.name),
                           .size = entry.size,
                           .crc32 = std::string(entry.crc32),
                           .md5 = std::string(entry.md5),
                           .sha1 = std::string(entry.sha1),
                           .sha256 = std::string(entry.sha256),
                           .status = std::string(entry.status)});
    }
    games.push_back(std::move(game));
  });
  return WriteLogiqxDat({.name = name, .description = name, .version = version, .author = author},
                        games);
}

}  // namespace kestrix

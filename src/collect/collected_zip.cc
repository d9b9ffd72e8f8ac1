#include "collect/collected_zip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "archive/archive_reader.h"
#include "common/file_record.h"
#include "extract/output_names.h"
#include "torrentzip/torrent_zip.h"

namespace kestrix {

DatGame GameOfRom(const DatFile& dat, std::size_t rom_index) {
  const DatItems<DatGame> games = dat.Games();
  const auto after = std::ranges::upper_bound(games, rom_index, std::less<>(),
                                              [](const DatGame& game) { return game.first_rom; });
  return *(after - 1);
}

std::size_t RequiredRoms(const DatFile& dat, const DatGame& game) {
  std::size_t required = 0;
  for (std::size_t i = 0; i < game.rom_count; ++i) {
    if (dat.Roms()[game.first_rom + i].status != "nodump") ++required;
  }
  return required;
}

std::string GameZipName(const DatGame& game) { return SafeUtf8FileName(game.name) + ".zip"; }

Result<std::vector<unsigned char>> GameZip(const std::vector<ZipPiece>& pieces) {
  std::vector<ZipMember> members;
  members.reserve(pieces.size());
  for (const ZipPiece& piece : pieces) {
    members.push_back({piece.name, std::span<const std::uint8_t>(piece.file->bytes)});
  }
  return BuildTorrentZip(members);
}

std::vector<WrittenMismatch> CheckWrittenZip(FileRecord& zip, const std::vector<ZipPiece>& pieces) {
  const auto member_mismatch = [](const std::string& name, const char* file, const char* entry) {
    return std::vector<WrittenMismatch>{{"member " + name, file, entry}};
  };
  Result<std::unique_ptr<ArchiveReader>> reader = ArchiveReader::Open(zip, ArchiveFormats::kZip);
  if (!reader.ok() || *reader == nullptr) return member_mismatch("", "no zip", "a zip");
  std::vector<bool> seen(pieces.size(), false);
  FileRecord member;
  for (;;) {
    Result<std::optional<ArchiveMember>> next = (*reader)->Next();
    if (!next.ok()) return member_mismatch("", "a damaged zip", "a zip");
    if (!next->has_value()) break;
    const std::string& name = (*next)->name;
    const auto piece = std::find_if(pieces.begin(), pieces.end(),
                                    [&](const ZipPiece& p) { return p.name == name; });
    const auto index = static_cast<std::size_t>(piece - pieces.begin());
    if (piece == pieces.end() || seen[index]) return member_mismatch(name, "present", "absent");
    seen[index] = true;
    const std::int64_t limit = static_cast<std::int64_t>(piece->file->bytes.size());
    if (!(*reader)->OpenMember(member, limit).ok()) {
      return member_mismatch(name, "unreadable", "readable");
    }
    ScopedClose closer(member);
    const CollectedFile& file = *piece->file;
    std::vector<WrittenMismatch> mismatches =
        CheckWrittenFile(member, file.expected.View(), file.headered_check, file.header_length);
    if (!mismatches.empty()) return mismatches;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!seen[i]) return member_mismatch(pieces[i].name, "absent", "present");
  }
  return {};
}

}  // namespace kestrix

#include "collection/pack_dat.h"

#include "common/file_record.h"
#include "common/game_list.h"
#include "extract/output_names.h"
#include "ident/describe_pack.h"
#include "ident/image_description.h"

namespace kestrix {
namespace {

std::string Hex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    // High half first, so the byte 0x1A becomes "1a".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

LogiqxGame GameOf(const std::string& file_name, const ImageDescription& description) {
  // The full rule ends every name in ".nes", in some case.
  const std::string game = file_name.substr(0, file_name.size() - 4);
  // The size leaves the header out: a length of 40976 with a 16-byte header gives 40960.
  const RomHashes& hashes = description.hashes;
  return {game,
          {{.name = game + ".nes",
            .size = hashes.length - hashes.header_length,
            .crc32 = hashes.crc32,
            .md5 = hashes.md5.value_or(""),
            .sha1 = hashes.sha1,
            .header = Hex(description.header)}}};
}

}  // namespace

Result<PackDatRows> PackDatGames(FileRecord& pack_file, OutputNames& names, ScanHost& host,
                                 std::vector<LogiqxGame>& games) {
  GameList list;
  const Result<DescribedPack> described =
      DescribeBoundPack(pack_file, list, host, {.extra_hashes = {.md5 = true}},
                        [&](int index, const GameRow& row, const ImageDescription* description) {
                          if (description == nullptr) return;
                          games.push_back(GameOf(names.For(row, index + 1), *description));
                        });
  if (!described.ok()) return described.failure();
  if (!described->rows.ok()) return described->rows.failure();
  if (!described->rows->completion.ok())
    return PackDatRows{.completion = described->rows->completion};
  return PackDatRows{.completion = described->listing};
}

}  // namespace kestrix

/*
 * Cuts an image's CHR ROM out of a pack and turns its two bit planes into one byte per pixel.
 * ReadTileSheet reads the header, takes the place and size of the CHR data from the facts drawn
 * from it, clips that range, and hands the bytes to DecodeTiles. DecodeTiles touches no file, so
 * it works on any span of tile bytes.
 */
#include "tiles/chr_tiles.h"

#include <algorithm>
#include <array>

#include "common/file_record.h"
#include "image_facts/image_facts.h"
#include "ines/ines_header.h"

namespace kestrix {

TileSheet DecodeTiles(std::span<const unsigned char> chr, int tiles_per_row) {
  TileSheet sheet;
  const std::size_t tiles = chr.size() / kTileBytes;
  if (tiles == 0 || tiles_per_row <= 0) return sheet;
  // Fewer tiles than a row holds narrow the sheet: 3 tiles give 3 columns, 24 pixels wide.
  const std::size_t columns = std::min<std::size_t>(tiles, static_cast<std::size_t>(tiles_per_row));
  // Rounds up, so a part-filled last row counts: 20 tiles in 16 columns give (20 + 15) / 16 = 2
  // rows.
  const std::size_t rows = (tiles + columns - 1) / columns;
  sheet.width = static_cast<int>(columns) * kTileSide;
  sheet.height = static_cast<int>(rows) * kTileSide;
  sheet.pixels.assign(
      static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height), 0);
  for (std::size_t tile = 0; tile < tiles; ++tile) {
    const unsigned char* bytes = chr.data() + tile * kTileBytes;
    const std::size_t left = (tile % columns) * kTileSide;
    const std::size_t top = (tile / columns) * kTileSide;
    for (int row = 0; row < kTileSide; ++row) {
      const unsigned low = bytes[row];
      const unsigned high = bytes[row + kTileSide];
      std::uint8_t* line =
          sheet.pixels.data() + (top + static_cast<std::size_t>(row)) * sheet.width + left;
      for (int column = 0; column < kTileSide; ++column) {
        const int bit = 7 - column;
        // The low plane adds 1 and the high plane 2: with low 0x80 and high 0xC0 the row starts 3,
        // 2, 0.
        line[column] = static_cast<std::uint8_t>(((low >> bit) & 1) | (((high >> bit) & 1) << 1));
      }
    }
  }
  return sheet;
}

TileSheet ReadTileSheet(FileRecord& pack, std::int64_t image_offset,
                        std::optional<std::int64_t> next_image_offset, int max_tiles) {
  const std::int64_t entry = pack.Position();
  std::array<unsigned char, kHeaderLength> header{};
  pack.Seek(image_offset);
  pack.ReadFull(header.data(), kHeaderLength);
  const ImageFacts facts = ReadImageFacts(header, pack.Size() - image_offset);

  std::int64_t end = pack.Size();
  // A next offset at or before this image is ignored, since it would leave a negative length.
  if (next_image_offset && *next_image_offset > image_offset)
    end = std::min(end, *next_image_offset);
  // ChrRomOffset saturates for absurd NES 2.0 sizes, so compare before adding.
  const std::int64_t chr_from = ChrRomOffset(facts);
  const std::int64_t available = chr_from < end - image_offset ? end - image_offset - chr_from : 0;
  // A missing CHR size counts as 0, and so does a negative max_tiles. The default 512 tiles allow
  // 8192 bytes.
  const std::int64_t wanted = std::min<std::int64_t>(
      static_cast<std::int64_t>(std::min<std::uint64_t>(facts.chr_rom.value_or(0), INT64_MAX)),
      static_cast<std::int64_t>(std::max(max_tiles, 0)) * kTileBytes);
  std::vector<unsigned char> chr(static_cast<std::size_t>(std::min(wanted, available)));
  if (!chr.empty()) {
    pack.Seek(image_offset + chr_from);
    pack.ReadFull(chr.data(), static_cast<std::int64_t>(chr.size()));
  }
  pack.Seek(entry);
  return DecodeTiles(chr);
}

}  // namespace kestrix

// The graphics of a cartridge's CHR ROM as a picture: 8 by 8 pixel tiles of
// two bits per pixel, laid out in rows of tiles.
#ifndef KESTRIX_TILES_CHR_TILES_H_
#define KESTRIX_TILES_CHR_TILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrix {

class FileRecord;

// A tile is 16 bytes: eight rows of the low bit plane, then eight of the high
// one; the leftmost pixel of a row is the row byte's bit 7.
inline constexpr int kTileSide = 8;
inline constexpr int kTileBytes = 16;
// The customary width of a CHR viewer: one 4 KiB pattern table is 16 by 16.
inline constexpr int kTilesPerRow = 16;

// Pixel values 0 to 3, row by row; width and height in pixels.
struct TileSheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The grey level of a pixel value: 0 black to 3 white.
constexpr std::uint8_t GreyLevel(std::uint8_t value) {
  return static_cast<std::uint8_t>(value * 85);
}

// Lays out the whole tiles of chr (a rest of fewer than 16 bytes is left
// out) in rows of tiles_per_row tiles; the last row is filled with value 0.
// No whole tile gives an empty sheet.
TileSheet DecodeTiles(std::span<const unsigned char> chr, int tiles_per_row = kTilesPerRow);

// The tiles of the CHR ROM of the image whose first header byte is at
// image_offset in pack, which is open: at most max_tiles, as far as the CHR
// ROM goes before next_image_offset (when after image_offset) and the end of
// the pack. An image without CHR ROM gives an empty sheet. A header cut short
// raises "Read beyond end of file"; the position is restored on success.
TileSheet ReadTileSheet(FileRecord& pack, std::int64_t image_offset,
                        std::optional<std::int64_t> next_image_offset, int max_tiles = 512);

}  // namespace kestrix

#endif  // KESTRIX_TILES_CHR_TILES_H_

/*
 * Turns the values of a tile sheet into a QImage, one page at a time. TilePicture checks the page
 * against TilePageCount, then looks up a colour for each screen pixel, so enlarging is done by
 * repeating sheet pixels, without smoothing.
 */
#include "app/tile_picture.h"

#include <algorithm>

#include "tiles/chr_tiles.h"

namespace kestrix::app {
namespace {

constexpr int kPageLines = kTilesPerPage / kTilesPerRow * kTileSide;

// As the 2C02 shows them in the palette widely used by emulators.
constexpr QRgb kNesColours[4] = {qRgb(0x00, 0x00, 0x00), qRgb(0xB5, 0x31, 0x20),
                                 qRgb(0xEA, 0x9E, 0x22), qRgb(0xFF, 0xFE, 0xFF)};

QRgb Colour(std::uint8_t value, TilePalette palette) {
  if (palette == TilePalette::kNes) return kNesColours[value & 3];
  const int grey = GreyLevel(value);
  return qRgb(grey, grey, grey);
}

}  // namespace

int TilePageCount(const TileSheet& sheet) {
  if (sheet.width <= 0 || sheet.height <= 0) return 0;
  // Rounds up: with pages of 256 lines, a sheet of 257 lines takes two.
  return (sheet.height + kPageLines - 1) / kPageLines;
}

QImage TilePicture(const TileSheet& sheet, int scale, TilePalette palette, int page) {
  if (scale <= 0 || page < 0 || page >= TilePageCount(sheet)) return QImage();
  const int first_line = page * kPageLines;
  const int lines = std::min(kPageLines, sheet.height - first_line);
  QImage picture(sheet.width * scale, lines * scale, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      // With a scale of 2, screen columns 6 and 7 both show sheet column 3.
      line[x] = Colour(sheet.At(x / scale, first_line + y / scale), palette);
    }
  }
  return picture;
}

}  // namespace kestrix::app

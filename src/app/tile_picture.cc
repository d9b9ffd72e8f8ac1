#include "app/tile_picture.h"

#include "tiles/chr_tiles.h"

namespace kestrix::app {

QImage TilePicture(const TileSheet& sheet, int scale) {
  if (sheet.width <= 0 || sheet.height <= 0 || scale <= 0) return QImage();
  QImage picture(sheet.width * scale, sheet.height * scale, QImage::Format_Grayscale8);
  for (int y = 0; y < picture.height(); ++y) {
    uchar* line = picture.scanLine(y);
    for (int x = 0; x < picture.width(); ++x) {
      line[x] = GreyLevel(sheet.At(x / scale, y / scale));
    }
  }
  return picture;
}

}  // namespace kestrix::app

// The tiles of a CHR ROM as a picture to show: grey levels, each pixel made
// a square of scale by scale screen pixels so that 8 by 8 tiles can be made
// out.
#ifndef KESTRIX_APP_TILE_PICTURE_H_
#define KESTRIX_APP_TILE_PICTURE_H_

#include <QImage>

namespace kestrix {
struct TileSheet;
}

namespace kestrix::app {

inline constexpr int kTilePictureScale = 2;

// A null image for an empty sheet.
QImage TilePicture(const TileSheet& sheet, int scale = kTilePictureScale);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_TILE_PICTURE_H_

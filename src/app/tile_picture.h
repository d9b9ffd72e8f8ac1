// The tiles of a CHR ROM as a picture to show, a page at a time: each pixel
// a square of scale by scale screen pixels, in grey levels or in four
// colours of the NES, so that 8 by 8 tiles can be made out.
#ifndef KESTRIX_APP_TILE_PICTURE_H_
#define KESTRIX_APP_TILE_PICTURE_H_

#include <QImage>

namespace kestrix {
struct TileSheet;
}

namespace kestrix::app {

inline constexpr int kTilePictureScale = 2;
// A page is one 8 KiB bank of CHR ROM: 512 tiles, 32 rows of 16.
inline constexpr int kTilesPerPage = 512;

enum class TilePalette {
  kGrey,  // 0 black to 3 white
  kNes,   // black, red, orange and white: the NES colours $0F, $16, $27, $30
};

// The pages a sheet of 16 tiles a row fills; 0 for an empty sheet.
int TilePageCount(const TileSheet& sheet);

// Page page of the sheet (its last may be shorter); a null image for an
// empty sheet or a page beyond it.
QImage TilePicture(const TileSheet& sheet, int scale = kTilePictureScale,
                   TilePalette palette = TilePalette::kGrey, int page = 0);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_TILE_PICTURE_H_

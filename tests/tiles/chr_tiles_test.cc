#include "tiles/chr_tiles.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/file_record.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/open_bytes.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::OpenBytes;
using testing::TempDir;

// One tile whose pixel values are written out as eight rows of eight digits.
Bytes TileOf(const char* rows[8]) {
  Bytes tile(kTileBytes, 0);
  for (int y = 0; y < kTileSide; ++y) {
    for (int x = 0; x < kTileSide; ++x) {
      const int value = rows[y][x] - '0';
      tile[static_cast<std::size_t>(y)] |= static_cast<unsigned char>((value & 1) << (7 - x));
      tile[static_cast<std::size_t>(y + 8)] |= static_cast<unsigned char>((value >> 1) << (7 - x));
    }
  }
  return tile;
}

const char* kArrow[8] = {"30000000", "33000000", "32300000", "32130000",
                         "32113000", "32223300", "33300000", "00000001"};

TEST(DecodeTilesTest, BitPlanesGiveTheFourValues) {
  // Bit 7 of the low plane is the leftmost pixel; the high plane adds 2.
  const Bytes tile = {0x80, 0x01, 0xFF, 0, 0, 0, 0, 0, 0x80, 0x80, 0x0F, 0, 0, 0, 0, 0};
  const TileSheet sheet = DecodeTiles(tile);
  ASSERT_EQ(sheet.width, 8);
  ASSERT_EQ(sheet.height, 8);
  EXPECT_EQ(sheet.At(0, 0), 3);
  EXPECT_EQ(sheet.At(1, 0), 0);
  EXPECT_EQ(sheet.At(0, 1), 2);
  EXPECT_EQ(sheet.At(7, 1), 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(sheet.At(x, 2), 1) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(sheet.At(x, 2), 3) << x;
  EXPECT_EQ(sheet.At(3, 3), 0);
}

TEST(DecodeTilesTest, TilesFillRowsAndTheLastRowIsPadded) {
  Bytes chr;
  const Bytes arrow = TileOf(kArrow);
  for (int i = 0; i < 3; ++i) chr.insert(chr.end(), arrow.begin(), arrow.end());
  chr.push_back(0xFF);  // a rest short of a whole tile is left out

  const TileSheet sheet = DecodeTiles(chr, 2);
  ASSERT_EQ(sheet.width, 16);
  ASSERT_EQ(sheet.height, 16);
  for (int tile = 0; tile < 3; ++tile) {
    const int left = (tile % 2) * 8;
    const int top = (tile / 2) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(sheet.At(left + x, top + y), kArrow[y][x] - '0') << tile << " " << x << "," << y;
  }
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(sheet.At(x, y), 0);

  EXPECT_EQ(DecodeTiles(Bytes(15, 0xFF)).pixels.size(), 0u);
  EXPECT_EQ(GreyLevel(0), 0);
  EXPECT_EQ(GreyLevel(3), 255);
}

// A pack with a few bytes ahead of one image of one PRG unit and one CHR unit
// whose CHR data is arrows, followed by the next image's signature.
Bytes PackWithArrows(std::size_t chr_bytes_present) {
  Bytes pack(100, 0x20);
  Bytes image = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  image.resize(16 + 16384, 0x11);
  const Bytes arrow = TileOf(kArrow);
  for (int i = 0; i < 8192 / kTileBytes; ++i) image.insert(image.end(), arrow.begin(), arrow.end());
  image.resize(16 + 16384 + chr_bytes_present);
  pack.insert(pack.end(), image.begin(), image.end());
  return pack;
}

TEST(ReadTileSheetTest, ReadsTheChrRomBoundedByTilesAndPack) {
  TempDir dir;
  FileRecord pack;
  OpenBytes(pack, dir, PackWithArrows(8192));
  pack.Seek(7);

  const TileSheet sheet = ReadTileSheet(pack, 100, std::nullopt, 20);
  EXPECT_EQ(pack.Position(), 7);
  ASSERT_EQ(sheet.width, 16 * 8);
  ASSERT_EQ(sheet.height, 2 * 8);
  EXPECT_EQ(sheet.At(0, 0), 3);
  EXPECT_EQ(sheet.At(7, 7), 1);
  EXPECT_EQ(sheet.At(8 * 3 + 3, 8 + 3), 3);  // the twentieth tile is the last
  EXPECT_EQ(sheet.At(8 * 4, 8), 0);

  // The next image or the end of the pack cuts the CHR ROM short.
  EXPECT_EQ(ReadTileSheet(pack, 100, 100 + 16 + 16384 + 3 * 16, 512).pixels.size(), 3u * 64);
  FileRecord cut;
  OpenBytes(cut, dir, PackWithArrows(40), "cut.bin");
  EXPECT_EQ(ReadTileSheet(cut, 100, std::nullopt).pixels.size(), 2u * 64);
}

TEST(ReadTileSheetTest, NoChrRomAndCutHeader) {
  TempDir dir;
  FileRecord pack;
  Bytes bytes = {'N', 'E', 'S', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bytes.resize(16 + 16384 + 128, 0x55);
  OpenBytes(pack, dir, bytes);
  EXPECT_TRUE(ReadTileSheet(pack, 0, std::nullopt).pixels.empty());

  EXPECT_EQ(testing::IoErrorCodeOf([&] {
              ReadTileSheet(pack, static_cast<std::int64_t>(bytes.size()) - 8, std::nullopt);
            }),
            100)
      << "a header cut short was read";
}

}  // namespace
}  // namespace kestrix

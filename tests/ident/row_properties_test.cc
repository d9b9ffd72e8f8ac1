#include "ident/row_properties.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "ident/describe_rows.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;
using testing::TempDir;

// Three named rows and a fourth name without an image: an image with 8 KiB
// of CHR ROM whose header claims a second PRG unit (so it runs into the next
// image), an image without CHR ROM, and a whole one.
class RowPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pack_.Name("CLAIMS TOO MUCH").Name("NO CHR").Name("WHOLE").Name("NO IMAGE").EndRecord();
    pack_.Image({.prg_count = 1, .chr_count = 1, .data_seed = 3});
    pack_.Image({.prg_count = 2, .chr_count = 0, .data_seed = 5});
    pack_.Image({.prg_count = 1, .chr_count = 1, .random_data = true});
    // Raises the PRG count from 1 to 2 after the image is laid out, so the header claims 16384
    // bytes more than are there.
    pack_.Patch(pack_.ImageOffsets()[0] + 4, "\x02");
    path_ = dir_.File("pack.bin");
    pack_.WriteTo(path_);
    const char* const names[] = {"CLAIMS TOO MUCH", "NO CHR", "WHOLE", "NO IMAGE"};
    // Row numbers start at 1, while the indexes passed to SetImage and Read start at 0.
    for (int i = 0; i < 4; ++i) list_.Add({.name = names[i], .number = i + 1});
    // Stops at three, so the row at index 3 keeps its name but has no image.
    for (int i = 0; i < 3; ++i) {
      list_.SetImage(i, static_cast<std::int32_t>(pack_.ImageOffsets()[i]), "");
    }
  }

  // The properties of a row whose pack opens.
  RowProperties Read(int index, int max_tiles = 512) {
    Result<RowProperties> read = ReadRowProperties(pack_file_, path_, list_, index, {}, max_tiles);
    EXPECT_TRUE(read.ok()) << index;
    return read.ok() ? std::move(*read) : RowProperties();
  }

  TempDir dir_;
  PackBuilder pack_;
  std::string path_;
  GameList list_;
  FileRecord pack_file_;
};

// The pixel values of a tile row worked out from its two bit planes.
std::vector<int> TileRowPixels(const Bytes& data, std::size_t tile_at, int row) {
  // A tile takes 16 bytes: eight rows of the low bit plane, then eight of the high one.
  const unsigned char low = data[tile_at + static_cast<std::size_t>(row)];
  const unsigned char high = data[tile_at + 8 + static_cast<std::size_t>(row)];
  std::vector<int> pixels;
  // Bit 7 is the leftmost pixel. With low 0x80 and high 0xC0 the row starts 3, 2 and goes on with
  // zeros.
  for (int bit = 7; bit >= 0; --bit)
    pixels.push_back(((low >> bit) & 1) | ((high >> bit) & 1) << 1);
  return pixels;
}

TEST_F(RowPropertiesTest, DescribesEachRowAsTheWholeListIsDescribed) {
  std::vector<std::optional<ImageDescription>> listed(4);
  const Result<DescribedRows> described = DescribeRows(
      pack_file_, path_, list_, {}, [&](int index, const ImageDescription* description) {
        if (description != nullptr) listed[static_cast<std::size_t>(index)] = *description;
      });
  ASSERT_TRUE(described.ok() && described->completion.ok());
  for (int index = 0; index < 3; ++index) {
    const RowProperties properties = Read(index);
    EXPECT_TRUE(properties.completion.ok()) << index;
    ASSERT_TRUE(properties.description) << index;
    const ImageDescription& expected = *listed[static_cast<std::size_t>(index)];
    EXPECT_EQ(properties.description->length, expected.length) << index;
    EXPECT_EQ(properties.description->hashes.length, expected.hashes.length) << index;
    EXPECT_EQ(properties.description->hashes.sha1, expected.hashes.sha1) << index;
    EXPECT_EQ(properties.description->warnings, expected.warnings) << index;
    EXPECT_FALSE(pack_file_.IsOpen()) << index;
  }
  EXPECT_EQ(Read(0).description->warnings, std::vector<std::string>{"cut-by-next-image"});
}

TEST_F(RowPropertiesTest, TilesOfTheChrRom) {
  const RowProperties whole = Read(2);
  // 8 KiB is 512 tiles: 16 tiles a row, 32 rows.
  EXPECT_EQ(whole.tiles.width, 128);
  EXPECT_EQ(whole.tiles.height, 256);
  const Bytes& data = pack_.Data();
  // Skips the 16 header bytes and the single PRG unit; this image has no trainer.
  const std::size_t chr_at = pack_.ImageOffsets()[2] + 16 + 16384;
  struct Place {
    int tile;
    int row;
  };
  // The places cover the first tile, the last line of a tile, the second row of tiles and the far
  // end. Tile 17, row 3 lands at x 8, y 11; tile 511, row 5 at x 120, y 253.
  for (const Place place : {Place{0, 0}, Place{1, 7}, Place{17, 3}, Place{511, 5}}) {
    const std::vector<int> expected =
        TileRowPixels(data, chr_at + static_cast<std::size_t>(place.tile) * 16, place.row);
    const int left = place.tile % 16 * 8;
    const int top = place.tile / 16 * 8 + place.row;
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(whole.tiles.At(left + x, top), expected[static_cast<std::size_t>(x)])
          << "tile " << place.tile << " row " << place.row << " pixel " << x;
    }
  }
  EXPECT_EQ(Read(2, 20).tiles.height, 16);  // two rows of tiles, the second filled up
  EXPECT_TRUE(Read(1).tiles.pixels.empty());
  // The claimed second PRG unit puts the CHR ROM past the next image.
  EXPECT_TRUE(Read(0).tiles.pixels.empty());
}

TEST_F(RowPropertiesTest, RowWithoutAnImageOpensNothing) {
  const Result<RowProperties> properties =
      ReadRowProperties(pack_file_, dir_.File("missing.bin"), list_, 3, {});
  ASSERT_TRUE(properties.ok());
  EXPECT_TRUE(properties->completion.ok());
  EXPECT_FALSE(properties->description);
  EXPECT_FALSE(pack_file_.IsOpen());
}

TEST_F(RowPropertiesTest, PackThatCannotBeOpened) {
  const Result<RowProperties> properties =
      ReadRowProperties(pack_file_, dir_.File("missing.bin"), list_, 2, {});
  ASSERT_FALSE(properties.ok());
  EXPECT_EQ(IoCode(properties.failure()), kFileNotFound);
}

TEST_F(RowPropertiesTest, HeaderCutShortFailsWithThePackClosed) {
  list_.SetImage(3, static_cast<std::int32_t>(pack_.Size() - 8), "");
  const RowProperties properties = Read(3);
  EXPECT_EQ(testing::CodeOf(properties.completion), kReadBeyondEndOfFile)
      << "a header cut short was read";
  EXPECT_FALSE(properties.description);
  EXPECT_FALSE(pack_file_.IsOpen());
}

}  // namespace
}  // namespace kestrix

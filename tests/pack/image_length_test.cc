/*
 * Checks that an image's length is worked out from its header alone, read at the file's current
 * position, and that the position is put back afterwards. A header too short to hold both counts
 * must raise a read error instead of giving a length.
 */
#include "pack/image_length.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/file_record.h"
#include "pack/pack_layout.h"
#include "support/io_error.h"
#include "support/open_bytes.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::TempDir;

TEST(ImageLengthTest, ComputesFromTheCountsAndRestoresThePosition) {
  // The lengths are 144 bytes plus 16,384 for each PRG count and 8,192 for each CHR count: 2 and 1
  // give 144 + 32,768 + 8,192 = 41,104. Bit 0x04 of flags6 adds 512, giving 41,616.
  struct Case {
    unsigned char prg, chr, flags6;
    bool signature;
    std::int64_t length;
  } cases[] = {
      {2, 1, 0, true, 41'104},        {0, 0, 0, true, 144},
      {255, 255, 0, true, 6'267'024}, {2, 1, 0x04, true, 41'616},  // the trainer counts
      {16, 16, 0, true, 393'360},     {1, 0, 0, false, 16'528},    // no signature needed
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The header stands at 40 in a file much shorter than the image.
    Bytes bytes(40, 0xAA);
    const Bytes header = {static_cast<unsigned char>(c.signature ? 'N' : 'X'),
                          'E',
                          'S',
                          0x1A,
                          c.prg,
                          c.chr,
                          c.flags6,
                          0};
    bytes.insert(bytes.end(), header.begin(), header.end());
    FileRecord file;
    testing::OpenBytes(file, dir, bytes);
    // ImageLength takes the header from wherever the file stands, so the 0xAA filler must be
    // skipped first.
    file.Seek(40);
    EXPECT_EQ(ImageLength(file), c.length) << int(c.prg) << "/" << int(c.chr);
    EXPECT_EQ(file.Position(), 40);
  }
  EXPECT_EQ(ImageLengthFor(255, 255), 6'267'024);
}

TEST(ImageLengthTest, HeaderCutBeforeByteFiveIsReadBeyondEndOfFile) {
  TempDir dir;
  // Even five bytes are too few, since the CHR count is the sixth.
  for (std::size_t kept : {0u, 3u, 4u, 5u}) {
    Bytes bytes = {'N', 'E', 'S', 0x1A, 2, 1};
    bytes.resize(kept);
    FileRecord file;
    testing::OpenBytes(file, dir, bytes);
    EXPECT_EQ(testing::IoErrorCodeOf([&] { ImageLength(file); }), kReadBeyondEndOfFile)
        << kept << " bytes";
  }
}

}  // namespace
}  // namespace kestrix

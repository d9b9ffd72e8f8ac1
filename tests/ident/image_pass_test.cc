// The one pass over an image's bytes in a pack: it reads no further than it
// needs, starting with the bytes up to the next listed image, and goes on in
// blocks wherever the checksums or the extractor's search need more; a pack
// that comes up short on the way is an error, wherever the cut falls.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "digest/rom_digest.h"
#include "ident/image_description.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;

constexpr std::size_t kNextImage = 100 * 1024;  // from the first image's offset
constexpr std::size_t kLateSignature = 300000;  // in the extractor's second block

// A name table, then an image that declares 512 KiB of PRG, cut by a second
// image 100 KiB in, with a signature past the first 256 KiB.
struct CutPack {
  Bytes bytes;
  std::size_t first = 0;
};

CutPack MakeCutPack() {
  PackBuilder pack;
  pack.Name("LONG").Name("NEXT").EndRecord();
  pack.Image({.prg_count = 32, .chr_count = 0, .data_seed = 5, .random_data = true});
  const std::size_t first = pack.ImageOffsets()[0];
  pack.Patch(first + kNextImage, std::string("NES\x1a\x01\x00", 6));
  pack.Patch(first + kLateSignature, "NES\x1a");
  return {pack.Data(), first};
}

TEST(ImagePassTest, ReadsOnPastTheNextImageWhereTheCopysSearchGoes) {
  const CutPack pack = MakeCutPack();
  FileRecord file;
  file.Bind("pack.bin");
  file.ServeFromMemory(pack.bytes);
  ASSERT_FALSE(file.OpenForReading());
  const auto first = static_cast<std::int64_t>(pack.first);
  const ImageDescription d =
      DescribeImage(file, first, first + static_cast<std::int64_t>(kNextImage));
  // The checksums end at the next image; the copy at the late signature,
  // which only a read beyond the next image finds.
  EXPECT_EQ(d.hashes.length, static_cast<std::int64_t>(kNextImage));
  const RomHashes expected =
      HashRom(std::span<const unsigned char>(pack.bytes).subspan(pack.first, kNextImage));
  EXPECT_EQ(d.hashes.sha1, expected.sha1);
  EXPECT_EQ(d.hashes.crc32_headered, expected.crc32_headered);
  EXPECT_EQ(d.length, static_cast<std::int64_t>(kLateSignature));
  EXPECT_EQ(d.warnings, (std::vector<std::string>{"cut-by-next-image"}));
  EXPECT_EQ(file.Position(), 0);
}

// The pack is cut after it was opened, as by another program: inside the
// first read (up to the next image) and inside the block after it, before
// the late signature; and without a next image, in the first block and in
// the last, which the checksums need.
TEST(ImagePassTest, APackCutWhileReadIsAnErrorWhereverTheCutFalls) {
  const CutPack pack = MakeCutPack();
  const struct {
    const char* name;
    std::size_t cut;  // bytes kept after the first image's offset
    bool next_given;
  } cases[] = {
      {"in the bytes before the next image", 50 * 1024, true},
      {"in the block after the next image", 200 * 1024, true},
      {"in the first block, no next image", 50 * 1024, false},
      {"in the last block, no next image", 480 * 1024, false},
  };
  for (const auto& c : cases) {
    FileRecord file;
    file.Bind("pack.bin");
    file.ServeFromMemory(pack.bytes);
    ASSERT_FALSE(file.OpenForReading());
    const std::span<const unsigned char> cut =
        std::span<const unsigned char>(pack.bytes).first(pack.first + c.cut);
    file.ServeFromMemory(cut);
    const auto first = static_cast<std::int64_t>(pack.first);
    const std::optional<std::int64_t> next =
        c.next_given ? std::optional(first + static_cast<std::int64_t>(kNextImage)) : std::nullopt;
    EXPECT_EQ(testing::IoErrorCodeOf([&] { DescribeImage(file, first, next); }),
              kReadBeyondEndOfFile)
        << c.name;
  }
}

}  // namespace
}  // namespace kestrix

// Packs cut while an image is copied out of them, as by another program:
// after the copy's first block is read, the pack is cut to every length in
// steps, and to every length close to where a block or an image starts or
// ends. Each copy must end, with the error and the bytes the rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "extract/image_extractor.h"
#include "hostile/pack_model.h"
#include "hostile/shrinking_pack_file.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::int64_t kBlock = kExtractBlockLength;
constexpr std::int64_t kStep = kBlock - 4;  // from one block's start to the next
constexpr std::int64_t kSweepStep = 8191;
constexpr std::int64_t kNear = 6;  // cuts this close to an edge are all tried

// An image of three copy blocks, then the pack's last image of two blocks,
// which ends inside the second block that its copy asks for.
PackBuilder ShrinkPack() {
  PackBuilder pack;
  pack.Name("LONG").Name("LAST").EndRecord().Gap(9);
  pack.Image({.prg_count = 40, .chr_count = 0, .data_seed = 21, .random_data = true});
  pack.Image({.prg_count = 20, .chr_count = 8, .data_seed = 22, .random_data = true});
  return pack;
}

// Puts the whole pack back over a cut one. The file is written over rather
// than emptied first, since emptying a file makes some file systems flush it
// to disk on closing.
void RestorePack(const std::string& path, const Bytes& pack) {
  std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  if (!out) throw std::runtime_error("cannot restore " + path);
}

// Every cut from nothing to the whole pack in steps, and every cut near an
// image's start or end or near where one of its copy blocks starts or ends.
std::set<std::int64_t> Cuts(const PackBuilder& pack) {
  const auto size = static_cast<std::int64_t>(pack.Size());
  std::set<std::int64_t> cuts;
  for (std::int64_t cut = 0; cut <= size; cut += kSweepStep) cuts.insert(cut);
  std::set<std::int64_t> edges = {size};
  for (const std::size_t offset : pack.ImageOffsets()) {
    const auto start = static_cast<std::int64_t>(offset);
    for (std::int64_t block = start; block < size; block += kStep) {
      edges.insert(block);
      edges.insert(block + kBlock);
    }
  }
  for (const std::int64_t edge : edges) {
    for (std::int64_t cut = edge - kNear; cut <= edge + kNear; ++cut) {
      if (cut >= 0 && cut <= size) cuts.insert(cut);
    }
  }
  return cuts;
}

TEST(ShrinkSweepTest, EveryCopyEndsWithTheErrorAndBytesTheRulesGive) {
  TempDir dir;
  const PackBuilder pack = ShrinkPack();
  const std::string pack_path = dir.File("CARTSET.BIN");
  const std::string output_path = dir.File("GAME.NES");
  ASSERT_EQ(pack.ImageOffsets().size(), 2u);
  WriteFile(pack_path, pack.Data());

  int errors = 0;
  for (const std::int64_t cut : Cuts(pack)) {
    for (const std::size_t offset : pack.ImageOffsets()) {
      const std::string name =
          "image at " + std::to_string(offset) + ", cut at " + std::to_string(cut);
      const testing::ModelCopy want =
          testing::ModelExtract(pack.Data(), static_cast<std::int64_t>(offset), cut);
      RestorePack(pack_path, pack.Data());
      testing::ShrinkingPackFile pack_file(cut);
      int code = 0;
      try {
        code = testing::CodeOf(
            ExtractImage(pack_file, pack_path, output_path, static_cast<std::int32_t>(offset)));
      } catch (const std::runtime_error& error) {
        FAIL() << name << ": " << error.what();
      }

      ASSERT_EQ(code, want.error) << name;
      ASSERT_TRUE(pack_file.Cut()) << name;
      ASSERT_FALSE(pack_file.IsOpen()) << name;
      const Bytes output = ReadWholeFile(output_path);
      ASSERT_TRUE(static_cast<std::int64_t>(output.size()) == want.length &&
                  std::equal(output.begin(), output.end(), pack.Data().begin() + offset))
          << name << ": " << output.size() << " bytes written, the rules give " << want.length;
      if (code != 0) ++errors;
    }
  }
  // The sweep must reach both ways out: cut-short copies and whole ones.
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace kestrix

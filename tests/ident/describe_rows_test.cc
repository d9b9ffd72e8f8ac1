#include "ident/describe_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::PackBuilder;
using testing::TempDir;

struct Visit {
  int index;
  std::optional<ImageDescription> description;
};

std::vector<Visit> DescribeAll(FileRecord& pack_file, const std::string& path, const GameList& list,
                               std::optional<Result<DescribedRows>>* outcome = nullptr) {
  std::vector<Visit> visits;
  Result<DescribedRows> got =
      DescribeRows(pack_file, path, list, {}, [&](int index, const ImageDescription* description) {
        visits.push_back({index, description ? std::optional(*description) : std::nullopt});
      });
  if (outcome != nullptr) outcome->emplace(std::move(got));
  return visits;
}

// Two images whose headers promise more than the pack holds: the first is cut
// by the second, the second by the end of the pack; a third row has no image.
TEST(DescribeRowsTest, EachRowInOrderEachImageCutWhereTheNextListedOneStarts) {
  PackBuilder pack;
  pack.Name("FIRST").Name("SECOND").Name("NO IMAGE").EndRecord().Gap(40);
  pack.Image({.prg_count = 1, .chr_count = 1});
  pack.Image({.prg_count = 2, .chr_count = 0});
  // The first image's header now claims a second PRG unit, which runs into
  // the second image.
  pack.Patch(pack.ImageOffsets()[0] + 4, "\x02");
  const std::size_t cut_at = pack.Size() - 200;  // into the CHR-less ROM, past its title block
  const testing::Bytes bytes(pack.Data().begin(), pack.Data().begin() + cut_at);
  TempDir dir;
  const std::string path = dir.File("pack.bin");
  testing::WriteFile(path, bytes);

  GameList list;
  list.Add({.name = "FIRST", .number = 1});
  list.Add({.name = "SECOND", .number = 2});
  list.Add({.name = "NO IMAGE", .number = 3});
  list.SetImage(0, static_cast<std::int32_t>(pack.ImageOffsets()[0]), "A");
  list.SetImage(1, static_cast<std::int32_t>(pack.ImageOffsets()[1]), "B");

  FileRecord pack_file;
  std::optional<Result<DescribedRows>> outcome;
  const std::vector<Visit> visits = DescribeAll(pack_file, path, list, &outcome);

  ASSERT_TRUE(outcome->ok());
  EXPECT_TRUE((*outcome)->completion.ok());
  EXPECT_FALSE(pack_file.IsOpen());
  ASSERT_EQ(visits.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(visits[static_cast<std::size_t>(i)].index, i);

  const std::int64_t gap =
      static_cast<std::int64_t>(pack.ImageOffsets()[1] - pack.ImageOffsets()[0]);
  ASSERT_TRUE(visits[0].description);
  EXPECT_EQ(visits[0].description->facts.prg_rom, 2u * 16384);
  EXPECT_EQ(visits[0].description->hashes.length, gap);
  EXPECT_EQ(visits[0].description->warnings, std::vector<std::string>{"cut-by-next-image"});

  ASSERT_TRUE(visits[1].description);
  EXPECT_EQ(visits[1].description->hashes.length,
            static_cast<std::int64_t>(cut_at - pack.ImageOffsets()[1]));
  EXPECT_EQ(visits[1].description->warnings, std::vector<std::string>{"cut-by-end-of-pack"});

  EXPECT_FALSE(visits[2].description);
}

TEST(DescribeRowsTest, APackThatCannotBeOpenedVisitsNothing) {
  TempDir dir;
  GameList list;
  list.Add({.name = "GAME", .number = 1});
  FileRecord pack_file;
  std::optional<Result<DescribedRows>> outcome;
  EXPECT_TRUE(DescribeAll(pack_file, dir.File("missing.bin"), list, &outcome).empty());
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(IoCode(outcome->failure()), 2);
}

// A row whose offset points at a header cut short ends the walk with the
// error, after the rows before it were visited, and closes the pack.
TEST(DescribeRowsTest, AnErrorEndsTheWalkWithThePackClosed) {
  PackBuilder pack;
  pack.Name("GAME").EndRecord().Image({.prg_count = 1, .chr_count = 0});
  TempDir dir;
  const std::string path = dir.File("pack.bin");
  pack.WriteTo(path);
  GameList list;
  list.Add({.name = "GAME", .number = 1});
  list.Add({.name = "BROKEN", .number = 2});
  list.SetImage(0, static_cast<std::int32_t>(pack.ImageOffsets()[0]), "");
  list.SetImage(1, static_cast<std::int32_t>(pack.Size() - 5), "");

  FileRecord pack_file;
  std::optional<Result<DescribedRows>> outcome;
  DescribeAll(pack_file, path, list, &outcome);
  ASSERT_TRUE(outcome->ok());
  const Status& completion = (*outcome)->completion;
  EXPECT_EQ(testing::CodeOf(completion), 100) << "a header cut short was described";
  ASSERT_FALSE(completion.ok());
  EXPECT_EQ(completion.failure().path, path);
  EXPECT_FALSE(pack_file.IsOpen());
}

}  // namespace
}  // namespace kestrix

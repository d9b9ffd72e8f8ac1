#include "pack/list_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "pack/catalogue_scan.h"
#include "pack_builder/pack_builder.h"
#include "support/huge_file.h"
#include "support/io_error.h"
#include "support/recording_scan_host.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::IoErrorCodeOf;
using testing::IoErrorMessageOf;
using testing::PackBuilder;
using testing::TempDir;

class ListPackTest : public ::testing::Test {
 protected:
  // This row lets a test tell a list that was left alone from one that was cleared and filled
  // again.
  ListPackTest() { list_.Add({.name = "FROM BEFORE", .number = 1}); }

  TempDir dir_;
  FileRecord pack_file_;
  GameList list_;
  testing::RecordingScanHost host_;
};

TEST_F(ListPackTest, ListsAPackAndGivesItsFirstImage) {
  PackBuilder pack;
  pack.Name("one").Name("two").EndRecord().Gap(10).Image({.title_block = "FIRST"}).Gap(2048);
  pack.WriteTo(dir_.File("pack.bin"));

  const Result<PackListing> outcome = ListPack(pack_file_, dir_.File("pack.bin"), list_, host_);

  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->completion.ok());
  EXPECT_EQ(outcome->first_image_offset, static_cast<std::int32_t>(pack.ImageOffsets()[0]));
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_[0].name, "ONE");
  EXPECT_EQ(list_[0].title, "FIRST");
  EXPECT_EQ(list_[1].offset, kNoOffset);
  EXPECT_EQ(host_.events,
            (std::vector<std::string>{"lock", "searched", "messages", "unlock", "finished"}));
  EXPECT_FALSE(pack_file_.IsOpen());
}

// Nothing is touched: the rows and the host stay as they were.
TEST_F(ListPackTest, AFileThatCannotBeOpenedIsAnOutcome) {
  std::filesystem::create_directory(dir_.File("folder"));
  const struct {
    std::string path;
    int io_code;
  } cases[] = {
      {dir_.File("missing.bin"), kFileNotFound},
      {dir_.File("folder"), kFileAccessDenied},
      {dir_.File("missing/pack.bin"), kFileNotFound},
  };
  for (const auto& c : cases) {
    const Result<PackListing> outcome = ListPack(pack_file_, c.path, list_, host_);
    ASSERT_FALSE(outcome.ok()) << c.path;
    EXPECT_EQ(IoCode(outcome.failure()), c.io_code) << c.path;
    ASSERT_EQ(list_.Count(), 1) << c.path;
    EXPECT_EQ(list_[0].name, "FROM BEFORE") << c.path;
    EXPECT_TRUE(host_.events.empty()) << c.path;
    EXPECT_FALSE(pack_file_.IsOpen()) << c.path;
  }
}

TEST_F(ListPackTest, AFileOf2GiBIsRefusedBeforeTheListIsTouched) {
  const std::string path = dir_.File("huge.bin");
  testing::WriteFileOf2GiB(path, {0xFF});
  const Result<PackListing> outcome = ListPack(pack_file_, path, list_, host_);
  ASSERT_TRUE(outcome.ok());
  ASSERT_FALSE(outcome->completion.ok());
  EXPECT_EQ(Describe(outcome->completion.failure()), path + ": File too large");
  EXPECT_EQ(list_.Count(), 1);
  EXPECT_TRUE(host_.events.empty());
  EXPECT_FALSE(pack_file_.IsOpen());
}

TEST_F(ListPackTest, AnErrorKeepsTheRowsMadeBeforeIt) {
  PackBuilder pack;
  pack.Name("one").Name("two").Raw("cut");
  pack.WriteTo(dir_.File("cut.bin"));
  const Result<PackListing> outcome = ListPack(pack_file_, dir_.File("cut.bin"), list_, host_);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(testing::CodeOf(outcome->completion), kReadBeyondEndOfFile);
  ASSERT_FALSE(outcome->completion.ok());
  EXPECT_EQ(outcome->completion.failure().path, dir_.File("cut.bin"));
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_EQ(list_[1].name, "TWO");
  EXPECT_EQ(host_.events, (std::vector<std::string>{"lock", "unlock", "finished"}));
  EXPECT_FALSE(pack_file_.IsOpen());
}

}  // namespace
}  // namespace kestrix

#include "inputs/archive_games.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_record.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::TempDir;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ArchiveGamesTest : public ::testing::Test {
 protected:
  ArchiveGamesTest() {
    testing::PackBuilder pack;
    pack.Name("ONE").EndRecord().Image({.title_block = "ONE"});
    testing::WriteZip(zip_, {{"a.nes", Text(alpha_)},
                             {"notes.txt", "plain text"},
                             {"sub/pack.bin", Text(pack.Data())},
                             {"b.nes", Text(beta_)}});
  }

  const Bytes alpha_ = testing::MakeImage({.title_block = "ALPHA", .data_seed = 2});
  const Bytes beta_ = testing::MakeImage({.title_block = "BETA", .data_seed = 3});
  TempDir dir_;
  std::string zip_ = dir_.File("roms.zip");
};

TEST_F(ArchiveGamesTest, ASurveyNamesThePacksAndImagesInArchiveOrder) {
  const Result<ArchiveGames> games = SurveyArchive(zip_);
  ASSERT_TRUE(games.ok()) << Describe(games.failure());
  EXPECT_TRUE(games->is_archive);
  EXPECT_EQ(games->images, (std::vector<std::string>{zip_ + "/a.nes", zip_ + "/b.nes"}));
  EXPECT_EQ(games->packs, std::vector<std::string>{zip_ + "/sub/pack.bin"});
  EXPECT_EQ(games->passed_over, 1);

  // Neither a plain file, a folder nor a missing file is an archive.
  testing::WriteFile(dir_.File("plain.nes"), alpha_);
  for (const std::string& path :
       {dir_.File("plain.nes"), dir_.path().string(), dir_.File("missing")}) {
    const Result<ArchiveGames> none = SurveyArchive(path);
    ASSERT_TRUE(none.ok()) << path;
    EXPECT_FALSE(none->is_archive) << path;
  }
}

TEST_F(ArchiveGamesTest, AMemberIsHeldOrToldAsNoLongerThere) {
  FileRecord record;
  ASSERT_TRUE(HoldArchiveMember(zip_, zip_ + "/b.nes", record).ok());
  EXPECT_EQ(record.Path(), zip_ + "/b.nes");
  ASSERT_FALSE(record.OpenForReading());
  Bytes held(beta_.size() + 1);
  EXPECT_EQ(record.Read(held.data(), static_cast<std::int64_t>(held.size())),
            static_cast<std::int64_t>(beta_.size()));
  held.resize(beta_.size());
  EXPECT_EQ(held, beta_);

  const Status missing = HoldArchiveMember(zip_, zip_ + "/gone.nes", record);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().kind, FailureKind::kFileNotFound);
  EXPECT_EQ(missing.failure().path, zip_ + "/gone.nes");
}

TEST_F(ArchiveGamesTest, VisitsTheMembersAskedForInTurn) {
  std::vector<std::string> seen;
  const Status all = VisitArchiveMembers(
      zip_, {zip_ + "/a.nes", zip_ + "/b.nes"}, [&](std::size_t index, FileRecord& member) {
        seen.push_back(std::to_string(index) + " " + member.Path());
        return Status();
      });
  EXPECT_TRUE(all.ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"0 " + zip_ + "/a.nes", "1 " + zip_ + "/b.nes"}));

  // The archive changed since it was surveyed: the first member missing is
  // the failure, after the members before it.
  seen.clear();
  const Status changed =
      VisitArchiveMembers(zip_, {zip_ + "/a.nes", zip_ + "/c.nes", zip_ + "/b.nes"},
                          [&](std::size_t index, FileRecord& member) {
                            seen.push_back(std::to_string(index) + " " + member.Path());
                            return Status();
                          });
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.failure().kind, FailureKind::kFileNotFound);
  EXPECT_EQ(changed.failure().path, zip_ + "/c.nes");
  EXPECT_EQ(seen, std::vector<std::string>{"0 " + zip_ + "/a.nes"});
}

}  // namespace
}  // namespace kestrix

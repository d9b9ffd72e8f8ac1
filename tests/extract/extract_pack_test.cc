// The extract command's one call: the pack listed, the rows asked for
// extracted, and the listing's failure told once, before the first row that
// is told.
#include "extract/extract_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/game_list.h"
#include "inputs/input_files.h"
#include "pack/catalogue_scan.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::PackBuilder;
using testing::TempDir;

// What the call told, in order: the listing's end and each row to tell.
class EventLog : public PackExtractObserver {
 public:
  ScanHost& Progress() override { return host_; }
  void ListingEnded(const Failure& failure) override {
    events.push_back("listing: " + Reason(failure));
  }
  void RowDone(const RowOutcome& outcome, const GameRow& row) override {
    if (RowToTell(outcome)) {
      events.push_back("row " + std::string(row.name) + ": " +
                       std::to_string(static_cast<int>(outcome.result)));
    }
  }
  std::vector<std::string> events;

 private:
  ScanHost host_;
};

class ExtractPackTest : public ::testing::Test {
 protected:
  // Two names, one image and a second signature whose counts the pack cuts
  // off: the listing ends with "Read beyond end of file" after the first
  // row, and the second row never gets an image.
  ExtractPackTest() {
    PackBuilder pack;
    pack.Name("KEPT").Name("LOST").EndRecord().Image(
        {.prg_count = 0, .chr_count = 0, .title_block = "KEPT"});
    const std::size_t second_block = pack.ImageOffsets()[0] + 2048;
    pack.Gap(second_block + 2048 - 5 - pack.Size()).Raw("NES\x1A\x01");
    pack.WriteTo(pack_path_);
  }

  Result<PackExtraction> Extract(PackExtractRequest request) {
    request.pack_path = pack_path_;
    request.folder = folder_;
    request.inputs = &inputs_;
    return ExtractPack(request, list_, log_);
  }

  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  InputFiles inputs_;
  GameList list_;
  EventLog log_;
};

TEST_F(ExtractPackTest, TheListingsFailureIsToldOnceBeforeTheFirstRowTold) {
  const Result<PackExtraction> extracted = Extract({.all = true});

  ASSERT_TRUE(extracted.ok());
  EXPECT_EQ(log_.events,
            (std::vector<std::string>{
                "listing: Read beyond end of file",
                "row LOST: " + std::to_string(static_cast<int>(RowResult::kNoImage))}));
  ASSERT_FALSE(extracted->listing.ok());
  EXPECT_EQ(extracted->listing.failure().path, pack_path_);
  ASSERT_TRUE(extracted->walk.ok());
  EXPECT_EQ(extracted->walk->written, 1);
  EXPECT_TRUE(fs::exists(folder_ + "/KEPT"));
  // The pack is one of the files no output may replace.
  EXPECT_TRUE(inputs_.RefuseOutput(pack_path_).has_value());
}

TEST_F(ExtractPackTest, ARowNumberBeyondTheListExtractsNothing) {
  const Result<PackExtraction> extracted = Extract({.rows = {1, 3}});

  ASSERT_TRUE(extracted.ok());
  EXPECT_EQ(extracted->row_not_listed, 1u);
  EXPECT_EQ(log_.events, std::vector<std::string>{"listing: Read beyond end of file"});
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(ExtractPackTest, APackThatCannotBeOpenedIsTheFailureAndTellsNothing) {
  fs::remove(pack_path_);

  const Result<PackExtraction> extracted = Extract({.all = true});

  ASSERT_FALSE(extracted.ok());
  EXPECT_EQ(Describe(extracted.failure()), pack_path_ + ": File not found");
  EXPECT_TRUE(log_.events.empty());
  EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
}  // namespace kestrix

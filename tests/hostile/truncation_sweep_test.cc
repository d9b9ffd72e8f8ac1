// Packs cut short, as by a broken download: one small pack (a name table, a
// gap and three images) cut at every length from nothing to whole. Each cut
// is listed, every row the listing gave an offset is extracted, and so is
// every image that it did not list, as an earlier listing of the whole pack
// would ask (the file was cut after it was listed). The rows, the errors and
// every byte written must be what the rules give, and the pack must stay as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "extract/extract_rows.h"
#include "hostile/pack_model.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/recording_scan_host.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;

// Images without PRG or CHR data, 144 bytes each, keep the sweep short. Each
// is followed by 2048 bytes that belong to no image, so that the scan, which
// goes on 2048 bytes after an image's first byte, finds the next one 144
// bytes into a block.
constexpr std::int64_t kImageLength = 144;  // 16 of header and 128 of title block
constexpr std::size_t kAfterImage = 2048;

// The last 16 bytes before the second image: with no PRG data its internal
// title area starts there.
const std::string kSecondTitle = "\xFF\xFF\xFFSECOND GAME\0\0"s;

// Names at 0, 32 and 64, the end record at 96, a gap from 128 holding a
// signature that is one byte wrong, and the images at 168, 2360 and 4552.
PackBuilder SweepPack() {
  PackBuilder pack;
  pack.Name("alpha").Name("  bravo  ").Name("charlie", '\0').EndRecord();
  pack.Raw("NES\x1B"s).Gap(36);
  pack.Image({.prg_count = 0, .chr_count = 0, .title_block = "FIRST GAME"});
  pack.Gap(kAfterImage - kSecondTitle.size(), '.').Raw(kSecondTitle);
  pack.Image({.prg_count = 0, .chr_count = 0, .title_block = ""s});
  pack.Gap(kAfterImage, '.');
  pack.Image({.prg_count = 0, .chr_count = 0, .title_block = "THIRD"});
  pack.Gap(kAfterImage, '.');
  return pack;
}

constexpr std::int64_t kImageOffsets[] = {168, 2360, 4552};
constexpr std::int64_t kWholePack = 6744;
const std::string kNames[] = {"ALPHA", "BRAVO", "CHARLIE"};

struct Listing {
  GameList list;
  int error = 0;
  std::int32_t first_image_offset = -1;
};

Listing List(const std::string& path) {
  Listing listing;
  FileRecord pack_file;
  testing::RecordingScanHost host;
  const Result<PackListing> outcome = ListPack(pack_file, path, listing.list, host);
  if (!outcome.ok()) throw std::runtime_error("cannot open " + path);
  if (outcome->completion.ok()) {
    EXPECT_EQ(outcome->first_image_offset, host.first_image);
  } else {
    EXPECT_EQ(Describe(outcome->completion.failure()), path + ": Read beyond end of file");
    listing.error = IoCode(outcome->completion.failure());
  }
  listing.first_image_offset = host.first_image.value_or(-1);
  EXPECT_FALSE(pack_file.IsOpen());
  return listing;
}

class TruncationSweepTest : public ::testing::Test {
 protected:
  TruncationSweepTest()
      : pack_(SweepPack()), path_(dir_.File("CARTSET.BIN")), out_(dir_.File("out")) {
    pack_.WriteTo(path_);
    std::filesystem::create_directory(out_);
  }

  // The pack file cut to its first cut bytes. Shrinking is a truncation;
  // anything longer is written afresh, since growing a file pads it with
  // zeros.
  void CutTo(std::int64_t cut) {
    if (cut > cut_) pack_.WriteTo(path_);
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(cut));
    cut_ = cut;
  }

  // The listing of the cut file must be the one the rules give.
  void CheckListing(const Listing& listing) const {
    const testing::ModelScan want = testing::ModelScanPack(
        testing::ByteView(pack_.Data().data(), static_cast<std::size_t>(cut_)));
    ASSERT_EQ(listing.error, want.error) << "cut " << cut_;
    ASSERT_EQ(listing.list.Count(), static_cast<int>(want.rows.size())) << "cut " << cut_;
    for (int i = 0; i < listing.list.Count(); ++i) {
      const GameRow row = listing.list[i];
      const testing::ModelRow& want_row = want.rows[static_cast<std::size_t>(i)];
      ASSERT_EQ(row.name, want_row.name) << "cut " << cut_ << " row " << i;
      ASSERT_EQ(NoCell(row), want_row.no) << "cut " << cut_ << " row " << i;
      ASSERT_EQ(OffsetCell(row), want_row.offset) << "cut " << cut_ << " row " << i;
      ASSERT_EQ(row.title.has_value(), want_row.title.has_value())
          << "cut " << cut_ << " row " << i;
      if (want_row.title) {
        ASSERT_EQ(row.title, *want_row.title) << "cut " << cut_ << " row " << i;
      }
    }
    if (want.first_image_offset) {
      ASSERT_EQ(listing.first_image_offset, *want.first_image_offset) << "cut " << cut_;
    }
  }

  // Extracts the selected rows from the cut file into the emptied out
  // folder. Returns the code of the I/O error that ended the walk, or 0.
  int Extract(const GameList& list, const std::vector<bool>& selected) {
    for (const auto& entry : std::filesystem::directory_iterator(out_)) {
      std::filesystem::remove(entry.path());
    }
    FileRecord pack_file;
    const ExtractReport report = *ExtractRows({.list = list,
                                               .selected = selected,
                                               .pack_path = path_,
                                               .folder = out_,
                                               .policy = RowPolicy::kWindow},
                                              pack_file);
    if (!report.completion.ok()) {
      const Failure& ended_by = report.completion.failure();
      EXPECT_EQ(Describe(ended_by), path_ + ": Read beyond end of file") << "cut " << cut_;
      return IoCode(ended_by);
    }
    EXPECT_FALSE(pack_file.IsOpen());
    return 0;
  }

  std::ptrdiff_t FilesWritten() const {
    return std::distance(std::filesystem::directory_iterator(out_),
                         std::filesystem::directory_iterator());
  }

  // What extracting image `image` from the cut file must leave in its file:
  // the pack's bytes from the image's offset, up to the image length or to
  // the end of the cut file; an empty file when its two counts are cut off
  // (the walk then ends with "Read beyond end of file").
  void ExpectImageFile(int image) const {
    const std::string path = out_ + "/" + kNames[image];
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "cut " << cut_ << " image " << image;
    const std::int64_t offset = kImageOffsets[image];
    std::int64_t length = 0;
    if (offset + 6 <= cut_) length = std::min(kImageLength, cut_ - offset);
    const auto from = pack_.Data().begin() + offset;
    ASSERT_EQ(ReadWholeFile(path), Bytes(from, from + length))
        << "cut " << cut_ << " image " << image;
  }

  TempDir dir_;
  PackBuilder pack_;
  std::string path_;
  std::string out_;
  std::int64_t cut_ = kWholePack;
};

TEST_F(TruncationSweepTest, TheSweepPackHasTheLayoutTheTestsAssume) {
  ASSERT_EQ(pack_.Size(), static_cast<std::size_t>(kWholePack));
  EXPECT_EQ(pack_.ImageOffsets(),
            (std::vector<std::size_t>(std::begin(kImageOffsets), std::end(kImageOffsets))));
}

// Cuts worked out by hand from the rules, so that the model the sweep
// compares against is itself held to them.
TEST_F(TruncationSweepTest, ChosenCutsGiveTheRowsWorkedOutByHand) {
  struct Filled {
    std::string offset;
    std::string title;
  };
  struct Case {
    std::int64_t cut;
    int error;
    int name_rows;
    std::vector<Filled> filled;
  };
  const Filled first = {"000000A8", "FIRST GAME"};
  const Filled second = {"00000938", "SECOND GAME"};
  const Filled third = {"000011C8", "THIRD"};
  const Case cases[] = {
      {0, 0, 0, {}},
      {27, 100, 0, {}},   // the first record cut inside its name
      {28, 0, 1, {}},     // 28 to 31 bytes make a whole record
      {70, 100, 2, {}},   // the third record cut
      {96, 0, 3, {}},     // no end record is needed
      {123, 100, 3, {}},  // the end record cut
      {124, 0, 3, {}},    // the end record whole, nothing after it
      {171, 0, 3, {}},    // the first signature not whole
      {2215, 0, 3, {}},   // the first image found, but no whole block after it
      {2216, 0, 3, {first}},
      // The block holding the second signature starts 2048 bytes after the
      // first image and is whole from 4264 on; 2048 bytes after the second
      // image only exist from 4408 on.
      {4263, 0, 3, {first}},
      {4264, 100, 3, {first}},
      {4407, 100, 3, {first}},
      {4408, 0, 3, {first, second}},
      {6455, 0, 3, {first, second}},
      {6456, 100, 3, {first, second}},
      {kWholePack, 0, 3, {first, second, third}},
  };
  for (const Case& c : cases) {
    CutTo(c.cut);
    const Listing listing = List(path_);
    EXPECT_EQ(listing.error, c.error) << "cut " << c.cut;
    ASSERT_EQ(listing.list.Count(), c.name_rows) << "cut " << c.cut;
    for (int i = 0; i < listing.list.Count(); ++i) {
      const GameRow row = listing.list[i];
      EXPECT_EQ(row.name, kNames[i]) << "cut " << c.cut;
      EXPECT_EQ(NoCell(row), std::to_string(i + 1)) << "cut " << c.cut;
      const auto place = static_cast<std::size_t>(i);
      if (place < c.filled.size()) {
        EXPECT_EQ(OffsetCell(row), c.filled[place].offset) << "cut " << c.cut;
        EXPECT_EQ(row.title, c.filled[place].title) << "cut " << c.cut;
      } else {
        EXPECT_EQ(OffsetCell(row), "") << "cut " << c.cut;
        EXPECT_FALSE(row.title.has_value()) << "cut " << c.cut;
      }
    }
    ASSERT_NO_FATAL_FAILURE(CheckListing(listing));
  }
}

// The cuts are swept a stretch of the pack at a time, so that CTest can run
// the stretches side by side.
struct Stretch {
  const char* name;
  std::int64_t from;  // the shortest cut
  std::int64_t to;    // the longest cut
};

void PrintTo(const Stretch& stretch, std::ostream* out) { *out << stretch.name; }

class TruncationSweepByStretchTest : public TruncationSweepTest,
                                     public ::testing::WithParamInterface<Stretch> {};

TEST_P(TruncationSweepByStretchTest, EveryCutIsListedAndExtractedByTheRules) {
  const Listing whole = List(path_);
  ASSERT_EQ(whole.error, 0);
  ASSERT_EQ(whole.list.Count(), 3);

  for (std::int64_t cut = GetParam().to; cut >= GetParam().from; --cut) {
    CutTo(cut);
    const Listing listing = List(path_);
    ASSERT_NO_FATAL_FAILURE(CheckListing(listing));

    // Every row of this listing that has an offset: the rows of the images
    // found, which come first.
    std::vector<bool> listed;
    for (int i = 0; i < listing.list.Count(); ++i) {
      listed.push_back(!OffsetCell(listing.list[i]).empty());
    }
    const auto listed_count = static_cast<int>(std::count(listed.begin(), listed.end(), true));
    ASSERT_EQ(Extract(listing.list, listed), 0) << "cut " << cut;
    ASSERT_EQ(FilesWritten(), listed_count) << "cut " << cut;
    for (int i = 0; i < listed_count; ++i) ASSERT_NO_FATAL_FAILURE(ExpectImageFile(i));

    // The images this cut no longer lists, from the rows of the whole pack:
    // the first whose counts are cut off ends the walk with an empty file.
    std::vector<bool> unlisted(3, false);
    for (int i = listed_count; i < 3; ++i) unlisted[static_cast<std::size_t>(i)] = true;
    const int error = Extract(whole.list, unlisted);
    int last = listed_count;
    while (last < 2 && kImageOffsets[last] + 6 <= cut) ++last;
    const bool cut_off = listed_count < 3 && kImageOffsets[last] + 6 > cut;
    ASSERT_EQ(error, cut_off ? kReadBeyondEndOfFile : 0) << "cut " << cut;
    ASSERT_EQ(FilesWritten(), listed_count < 3 ? last - listed_count + 1 : 0) << "cut " << cut;
    for (int i = listed_count; i < 3 && i <= last; ++i) ASSERT_NO_FATAL_FAILURE(ExpectImageFile(i));

    const Bytes left = ReadWholeFile(path_);
    ASSERT_TRUE(static_cast<std::int64_t>(left.size()) == cut &&
                std::equal(left.begin(), left.end(), pack_.Data().begin()))
        << "the pack changed at cut " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, TruncationSweepByStretchTest,
                         ::testing::Values(Stretch{"InTheNameTableAndGap", 0, 167},
                                           Stretch{"FromTheFirstImage", 168, 2359},
                                           Stretch{"FromTheSecondImage", 2360, 4551},
                                           Stretch{"FromTheThirdImage", 4552, kWholePack}),
                         [](const ::testing::TestParamInfo<Stretch>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kestrix

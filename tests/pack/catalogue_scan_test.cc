#include "pack/catalogue_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "pack/pack_layout.h"
#include "support/huge_file.h"
#include "support/io_error.h"
#include "support/open_bytes.h"
#include "support/recording_scan_host.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;
using testing::RecordingScanHost;
using testing::TempDir;

struct ExpectedRow {
  std::string name;
  std::string no;
  std::string offset;
  std::optional<std::string> title;  // nullopt: no Title cell at all
};

class CatalogueScanTest : public ::testing::Test {
 protected:
  // Scans bytes; returns the code of the I/O error that ended the scan, or 0.
  // The first image offset is the one returned, or on an error the one the
  // host was told.
  int Scan(const Bytes& bytes) {
    testing::OpenBytes(file_, dir_, bytes);
    host_.first_image.reset();
    const int code = testing::IoErrorCodeOf([&] {
      first_image_offset_ = ScanCatalogue(file_, list_, host_);
      EXPECT_EQ(host_.first_image, first_image_offset_) << "the host was told another offset";
    });
    if (code != 0 && host_.first_image) first_image_offset_ = *host_.first_image;
    return code;
  }

  void ExpectRows(const std::vector<ExpectedRow>& rows) {
    ASSERT_EQ(list_.Count(), static_cast<int>(rows.size()));
    for (int i = 0; i < list_.Count(); ++i) {
      const GameRow row = list_[i];
      const ExpectedRow& want = rows[static_cast<std::size_t>(i)];
      EXPECT_EQ(row.name, want.name) << "row " << i;
      EXPECT_EQ(NoCell(row), want.no) << "row " << i;
      EXPECT_EQ(OffsetCell(row), want.offset) << "row " << i;
      EXPECT_EQ(row.title.has_value(), want.title.has_value()) << "row " << i;
      if (want.title) {
        EXPECT_EQ(row.title, *want.title) << "row " << i;
      }
    }
  }

  // Every way out closes the file, unlocks the list, resets the progress and
  // ends with the scan finished.
  void ExpectCleanedUp() {
    EXPECT_FALSE(file_.IsOpen());
    ASSERT_GE(host_.events.size(), 2u);
    EXPECT_EQ(host_.events.front(), "lock");
    EXPECT_EQ(host_.events[host_.events.size() - 2], "unlock");
    EXPECT_EQ(host_.events.back(), "finished");
    ASSERT_FALSE(host_.progress.empty());
    EXPECT_EQ(host_.progress.back(), 0);
  }

  TempDir dir_;
  FileRecord file_;
  GameList list_;
  RecordingScanHost host_;
  std::int32_t first_image_offset_ = -7;
};

std::string Hex(std::size_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%08zX", offset);
  return text;
}

TEST_F(CatalogueScanTest, EmptyFileGivesAnEmptyList) {
  list_.Add({.name = "from an earlier pack"});
  EXPECT_EQ(Scan({}), 0);
  ExpectRows({});
  EXPECT_EQ(first_image_offset_, 0);
  ExpectCleanedUp();
}

TEST_F(CatalogueScanTest, NamesAreTrimmedAndUpperCased) {
  PackBuilder pack;
  pack.Name("  super mario", '\0')
      .Name(std::string(28, ' '))
      .Name("caf\xE9 z\x07z")
      .Name("\xFFlast");
  EXPECT_EQ(Scan(pack.Data()), 0);
  ExpectRows({{"SUPER MARIO", "1", "", std::nullopt},
              {"", "2", "", std::nullopt},
              {"CAF\xE9 Z\x07Z", "3", "", std::nullopt}});
  EXPECT_EQ(first_image_offset_, 0);
  ExpectCleanedUp();
}

TEST_F(CatalogueScanTest, NameTableWithoutEndRecord) {
  struct Case {
    std::size_t last_record;  // bytes of a fourth record at the end
    int rows;
    int error;
  } cases[] = {{0, 3, 0},
               {27, 3, kReadBeyondEndOfFile},
               {1, 3, kReadBeyondEndOfFile},
               {28, 4, 0},
               {31, 4, 0}};
  for (const Case& c : cases) {
    PackBuilder pack;
    pack.Name("one").Name("two").Name("three").Raw(std::string(c.last_record, 'f'));
    list_.Clear();
    host_ = RecordingScanHost();
    EXPECT_EQ(Scan(pack.Data()), c.error) << c.last_record;
    EXPECT_EQ(list_.Count(), c.rows) << c.last_record;
    ExpectCleanedUp();
  }
}

TEST_F(CatalogueScanTest, SearchStartsBehindTheEndRecordsFirst28Bytes) {
  struct Case {
    const char* name;
    std::size_t end_record;
    std::size_t gap;
    std::size_t expected;
  } cases[] = {
      {"image right behind a 32-byte end record", 32, 0, 96},
      {"image right behind a 28-byte end record", 28, 0, 92},
      {"long gap", 32, 5000, 5096},
      {"gap not a multiple of the window step", 32, 1237, 1333},
  };
  for (const Case& c : cases) {
    PackBuilder pack;
    pack.Name("A").Name("B").EndRecord(c.end_record).Gap(c.gap, 0x4E).Image({}).Gap(3000);
    list_.Clear();
    EXPECT_EQ(Scan(pack.Data()), 0) << c.name;
    EXPECT_EQ(first_image_offset_, static_cast<std::int32_t>(c.expected)) << c.name;
    EXPECT_EQ(OffsetCell(list_[0]), Hex(c.expected)) << c.name;
  }
  // The end record's last 4 bytes are the first searched.
  PackBuilder tail;
  tail.Name("A").Name("B").EndRecord(32).Patch(92, "NES\x1A").Gap(100);
  list_.Clear();
  EXPECT_EQ(Scan(tail.Data()), 0);
  EXPECT_EQ(first_image_offset_, 92);

  // A signature inside the end record's first 28 bytes is not searched.
  PackBuilder pack;
  pack.Name("A").Name("B").Raw("\xFFxxxNES\x1A").Gap(100);
  list_.Clear();
  EXPECT_EQ(Scan(pack.Data()), 0);
  EXPECT_EQ(first_image_offset_, 0);
}

TEST_F(CatalogueScanTest, MoreImagesThanNamesAddRowsAndFewerLeaveRowsEmpty) {
  PackBuilder five_images;
  five_images.Name("one").Name("two").Name("three").EndRecord();
  for (int i = 0; i < 5; ++i) five_images.Image({.title_block = "GAME " + std::to_string(i + 1)});
  five_images.Gap(2048);
  EXPECT_EQ(Scan(five_images.Data()), 0);
  const auto& at = five_images.ImageOffsets();
  ExpectRows({{"ONE", "1", Hex(at[0]), "GAME 1"},
              {"TWO", "2", Hex(at[1]), "GAME 2"},
              {"THREE", "3", Hex(at[2]), "GAME 3"},
              {"", "", Hex(at[3]), "GAME 4"},
              {"", "", Hex(at[4]), "GAME 5"}});
  EXPECT_EQ(host_.turns, 5);
  ExpectCleanedUp();

  PackBuilder three_images;
  three_images.Name("a").Name("b").Name("c").Name("d").Name("e").EndRecord();
  for (int i = 0; i < 3; ++i) three_images.Image({.title_block = "T" + std::to_string(i)});
  three_images.Gap(2048);
  EXPECT_EQ(Scan(three_images.Data()), 0);
  const auto& at3 = three_images.ImageOffsets();
  ExpectRows({{"A", "1", Hex(at3[0]), "T0"},
              {"B", "2", Hex(at3[1]), "T1"},
              {"C", "3", Hex(at3[2]), "T2"},
              {"D", "4", "", std::nullopt},
              {"E", "5", "", std::nullopt}});
}

TEST_F(CatalogueScanTest, TitleCells) {
  PackBuilder pack;
  pack.EndRecord()
      .Image({.prg_count = 0, .chr_count = 0, .title_block = "X"})   // one character: noise
      .Image({.prg_count = 0, .chr_count = 0, .title_block = "XY"})  // two: kept
      .Gap(2048)
      .Image({.prg_count = 0, .chr_count = 0, .title_block = "AFTER"})
      .Gap(2048)
      // Its internal title area runs past the end of the file: no title.
      .Image({.prg_count = 1, .chr_count = 0, .title_block = std::nullopt});
  EXPECT_EQ(Scan(pack.Data()), 0);
  const auto& at = pack.ImageOffsets();
  // The second image lies in the first one's block and is never seen.
  ExpectRows({{"", "", Hex(at[0]), ""},
              {"", "", Hex(at[2]), "AFTER"},
              {"", "", Hex(at[3]), ""}});  // not the title before it
  EXPECT_EQ(host_.turns, 3);
}

TEST_F(CatalogueScanTest, OnlyTheFirstSignatureOfAWholeBlockCounts) {
  // Image at 3232 (0xCA0); signatures placed relative to it.
  PackBuilder pack;
  pack.Name("first").EndRecord().Gap(3232 - 64).Image(
      {.prg_count = 0, .chr_count = 0, .title_block = "FIRST"});
  const std::size_t base = 3232;
  pack.Patch(base + 1000, "NES\x1A");       // inside the first image's 2048 bytes: never seen
  pack.Patch(base + 4096 - 2, "NES\x1A");   // straddles two scan blocks: never seen
  pack.Patch(base + 6144 + 10, "NES\x1A");  // found
  pack.Patch(base + 6144 + 20, "NES\x1A");  // same block: not counted
  pack.Patch(base + 8192 + 2, "NES\x1A");   // within 2048 bytes of the last found: never seen
  pack.Patch(base + 6144 + 10 + 2048 + 5, "NES\x1A");  // the scan went on at +2048: found
  pack.Gap(base + 8192 + 2048 + 3000 - pack.Size());
  pack.Patch(pack.Size() - 100, "NES\x1A");  // in the rest after the last whole block
  EXPECT_EQ(Scan(pack.Data()), 0);
  ExpectRows({{"FIRST", "1", "00000CA0", "FIRST"},
              {"", "", Hex(base + 6144 + 10), ""},
              {"", "", Hex(base + 6144 + 10 + 2048 + 5), ""}});
}

TEST_F(CatalogueScanTest, FirstSignatureTooCloseToTheEndFillsNoRow) {
  PackBuilder pack;
  pack.Name("only").EndRecord().Gap(10).Raw("NES\x1A\x01\x01").Gap(2000);
  EXPECT_EQ(Scan(pack.Data()), 0);
  EXPECT_EQ(first_image_offset_, 74);
  ExpectRows({{"ONLY", "1", "", std::nullopt}});
  EXPECT_EQ(host_.turns, 0);
}

TEST_F(CatalogueScanTest, ErrorsKeepTheRowsFilledBeforeThem) {
  // An image whose header bytes 4 and 5 are cut off at the end of a whole block.
  PackBuilder cut_header;
  cut_header.Name("n").EndRecord().Image({.prg_count = 0, .chr_count = 0, .title_block = "FIRST"});
  const std::size_t second_block = cut_header.ImageOffsets()[0] + 2048;
  cut_header.Gap(second_block + 2048 - 5 - cut_header.Size()).Raw("NES\x1A\x01");
  EXPECT_EQ(Scan(cut_header.Data()), kReadBeyondEndOfFile);
  ExpectRows({{"N", "1", Hex(cut_header.ImageOffsets()[0]), "FIRST"}});
  // The host heard of the first image before the error.
  EXPECT_EQ(first_image_offset_, static_cast<std::int32_t>(cut_header.ImageOffsets()[0]));
  ExpectCleanedUp();

  // A second image 100 bytes into the next whole block, with 2047 bytes
  // from its offset to the end: the read past its block comes up short.
  PackBuilder short_tail;
  short_tail.EndRecord().Image({.prg_count = 0, .chr_count = 0, .title_block = "ONE"});
  short_tail.Gap(32 + 2048 + 100 - short_tail.Size()).Raw("NES\x1A");
  short_tail.Gap(32 + 2048 + 100 + 2047 - short_tail.Size());
  list_.Clear();
  host_ = RecordingScanHost();
  EXPECT_EQ(Scan(short_tail.Data()), kReadBeyondEndOfFile);
  ExpectRows({{"", "", "00000020", "ONE"}});
  EXPECT_EQ(host_.turns, 1);
  ExpectCleanedUp();
}

TEST_F(CatalogueScanTest, ProgressDuringTheNameTable) {
  // 100 records in 3200 bytes: record 54 starts at 1696, which is 52 %, not 53.
  PackBuilder pack;
  for (int i = 0; i < 100; ++i) pack.Name(std::string("N").append(std::to_string(i)));
  EXPECT_EQ(Scan(pack.Data()), 0);
  ASSERT_EQ(host_.progress.size(), 101u);
  EXPECT_EQ(host_.progress[53], 52);
  EXPECT_EQ(host_.progress[32], 32);
  EXPECT_EQ(host_.progress[0], 0);
  EXPECT_EQ(host_.progress[100], 0);
}

TEST_F(CatalogueScanTest, ProgressDuringTheImageScanFollowsEachBlock) {
  // One image at 0 in a 2048 x 4 byte file after a 28-byte end record.
  PackBuilder pack;
  pack.EndRecord(28).Image({.prg_count = 0, .chr_count = 0, .title_block = "T"});
  pack.Gap(28 + 4 * 2048 - pack.Size());
  EXPECT_EQ(Scan(pack.Data()), 0);
  // Names pass: 0; blocks end at 28+2048 (past the image's own block), ...
  const std::int64_t size = static_cast<std::int64_t>(pack.Size());
  std::vector<int> expected = {0};
  for (std::int64_t end = 28 + 2048; end + 0 <= size; end += 2048) {
    expected.push_back(static_cast<int>(static_cast<long double>(end) / size * 100));
  }
  expected.push_back(0);
  EXPECT_EQ(host_.progress, expected);
}

TEST_F(CatalogueScanTest, FilesOf2GiBAreRefusedBeforeTheListIsTouched) {
  const std::string path = dir_.File("huge.bin");
  testing::WriteFileOf2GiB(path, {0xFF});
  file_.Bind(path);
  ASSERT_FALSE(file_.OpenForReading());
  list_.Add({.name = "kept"});
  EXPECT_EQ(
      testing::IoErrorMessageOf([&] { first_image_offset_ = ScanCatalogue(file_, list_, host_); }),
      "File too large");
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(list_.Count(), 1);
  EXPECT_TRUE(host_.events.empty());
  EXPECT_TRUE(host_.progress.empty());
  EXPECT_EQ(first_image_offset_, -7);
}

// A single iNES file is one game named after the file: its bytes are never
// taken for name records, nor a signature inside its data for an image.
TEST_F(CatalogueScanTest, ASingleImageFileIsOneRowNamedAfterTheFile) {
  testing::ImageRecipe recipe;
  recipe.prg_count = 2;
  recipe.title_block = "STAR LANCER";
  Bytes bytes = testing::MakeImage(recipe);
  // A stray signature three blocks in, where the pack scan would list it.
  const std::string signature = "NES\x1a";
  std::copy(signature.begin(), signature.end(), bytes.begin() + 3 * kScanBlockLength);
  testing::OpenBytes(file_, dir_, bytes, "Star Lancer (World).v1.nes");
  first_image_offset_ = ScanCatalogue(file_, list_, host_);
  ExpectRows({{"Star Lancer (World).v1", "1", "00000000", "STAR LANCER"}});
  EXPECT_EQ(first_image_offset_, 0);
  ExpectCleanedUp();

  // A name in UTF-8 shows as the list's single-byte text.
  testing::OpenBytes(file_, dir_, bytes, "Caf\xc3\xa9 \xe2\x98\x85.nes");
  ScanCatalogue(file_, list_, host_);
  ExpectRows({{"Caf\xe9 ?", "1", "00000000", "STAR LANCER"}});
}

}  // namespace
}  // namespace kestrix

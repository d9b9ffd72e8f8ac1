// Clean extraction: each image as its header declares it, without the
// pack's title block, and every file checked against the DAT entry of its
// image when DATs are given.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/file_record.h"
#include "common/game_list.h"
#include "common/output_folder.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "extract/extract_rows.h"
#include "extract/image_extractor.h"
#include "extract/written_check.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;
using testing::TempDir;

struct Built {
  std::string name;
  Bytes bytes;
  std::size_t declared;
};

// A trainer, NES 2.0 sizes in byte 9 (PRG 0x101 x 16 KiB, so the copy needs
// more than one block), and an INST-ROM.
std::vector<Built> Images() {
  return {
      {"TRAINER",
       testing::MakeImageWithHeader({0, 0, 0, 0, 1, 1, 0x04}, 512 + 16384 + 8192, "T", 3),
       16 + 512 + 16384 + 8192},
      {"NES2",
       testing::MakeImageWithHeader({0, 0, 0, 0, 1, 0, 0, 0x08, 0, 0x01}, 0x101 * 16384, "N", 4),
       16 + 0x101 * 16384},
      {"CHOICE", testing::MakeImageWithHeader({0, 0, 0, 0, 1, 1, 0, 0x02}, 32768, "C", 5),
       16 + 32768},
  };
}

class CleanExtractTest : public ::testing::Test {
 protected:
  CleanExtractTest() {
    PackBuilder pack;
    for (const Built& image : images_) pack.Name(image.name);
    pack.EndRecord();
    for (const Built& image : images_) {
      offsets_.push_back(pack.Size());
      pack.Raw(image.bytes);
    }
    pack.WriteTo(pack_path_);
    for (std::size_t i = 0; i < images_.size(); ++i) {
      list_.Add({.name = images_[i].name, .number = static_cast<int>(i + 1)});
      list_.SetImage(static_cast<int>(i), static_cast<std::int32_t>(offsets_[i]), "");
    }
  }

  // Extracts every row; the report, and what the listener heard.
  ExtractReport Extract(bool clean, const DatLibrary* dats = nullptr,
                        NameRule names = NameRule::kPack) {
    struct Listener : ExtractListener {
      void RowDone(const RowOutcome& row) override { rows.push_back(row); }
      std::vector<RowOutcome> rows;
    } listener;
    const ExtractRequest request{.list = list_,
                                 .selected = all_,
                                 .pack_path = pack_path_,
                                 .folder = folder_,
                                 .make_folder = true,
                                 .names = names,
                                 .clean = clean,
                                 .dats = dats};
    FileRecord pack_file;
    const ExtractReport report = *ExtractRows(request, pack_file, &listener);
    rows_ = listener.rows;
    return report;
  }

  Bytes Written(const std::string& name) { return testing::ReadWholeFile(folder_ + "/" + name); }

  std::vector<Built> images_ = Images();
  std::vector<std::size_t> offsets_;
  GameList list_;
  std::vector<bool> all_ = std::vector<bool>(3, true);
  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  std::vector<RowOutcome> rows_;
};

TEST_F(CleanExtractTest, WritesTheDeclaredImageAndNothingOfThePack) {
  const ExtractReport report = Extract(true);
  EXPECT_EQ(report.written, 3);
  EXPECT_EQ(report.cut_short, 0);
  EXPECT_FALSE(report.checked);
  for (const Built& image : images_) {
    EXPECT_EQ(Written(image.name),
              Bytes(image.bytes.begin(), image.bytes.begin() + static_cast<long>(image.declared)))
        << image.name;
  }
  // Without --clean the title block comes along, as the window writes it.
  Extract(false);
  EXPECT_EQ(Written("TRAINER"), images_[0].bytes);
}

TEST_F(CleanExtractTest, AnImageCutShortIsWrittenAndTold) {
  // The NES 2.0 image is cut 300,000 bytes in by a signature in its PRG
  // data, past the first block; the last image by the end of the pack.
  PackBuilder pack;
  pack.Raw(testing::ReadWholeFile(pack_path_));
  pack.Patch(offsets_[1] + 300000, "NES\x1A");
  Bytes cut = pack.Data();
  cut.resize(offsets_[2] + 1000);
  testing::WriteFile(pack_path_, cut);

  const ExtractReport report = Extract(true);
  EXPECT_EQ(report.written, 3);
  EXPECT_EQ(report.cut_short, 2);
  ASSERT_EQ(rows_.size(), 3u);
  EXPECT_EQ(rows_[0].cut, CopyCut::kNone);
  EXPECT_EQ(rows_[1].cut, CopyCut::kNextImage);
  EXPECT_EQ(rows_[1].length, 300000);
  EXPECT_EQ(rows_[1].wanted, 16 + 0x101 * 16384);
  EXPECT_EQ(rows_[2].cut, CopyCut::kEndOfPack);
  EXPECT_EQ(rows_[2].length, 1000);
  EXPECT_EQ(rows_[2].wanted, 16 + 32768);
}

// A DAT that lists the trainer image headered by SHA-1 but with a wrong
// CRC-32, and the INST-ROM image headerless; the NES 2.0 image is in none.
std::string Dat(const std::vector<Built>& images) {
  const auto hashes = [&](const Built& image) {
    return HashRom(std::span(image.bytes).first(image.declared), {.sha1_headered = true});
  };
  const RomHashes trainer = hashes(images[0]);
  const RomHashes choice = hashes(images[2]);
  return "game ( name \"Trainer Game\" rom ( name \"Trainer Game.nes\" size " +
         std::to_string(trainer.length) + " crc 0badc0de sha1 " + *trainer.sha1_headered +
         " ) )\ngame ( name \"Choice Game\" rom ( name \"Choice Game.nes\" size " +
         std::to_string(choice.length - 16) + " crc " + choice.crc32 + " sha1 " + choice.sha1 +
         " ) )\n";
}

TEST_F(CleanExtractTest, EveryFileIsCheckedAgainstItsDatEntry) {
  DatLibrary dats;
  dats.Add(ParseDat(Dat(images_), "set.dat"));
  const ExtractReport report = Extract(true, &dats, NameRule::kDat);
  EXPECT_TRUE(report.checked);
  EXPECT_EQ(report.written, 3);
  EXPECT_EQ(report.verified, 1);
  EXPECT_EQ(report.mismatched, 1);
  EXPECT_EQ(report.in_no_dat, 1);
  ASSERT_EQ(rows_.size(), 3u);
  EXPECT_EQ(rows_[0].check, WrittenCheck::kDiffers);
  EXPECT_EQ(rows_[0].path, folder_ + "/Trainer Game.nes");
  ASSERT_EQ(rows_[0].mismatches.size(), 1u);
  EXPECT_EQ(rows_[0].mismatches[0].what, "crc32");
  EXPECT_EQ(rows_[0].mismatches[0].entry, "0badc0de");
  EXPECT_EQ(rows_[1].check, WrittenCheck::kInNoDat);
  EXPECT_EQ(rows_[2].check, WrittenCheck::kMatches);
  EXPECT_EQ(rows_[2].path, folder_ + "/Choice Game.nes");
}

TEST(WrittenCheckTest, ComparesSizeAndEveryChecksumTheEntryGives) {
  const Bytes rom = testing::MakeImage({.prg_count = 1, .chr_count = 0, .title_block = {}});
  const RomHashes file = HashRom(rom, {.md5 = true, .sha1_headered = true});
  DatRom entry{.size = 16384, .crc32 = file.crc32, .sha1 = file.sha1, .md5 = *file.md5};
  EXPECT_TRUE(CompareWithEntry(file, entry, false).empty());
  entry.size = 16400;
  const std::string zeros(32, '0');
  entry.md5 = zeros;
  const std::vector<WrittenMismatch> differ = CompareWithEntry(file, entry, false);
  ASSERT_EQ(differ.size(), 2u);
  EXPECT_EQ(differ[0].what, "size");
  EXPECT_EQ(differ[0].file, "16384");
  EXPECT_EQ(differ[0].entry, "16400");
  EXPECT_EQ(differ[1].what, "md5");
  // Headered: the size and checksums of all the bytes.
  const DatRom headered{.size = 16400, .crc32 = file.crc32_headered, .sha1 = *file.sha1_headered};
  EXPECT_TRUE(CompareWithEntry(file, headered, true).empty());
}

// The check reads the file through the descriptor that wrote it: another
// file put at its name in the meantime is not what is checked, and the
// clean file, whole and checked, then takes its name.
TEST(WrittenCheckTest, ReadsBackTheFileWrittenNotWhatItsNameLeadsTo) {
  TempDir dir;
  const Bytes image =
      testing::MakeImage({.prg_count = 1, .chr_count = 1, .title_block = "T", .data_seed = 9});
  const std::string pack_path = dir.File("pack.bin");
  PackBuilder pack;
  pack.Name("ONE").EndRecord();
  const std::size_t offset = pack.Size();
  pack.Raw(image).WriteTo(pack_path);
  const std::size_t declared = 16 + 16384 + 8192;
  const RomHashes hashes = HashRom(std::span(image).first(declared));
  const DatRom entry{
      .size = static_cast<std::int64_t>(declared - 16), .crc32 = hashes.crc32, .sha1 = hashes.sha1};

  OutputFolder folder;
  ASSERT_FALSE(folder.Open(dir.File("")));
  std::vector<WrittenMismatch> mismatches{{"unset", "", ""}};
  FileRecord pack_file;
  const Result<ExtractOutcome> outcome =
      ExtractImage(pack_file, pack_path, folder, "ONE.nes", static_cast<std::int32_t>(offset),
                   {.clean = true, .read_back = [&](FileRecord& output) {
                      // Another file takes the name before the file is read back.
                      testing::WriteFile(dir.File("other"), Bytes(declared, 0x55));
                      std::filesystem::rename(dir.File("other"), dir.File("ONE.nes"));
                      mismatches = CheckWrittenFile(output, entry, false);
                    }});

  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->result, ExtractResult::kWritten);
  EXPECT_TRUE(mismatches.empty()) << mismatches.front().what;
  EXPECT_EQ(testing::ReadWholeFile(dir.File("ONE.nes")),
            Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(declared)));
}

}  // namespace
}  // namespace kestrix

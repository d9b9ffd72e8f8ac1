#include "collection/audit_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "common/operating_system.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "pack/catalogue_scan.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;

// Notes what the audit tells, in order.
class NotingWatcher : public AuditWatcher {
 public:
  ScanHost& PackScan(const std::string& path) override {
    told.push_back("scan " + path);
    return host;
  }
  void RowsAudited(int done, int count) override {
    told.push_back("rows " + std::to_string(done) + "/" + std::to_string(count));
  }
  void InputRead(const std::string& path, const AuditSourceResult& source) override {
    told.push_back("read " + path + (AuditFailure(source) != nullptr ? " failed" : ""));
  }

  ScanHost host;
  std::vector<std::string> told;
};

// Binary mode keeps line ends as they are on disk. A file that does not open reads as an empty
// string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AuditRunTest : public ::testing::Test {
 protected:
  AuditRunTest() {
    // The two images differ in seed and CHR count, so they cannot be taken for each other. The DAT
    // lists the first one alone; the second is a row that matches no game.
    const Bytes had = testing::MakeImage({.prg_count = 1, .chr_count = 1, .data_seed = 3});
    const Bytes other = testing::MakeImage({.prg_count = 1, .chr_count = 0, .data_seed = 8});
    PackBuilder pack;
    pack.Name("HAD").Name("OTHER").EndRecord().Gap(20).Raw(had).Raw(other);
    pack.WriteTo(pack_path_);
    // The DAT's hash leaves out the last 128 bytes of the made image, and its size also leaves out
    // the 16-byte header. The audit has to find the match all the same.
    const RomHashes hashes = HashRom(std::span(had).first(had.size() - 128));
    const std::string had_rom =
        "size=\"" + std::to_string(hashes.length - 16) + "\" sha1=\"" + hashes.sha1 + "\"";
    dats_.Add(ParseDat(
        testing::LogiqxDat("Set", {{"Had", {{"Had.nes", had_rom}}},
                                   {"Lacking", {{"Lacking.nes", "size=\"16\" crc=\"12345678\""}}},
                                   {"Lost", {{"Lost.nes", "size=\"16\" status=\"nodump\""}}}}),
        "set.dat"));
  }

  testing::TempDir dir_;
  // Must stay declared after dir_, since members are set up in that order and this path is made
  // from it. The constructor body then writes the pack here.
  std::string pack_path_ = dir_.File("pack.bin");
  DatLibrary dats_;
};

// The inputs are read in order, each told as it is read; one that does not
// open is told, without a scan, and does not end the audit.
TEST_F(AuditRunTest, ReadsEveryInputInOrder) {
  const std::string missing = dir_.File("missing.bin");
  NotingWatcher watcher;
  const AuditReport report =
      AuditCollection(dats_, {pack_path_, missing}, AuditInputs::kPacks, watcher);
  EXPECT_EQ(watcher.told,
            (std::vector<std::string>{"scan " + pack_path_, "rows 1/2", "rows 2/2",
                                      "read " + pack_path_, "read " + missing + " failed"}));
  ASSERT_EQ(report.inputs.size(), 2u);
  ASSERT_TRUE(report.inputs[0].ok());
  EXPECT_TRUE(report.inputs[0]->completion.ok());
  ASSERT_FALSE(report.inputs[1].ok());
  EXPECT_EQ(report.inputs[1].failure().kind, FailureKind::kFileNotFound);
  ASSERT_EQ(report.summaries.size(), 1u);
  EXPECT_EQ(report.summaries[0].games, 3u);
  EXPECT_EQ(report.summaries[0].have, 1u);
  EXPECT_EQ(report.summaries[0].missing, 1u);
  EXPECT_EQ(report.summaries[0].unavailable, 1u);

  std::vector<std::string> sources;
  report.audit.ForEachGame([&](const AuditedGame& game) {
    sources.push_back(game.roms[0].source != nullptr ? *game.roms[0].source : "-");
  });
  EXPECT_EQ(sources, (std::vector<std::string>{pack_path_ + " row 1", "-", "-"}));
}

// The files of a folder are told apart where they are read, on several
// threads, and told in name order all the same: a pack among loose files is
// scanned in its place, so the game is found first in it.
TEST_F(AuditRunTest, AFolderIsToldInNameOrderWhateverItsFilesHold) {
  const Bytes had = testing::MakeImage({.prg_count = 1, .chr_count = 1, .data_seed = 3});
  const Bytes other = testing::MakeImage({.prg_count = 2, .chr_count = 0, .data_seed = 9});
  std::filesystem::create_directories(dir_.File("set/b"));
  testing::WriteFile(dir_.File("set/a.nes"), other);
  std::filesystem::copy_file(pack_path_, dir_.File("set/b/pack.bin"));
  testing::WriteFile(dir_.File("set/c.nes"), had);
  testing::WriteZip(dir_.File("set/d.zip"), {{"in.nes", std::string(had.begin(), had.end())}});
  testing::WriteFile(dir_.File("set/e.txt"), Bytes{'h', 'i'});
  testing::WriteFile(dir_.File("set/f.rom"), Bytes(had.begin() + 16, had.end() - 128));
  NotingWatcher watcher;
  const AuditReport report =
      AuditCollection(dats_, {dir_.File("set")}, AuditInputs::kPacks, watcher);
  const std::string set = dir_.File("set/");
  EXPECT_EQ(watcher.told, (std::vector<std::string>{
                              "read " + set + "a.nes", "scan " + set + "b/pack.bin", "rows 1/2",
                              "rows 2/2", "read " + set + "b/pack.bin", "read " + set + "c.nes",
                              "read " + set + "d.zip/in.nes", "read " + set + "f.rom"}));
  EXPECT_EQ(report.inputs.size(), 5u);
  EXPECT_EQ(report.passed_over, 1);
  EXPECT_TRUE(report.audit.AllInputsRead());
  std::vector<std::string> sources;
  report.audit.ForEachGame([&](const AuditedGame& game) {
    sources.push_back(game.roms[0].source != nullptr ? *game.roms[0].source : "-");
  });
  EXPECT_EQ(sources, (std::vector<std::string>{set + "b/pack.bin row 1", "-", "-"}));
}

TEST_F(AuditRunTest, ImageFilesAreNotScanned) {
  NotingWatcher watcher;
  const AuditReport report =
      AuditCollection(dats_, {dir_.File("none.nes")}, AuditInputs::kImageFiles, watcher);
  EXPECT_EQ(watcher.told, std::vector<std::string>{"read " + dir_.File("none.nes") + " failed"});
  ASSERT_EQ(report.inputs.size(), 1u);
  ASSERT_FALSE(report.inputs[0].ok());
  EXPECT_EQ(report.inputs[0].failure().kind, FailureKind::kFileNotFound);
}

// Where a failure sits tells what it cost: a pack read in part is a value
// whose completion holds the failure, and leaves the audit unfinished; a
// loose file that is no image fails at once, and is read all the same.
TEST_F(AuditRunTest, TellsWhereTheFailureSits) {
  // A signature 5 bytes before the end of a block of the scan: reading its
  // counts ends the scan after the first row.
  PackBuilder cut;
  cut.Name("HAD").EndRecord();
  const std::size_t image_offset = cut.Size();
  cut.Raw(testing::MakeImage({.prg_count = 1, .chr_count = 1, .data_seed = 3}));
  cut.Gap(image_offset + 2048 * 22 - 5 - cut.Size()).Raw("NES\x1A\x01");
  const std::string cut_path = dir_.File("cut.bin");
  cut.WriteTo(cut_path);
  NotingWatcher watcher;
  const AuditReport read_in_part = AuditCollection(dats_, {cut_path}, AuditInputs::kPacks, watcher);
  ASSERT_EQ(read_in_part.inputs.size(), 1u);
  ASSERT_TRUE(read_in_part.inputs[0].ok());
  ASSERT_FALSE(read_in_part.inputs[0]->completion.ok());
  EXPECT_EQ(read_in_part.inputs[0]->completion.failure().kind, FailureKind::kReadBeyondEndOfFile);
  EXPECT_EQ(AuditFailure(read_in_part.inputs[0]), &read_in_part.inputs[0]->completion.failure());
  EXPECT_FALSE(read_in_part.audit.AllInputsRead());
  EXPECT_EQ(read_in_part.summaries.at(0).have, 1u);

  const std::string text_path = dir_.File("text.nes");
  std::ofstream(text_path) << "no image here";
  const AuditReport no_image =
      AuditCollection(dats_, {text_path}, AuditInputs::kImageFiles, watcher);
  ASSERT_EQ(no_image.inputs.size(), 1u);
  ASSERT_FALSE(no_image.inputs[0].ok());
  EXPECT_EQ(no_image.inputs[0].failure().kind, FailureKind::kNotAnImage);
  EXPECT_EQ(no_image.inputs[0].failure().path, text_path);
  EXPECT_TRUE(no_image.audit.AllInputsRead());

  const AuditReport whole = AuditCollection(dats_, {pack_path_}, AuditInputs::kPacks, watcher);
  ASSERT_EQ(whole.inputs.size(), 1u);
  EXPECT_EQ(AuditFailure(whole.inputs[0]), nullptr);
  EXPECT_TRUE(whole.audit.AllInputsRead());
}

// A command's audit: a fixdat that would replace an input is refused
// before anything is read; one asked for is written only when every input
// was read, and what stood at its path stays otherwise.
TEST_F(AuditRunTest, AuditPathsWritesTheFixdatOnlyWhenEveryInputWasRead) {
  const std::string fixdat = dir_.File("fix.dat");
  NotingWatcher refused_watcher;
  const Result<AuditReport> refused =
      AuditPaths({.dats = dats_, .paths = {pack_path_}, .fixdat = pack_path_}, refused_watcher);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kIsAnInput);
  EXPECT_EQ(refused.failure().path, pack_path_);
  EXPECT_TRUE(refused_watcher.told.empty());

  std::ofstream(fixdat) << "old";
  NotingWatcher watcher;
  const Result<AuditReport> unread = AuditPaths(
      {.dats = dats_, .paths = {pack_path_, dir_.File("missing.bin")}, .fixdat = fixdat}, watcher);
  ASSERT_TRUE(unread.ok());
  EXPECT_TRUE(unread->fixdat_skipped);
  EXPECT_TRUE(unread->fixdats.empty());
  EXPECT_EQ(ReadAll(fixdat), "old");

  const Result<AuditReport> read =
      AuditPaths({.dats = dats_, .paths = {pack_path_}, .fixdat = fixdat}, watcher);
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read->fixdat_skipped);
  ASSERT_EQ(read->fixdats.size(), 1u);
  EXPECT_EQ(FixdatFailure(read->fixdats[0]), nullptr);
  EXPECT_EQ(ReadAll(fixdat), *FixdatText(read->audit));
}

// The total shown leaves out unavailable games: 38 games with 1 unavailable gives "36 of 37". The
// part after the semicolon appears when that count is not zero, and missing games are not named.
TEST(AuditSummaryLineTest, CountsTheGamesToHave) {
  struct Case {
    AuditSummary summary;
    const char* line;
  } cases[] = {
      {{.games = 40, .have = 20, .missing = 20}, "Have 20 of 40 games of Homebrew - NES."},
      {{.games = 38, .have = 36, .missing = 1, .unavailable = 1},
       "Have 36 of 37 games of Homebrew - NES; 1 unavailable."},
      {{}, "Have 0 of 0 games of Homebrew - NES."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AuditSummaryLine(c.summary, "Homebrew - NES"), c.line);
  }
}

// The fixdat file holds the fixdat text, dated today, and nothing else,
// also where an older and longer file was.
TEST_F(AuditRunTest, WritesTheFixdat) {
  NotingWatcher watcher;
  const AuditReport report = AuditCollection(dats_, {pack_path_}, AuditInputs::kPacks, watcher);
  const std::string text = *FixdatText(report.audit);
  EXPECT_NE(text.find("<name>Set (fixdat)</name>"), std::string::npos) << text;
  EXPECT_NE(text.find("<version>" + os::TodaysDate() + "</version>"), std::string::npos);
  EXPECT_NE(text.find("<author>kestrix-cli</author>"), std::string::npos);
  EXPECT_NE(text.find("Lacking.nes"), std::string::npos);
  EXPECT_EQ(text.find("Had.nes"), std::string::npos);
  EXPECT_EQ(text.find("Lost.nes"), std::string::npos);

  const std::string path = dir_.File("fix.dat");
  std::ofstream(path) << std::string(text.size() * 2, 'x');
  const FixdatWrite written = WriteFixdatFile(path, text);
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(written->completion.ok());
  EXPECT_EQ(FixdatFailure(written), nullptr);
  EXPECT_EQ(ReadAll(path), text);

  const FixdatWrite refused = WriteFixdatFile(dir_.File("no/such/folder/fix.dat"), text);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kFileNotFound);
}

}  // namespace
}  // namespace kestrix

// The walk that copies two images at once, on a second thread, against the
// walk that copies alone: the same files, the same rows told and the same
// report, whatever the rows hold; and a row that ends the walk leaves no file
// of a later row behind, as the walk alone leaves none.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "extract/extract_rows.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"
#include "pack/signature_index.h"
#include "pack_builder/pack_builder.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;

// A row as RowDone tells it, every field, the folder left out of its path.
std::string Line(const RowOutcome& row) {
  std::string line =
      std::to_string(row.index) + " " + std::to_string(static_cast<int>(row.result)) + " " +
      fs::path(row.path).filename().string() + " " + std::to_string(row.length) + "/" +
      std::to_string(row.wanted) + " cut " + std::to_string(static_cast<int>(row.cut)) + " check " +
      std::to_string(static_cast<int>(row.check));
  if (!row.pack.ok()) line += " failure " + Reason(row.pack.failure());
  if (!row.output.ok()) line += " failure " + Reason(row.output.failure());
  if (row.match) line += " match " + row.match->rom;
  for (const WrittenMismatch& mismatch : row.mismatches) line += " differs " + mismatch.what;
  return line;
}

class RowLog : public ExtractListener {
 public:
  void RowDone(const RowOutcome& row) override { rows.push_back(Line(row)); }
  std::vector<std::string> rows;
};

// What a walk left: the files in its folder, the rows told and the report.
struct Walked {
  std::map<std::string, Bytes> files;
  std::vector<std::string> rows;
  std::vector<int> counts;
  std::string first_refusal;
  std::string ended_by;
  bool operator==(const Walked&) const = default;
};

std::map<std::string, Bytes> FilesIn(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  }
  return files;
}

struct Options {
  NameRule names = NameRule::kPack;
  bool no_clobber = false;
  bool clean = false;
  const DatLibrary* dats = nullptr;
  // Files in the folder before the walk.
  std::map<std::string, Bytes> present = {};
};

// A pack listed as the command line lists it, with its signatures.
struct Listed {
  GameList list;
  SignatureIndex signatures;
};

std::unique_ptr<Listed> List(const std::string& pack_path) {
  auto listed = std::make_unique<Listed>();
  FileRecord scan_file;
  ScanHost host;
  EXPECT_TRUE(ListPack(scan_file, pack_path, listed->list, host, &listed->signatures).ok());
  return listed;
}

Walked Walk(const std::string& pack_path, const Listed& listed, const std::string& folder,
            const Options& options, bool alongside) {
  fs::remove_all(folder);
  fs::create_directory(folder);
  for (const auto& [name, bytes] : options.present) testing::WriteFile(folder + "/" + name, bytes);
  const std::vector<bool> none;
  RowLog log;
  FileRecord pack_file;
  const ExtractReport report = *ExtractRows({.list = listed.list,
                                             .selected = none,
                                             .pack_path = pack_path,
                                             .folder = folder,
                                             .names = options.names,
                                             .no_clobber = options.no_clobber,
                                             .clean = options.clean,
                                             .dats = options.dats,
                                             .signatures = &listed.signatures,
                                             .all = true,
                                             .copy_alongside = alongside},
                                            pack_file, &log);
  Walked walked;
  walked.files = FilesIn(folder);
  walked.rows = log.rows;
  walked.counts = {report.written,   report.verified, report.mismatched, report.in_no_dat,
                   report.cut_short, report.refused,  report.no_image,   report.left_alone};
  if (report.first_refusal) walked.first_refusal = Line(*report.first_refusal);
  if (!report.completion.ok()) {
    const Failure& ended_by = report.completion.failure();
    walked.ended_by = fs::path(ended_by.path).filename().string() + ": " + Reason(ended_by);
  }
  EXPECT_FALSE(pack_file.IsOpen());
  return walked;
}

// Names for every test's pack: twins, a row with no name, and two rows
// more than there are images.
const char* const kNames[] = {"FIRST", "TWIN", "TWIN", "", "BIG.BIN", "LATE", "NO IMAGE", "NONE"};

// Images of a few sizes, two of them a megabyte, so that copies overlap; a
// signature inside the sixth cuts its copy short.
PackBuilder MixedPack() {
  PackBuilder pack;
  for (const char* name : kNames) pack.Name(name);
  pack.EndRecord().Gap(12);
  pack.Image({.prg_count = 64, .chr_count = 0, .data_seed = 1, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 1, .data_seed = 2})
      .Image({.prg_count = 2, .chr_count = 2, .data_seed = 3, .random_data = true})
      .Image({.prg_count = 64, .chr_count = 8, .data_seed = 4, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 5})
      .Image({.prg_count = 30, .chr_count = 0, .data_seed = 6, .random_data = true});
  pack.Patch(pack.ImageOffsets()[5] + 300'000, "NES\x1A");
  return pack;
}

// A DAT that knows the first image as it is and the third with a wrong
// CRC-32.
std::string DatFor(const PackBuilder& pack) {
  const auto hashes = [&](int image, std::size_t declared) {
    return HashRom(std::span(pack.Data()).subspan(pack.ImageOffsets()[image], declared));
  };
  const RomHashes first = hashes(0, 16 + 64 * 16384);
  const RomHashes third = hashes(2, 16 + 2 * 16384 + 2 * 8192);
  return "game ( name \"First\" rom ( name \"First.nes\" size " +
         std::to_string(first.length - 16) + " crc " + first.crc32 + " sha1 " + first.sha1 +
         " ) )\ngame ( name \"Third\" rom ( name \"Third.nes\" size " +
         std::to_string(third.length - 16) + " crc 0badc0de sha1 " + third.sha1 + " ) )\n";
}

TEST(TwoThreadExtractTest, WritesAndTellsWhatTheWalkAloneDoes) {
  TempDir dir;
  const PackBuilder pack = MixedPack();
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  const std::unique_ptr<Listed> listed = List(pack_path);
  ASSERT_EQ(listed->list.Count(), 8);
  DatLibrary dats;
  dats.Add(ParseDat(DatFor(pack), "set.dat"));
  const Bytes old = {'o', 'l', 'd'};

  const struct Case {
    const char* name;
    Options options;
  } cases[] = {
      {"the pack's names", {}},
      {"full names", {.names = NameRule::kFull}},
      {"names taken, replaced", {.present = {{"TWIN", old}, {"LATE", old}, {"BIG.NES", old}}}},
      {"names taken, no clobber", {.no_clobber = true, .present = {{"TWIN", old}, {"LATE", old}}}},
      {"full names taken, no clobber",
       {.names = NameRule::kFull, .no_clobber = true, .present = {{"TWIN (2).nes", old}}}},
      {"clean, checked against a DAT",
       {.names = NameRule::kDat, .clean = true, .dats = &dats, .present = {{"First.nes", old}}}},
  };
  for (const Case& c : cases) {
    const Walked alone = Walk(pack_path, *listed, dir.File("alone"), c.options, false);
    const Walked alongside = Walk(pack_path, *listed, dir.File("alongside"), c.options, true);

    EXPECT_GE(alone.counts[0], 3) << c.name;
    EXPECT_EQ(alongside.files, alone.files) << c.name;
    EXPECT_EQ(alongside.rows, alone.rows) << c.name;
    EXPECT_EQ(alongside.counts, alone.counts) << c.name;
    EXPECT_EQ(alongside.first_refusal, alone.first_refusal) << c.name;
    EXPECT_EQ(alongside.ended_by, alone.ended_by) << c.name;
  }
}

// A pack changed since its scan: the signatures tell nothing, and the rows
// are copied in turn; the header cut off ends the walk at the fourth image.
TEST(TwoThreadExtractTest, APackCutSinceItsScanEndsTheWalkAsAlone) {
  TempDir dir;
  const PackBuilder pack = MixedPack();
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  const std::unique_ptr<Listed> listed = List(pack_path);
  fs::resize_file(pack_path, pack.ImageOffsets()[3] + 3);

  const Walked alone = Walk(pack_path, *listed, dir.File("alone"), {}, false);
  const Walked alongside = Walk(pack_path, *listed, dir.File("alongside"), {}, true);

  EXPECT_EQ(alone.ended_by, "pack.bin: Read beyond end of file");
  EXPECT_EQ(alone.files.count("LATE"), 0u);
  EXPECT_EQ(alongside.files, alone.files);
  EXPECT_EQ(alongside.rows, alone.rows);
  EXPECT_EQ(alongside.counts, alone.counts);
  EXPECT_EQ(alongside.ended_by, alone.ended_by);
}

// A front end whose listener raises at the first row: that ends the walk,
// and the files of the rows copied ahead of it are removed.
TEST(TwoThreadExtractTest, AListenerThatRaisesLeavesNoLaterFile) {
  class Raising : public ExtractListener {
   public:
    void RowDone(const RowOutcome&) override { throw std::runtime_error("stop"); }
  };
  TempDir dir;
  const PackBuilder pack = MixedPack();
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  const std::unique_ptr<Listed> listed = List(pack_path);
  const std::string folder = dir.File("out");
  fs::create_directory(folder);
  const std::vector<bool> none;
  FileRecord pack_file;
  Raising raising;

  const Result<ExtractReport> report = ExtractRows({.list = listed->list,
                                                    .selected = none,
                                                    .pack_path = pack_path,
                                                    .folder = folder,
                                                    .signatures = &listed->signatures,
                                                    .all = true},
                                                   pack_file, &raising);

  ASSERT_TRUE(report.ok());
  ASSERT_FALSE(report->completion.ok());
  EXPECT_EQ(report->completion.failure().detail, "stop");

  const std::map<std::string, Bytes> files = FilesIn(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "FIRST");
}

// Runs in a child process: both walks with files limited to limit bytes,
// as on a disk that fills up at the first large image. Exits with 0 when
// they left the same files, told the same rows and ended alike; prints what
// differs.
[[noreturn]] void WalkBothUnderSizeLimit(const std::string& pack_path, const std::string& alone,
                                         const std::string& alongside, std::uint64_t limit) {
  const std::unique_ptr<Listed> listed = List(pack_path);
  testing::LimitFileSize(limit);
  // A file at a later row's name stays as it is, as the walk alone never
  // gets that far.
  const Options options{.present = {{"AFTER", {'o', 'l', 'd'}}}};
  const Walked one = Walk(pack_path, *listed, alone, options, false);
  const Walked two = Walk(pack_path, *listed, alongside, options, true);
  for (const std::string& row : two.rows) std::fprintf(stderr, "told %s\n", row.c_str());
  std::fprintf(stderr, "ended by %s\n", two.ended_by.c_str());
  std::_Exit(one == two ? 0 : 1);
}

TEST(TwoThreadExtractDeathTest, ADiskFullAtOneRowLeavesNoFileOfALaterRow) {
  // The child must see the parent's folder, so it is forked, not started anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  PackBuilder pack;
  for (const char* name : {"SMALL", "FILLS", "AFTER", "LAST"}) pack.Name(name);
  pack.EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 1})
      .Image({.prg_count = 128, .chr_count = 0, .data_seed = 2, .random_data = true})
      .Image({.prg_count = 2, .chr_count = 1, .data_seed = 3})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 4});
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  const std::uint64_t limit = 2'000'000;

  EXPECT_EXIT(WalkBothUnderSizeLimit(pack_path, dir.File("alone"), dir.File("alongside"), limit),
              ::testing::ExitedWithCode(0), "ended by FILLS: Disk full");

  const std::map<std::string, Bytes> files = FilesIn(dir.File("alongside"));
  EXPECT_EQ(files, FilesIn(dir.File("alone")));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("FILLS").size(), limit);
  EXPECT_EQ(files.at("AFTER"), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace kestrix

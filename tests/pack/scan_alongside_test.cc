// The walks over a list that a scan is still filling on another thread:
// extracting, the same files, the same rows told and the same outcome as the
// walk after the scan, whichever way the scan ends; describing, the same
// rows and descriptions.
#include "pack/scan_alongside.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_record.h"
#include "common/game_list.h"
#include "extract/extract_rows.h"
#include "ident/describe_rows.h"
#include "ident/image_description.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"
#include "pack/signature_index.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;

// Every row told, in order, with what became of it.
class RowLog : public ExtractListener {
 public:
  void RowDone(const RowOutcome& row) override {
    rows.push_back(std::to_string(row.index) + " " + std::to_string(static_cast<int>(row.result)) +
                   " " + fs::path(row.path).filename().string());
  }
  std::vector<std::string> rows;
};

// What a run left: the files written, the rows told and the outcomes.
struct RunRecord {
  std::map<std::string, Bytes> files;
  std::vector<std::string> rows;
  bool opened = true;
  std::optional<Failure> scan_failure;
  int written = 0, refused = 0, no_image = 0;
  std::optional<Failure> ended_by;
  int row_count = 0;
};

RunRecord Collect(const std::string& folder, const Result<PackListing>& scan,
                  const ExtractReport& report, const RowLog& log, const GameList& list) {
  RunRecord run;
  for (const auto& entry : fs::directory_iterator(folder)) {
    run.files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  }
  run.rows = log.rows;
  run.opened = scan.ok();
  if (const Failure* failure = FailureIn(scan)) run.scan_failure = *failure;
  run.written = report.written;
  run.refused = report.refused;
  run.no_image = report.no_image;
  if (!report.completion.ok()) run.ended_by = report.completion.failure();
  run.row_count = list.Count();
  return run;
}

RunRecord AfterTheScan(const std::string& pack_path, const std::string& folder, NameRule names) {
  GameList list;
  SignatureIndex signatures;
  FileRecord scan_file;
  ScanHost host;
  const Result<PackListing> scan = ListPack(scan_file, pack_path, list, host, &signatures);
  const std::vector<bool> selected(static_cast<std::size_t>(list.Count()), true);
  RowLog log;
  FileRecord pack_file;
  const ExtractReport report = *ExtractRows({.list = list,
                                             .selected = selected,
                                             .pack_path = pack_path,
                                             .folder = folder,
                                             .make_folder = true,
                                             .names = names,
                                             .signatures = &signatures},
                                            pack_file, &log);
  return Collect(folder, scan, report, log, list);
}

RunRecord AlongsideTheScan(const std::string& pack_path, const std::string& folder,
                           NameRule names) {
  GameList list;
  SignatureIndex signatures;
  ScanHost host;
  const std::unique_ptr<ScanAlongside> started =
      ScanAlongside::Start(pack_path, list, host, &signatures);
  if (!started) {
    ADD_FAILURE() << "no scan alongside";
    return {};
  }
  ScanAlongside& scan = *started;
  EXPECT_TRUE(scan.WaitForScan());
  const std::vector<bool> none;
  RowLog log;
  FileRecord pack_file;
  const ExtractReport report = *ExtractRows({.list = list,
                                             .selected = none,
                                             .pack_path = pack_path,
                                             .folder = folder,
                                             .make_folder = true,
                                             .names = names,
                                             .signatures = &signatures,
                                             .all = true,
                                             .feed = &scan},
                                            pack_file, &log);
  const Result<PackListing>& outcome = scan.Outcome();
  return Collect(folder, outcome, report, log, list);
}

struct Case {
  const char* name;
  PackBuilder pack;
  std::optional<std::size_t> cut;  // the pack's length, when cut short
  NameRule names = NameRule::kPack;

  Bytes Contents() const {
    testing::Bytes bytes = pack.Data();
    if (cut) bytes.resize(*cut);
    return bytes;
  }
};

// Packs whose scans end every way; the rows the walks are told are the
// same whichever way.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    PackBuilder pack;
    pack.Name("ONE").Name("TWO").Name("THREE").Name("FOUR").Name("FIVE").EndRecord().Gap(30);
    for (int i = 0; i < 3; ++i)
      pack.Image({.prg_count = 2, .chr_count = 1, .data_seed = 40u + static_cast<unsigned>(i)});
    cases.push_back({"more names than images", pack, std::nullopt});
  }
  {
    PackBuilder pack;
    pack.Name("ONLY").EndRecord().Gap(3);
    for (int i = 0; i < 5; ++i)
      pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 50u + static_cast<unsigned>(i)});
    cases.push_back({"more images than names", pack, std::nullopt});
    cases.push_back({"more images than names, named in full", pack, std::nullopt, NameRule::kFull});
  }
  {
    // Late signatures cut two copies short; the scan takes them for images.
    PackBuilder pack;
    pack.Name("LONG").Name("NEXT").Name("LAST").EndRecord().Gap(9);
    pack.Image({.prg_count = 40, .chr_count = 0, .data_seed = 61, .random_data = true});
    pack.Image({.prg_count = 20, .chr_count = 8, .data_seed = 62, .random_data = true});
    pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 63});
    pack.Patch(pack.ImageOffsets()[0] + 300'000, "NES\x1A");
    pack.Patch(pack.ImageOffsets()[1] + 270'001, "NES\x1A");
    cases.push_back({"late signatures", pack, std::nullopt});
    // Cut inside the second image: the scan fails, the rows before stay.
    cases.push_back({"cut pack", pack, pack.ImageOffsets()[1] + 1000});
  }
  return cases;
}

TEST(ScanAlongsideTest, ExtractsAndTellsWhatTheWalkAfterTheScanDoes) {
  for (const Case& c : Cases()) {
    TempDir dir;
    const std::string pack_path = dir.File("pack.bin");
    testing::WriteFile(pack_path, c.Contents());

    const RunRecord after = AfterTheScan(pack_path, dir.File("after"), c.names);
    const RunRecord alongside = AlongsideTheScan(pack_path, dir.File("alongside"), c.names);

    EXPECT_FALSE(after.files.empty()) << c.name;
    EXPECT_EQ(alongside.files, after.files) << c.name;
    EXPECT_EQ(alongside.rows, after.rows) << c.name;
    EXPECT_EQ(alongside.opened, after.opened) << c.name;
    EXPECT_EQ(alongside.scan_failure, after.scan_failure) << c.name;
    EXPECT_EQ(alongside.written, after.written) << c.name;
    EXPECT_EQ(alongside.refused, after.refused) << c.name;
    EXPECT_EQ(alongside.no_image, after.no_image) << c.name;
    EXPECT_EQ(alongside.ended_by, after.ended_by) << c.name;
    EXPECT_EQ(alongside.row_count, after.row_count) << c.name;
  }
}

// What a description walk visited: each row, and what it told of its image.
std::vector<std::string> Described(const std::string& pack_path, bool alongside,
                                   std::optional<Failure>& ended) {
  GameList list;
  ScanHost host;
  std::unique_ptr<ScanAlongside> scan;
  if (alongside) {
    scan = ScanAlongside::Start(pack_path, list, host, nullptr);
    EXPECT_TRUE(scan);
  } else {
    FileRecord scan_file;
    EXPECT_TRUE(ListPack(scan_file, pack_path, list, host).ok());
  }
  std::vector<std::string> visited;
  FileRecord pack_file;
  const Result<DescribedRows> outcome = DescribeRows(
      pack_file, pack_path, list, {},
      [&](int index, const ImageDescription* description) {
        std::string line = std::to_string(index);
        if (description != nullptr) {
          line += " " + std::to_string(description->length) + " " + description->hashes.sha1 + " " +
                  description->hashes.crc32;
          for (const std::string& warning : description->warnings) line += " " + warning;
        }
        visited.push_back(line);
      },
      scan ? &*scan : nullptr);
  if (const Failure* failure = FailureIn(outcome)) ended = *failure;
  if (scan) scan->Outcome();
  return visited;
}

// Describing the rows while the scan goes on visits the same rows with the
// same descriptions as describing them after it.
TEST(ScanAlongsideTest, DescribesWhatTheWalkAfterTheScanDescribes) {
  for (const Case& c : Cases()) {
    TempDir dir;
    const std::string pack_path = dir.File("pack.bin");
    testing::WriteFile(pack_path, c.Contents());
    std::optional<Failure> after_status;
    std::optional<Failure> alongside_status;
    const std::vector<std::string> after = Described(pack_path, false, after_status);
    const std::vector<std::string> alongside = Described(pack_path, true, alongside_status);
    EXPECT_FALSE(after.empty()) << c.name;
    EXPECT_EQ(alongside, after) << c.name;
    EXPECT_EQ(alongside_status, after_status) << c.name;
  }
}

// A pack that cannot be opened ends the listing before any scan: the walk
// is never started.
TEST(ScanAlongsideTest, APackThatCannotBeOpenedIsToldBeforeAnyScan) {
  TempDir dir;
  GameList list;
  ScanHost host;
  const std::unique_ptr<ScanAlongside> scan =
      ScanAlongside::Start(dir.File("missing.bin"), list, host, nullptr);
  ASSERT_TRUE(scan);
  EXPECT_FALSE(scan->WaitForScan());
  EXPECT_FALSE(scan->Outcome().ok());
  EXPECT_FALSE(scan->WaitForRow(0));
}

}  // namespace
}  // namespace kestrix

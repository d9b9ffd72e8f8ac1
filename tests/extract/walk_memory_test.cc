// Memory that runs out at any allocation of an extraction walk, on one
// thread or two: the walk ends with "Out of memory" in its report, or
// completes, and never raises. Allocations fail after a given number
// (support/allocation_limit.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/result.h"
#include "extract/extract_rows.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"
#include "pack/signature_index.h"
#include "pack_builder/pack_builder.h"
#include "support/allocation_limit.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::PackBuilder;
using testing::TempDir;

TEST(WalkMemoryTest, MemoryRunningOutAnywhereEndsTheWalkWithoutRaising) {
  TempDir dir;
  PackBuilder pack;
  pack.Name("ONE").Name("TWO").Name("THREE").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 1})
      .Image({.prg_count = 2, .chr_count = 0, .data_seed = 2})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 3});
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  GameList list;
  SignatureIndex signatures;
  FileRecord scan_file;
  ScanHost host;
  EXPECT_TRUE(ListPack(scan_file, pack_path, list, host, &signatures).ok());
  const std::vector<bool> none;
  const std::string folder = dir.File("out");

  for (const bool two_threads : {false, true}) {
    bool completed = false;
    for (long allowed = 0; allowed < 5000 && !completed; ++allowed) {
      fs::remove_all(folder);
      FileRecord pack_file;
      bool raised = false;
      std::optional<Result<ExtractReport>> report;
      const ExtractRequest request{.list = list,
                                   .selected = none,
                                   .pack_path = pack_path,
                                   .folder = folder,
                                   .make_folder = true,
                                   .clean = allowed % 2 == 1,
                                   .signatures = &signatures,
                                   .all = true,
                                   .copy_alongside = two_threads};
      testing::SetAllocationsLeft(allowed);
      try {
        report.emplace(ExtractRows(request, pack_file));
      } catch (...) {
        raised = true;
      }
      testing::SetAllocationsLeft(-1);
      ASSERT_FALSE(raised) << allowed << " allocations, two threads: " << two_threads;
      if (raised) continue;
      if (!report->ok()) {
        // Memory that ran out before any row, making the folder or the walk.
        EXPECT_EQ(report->failure().kind, FailureKind::kOutOfMemory) << allowed;
      } else if (!(*report)->completion.ok()) {
        EXPECT_EQ((*report)->completion.failure().kind, FailureKind::kOutOfMemory) << allowed;
      } else {
        completed = (*report)->written == 3;
      }
    }
    EXPECT_TRUE(completed) << "two threads: " << two_threads;
  }
}

// A walk that a failure ends after a row was written and told (the
// window's walk meets a row without an image), with memory running out
// anywhere, even while that failure is taken: the report counts every file
// it told as written.
TEST(WalkMemoryTest, TheReportKeepsTheRowsToldWhateverEndsTheWalk) {
  class WrittenCounter : public ExtractListener {
   public:
    void RowDone(const RowOutcome& row) override {
      if (row.result == RowResult::kWritten) ++written;
    }
    int written = 0;
  };
  TempDir dir;
  PackBuilder pack;
  pack.Name("ONE").Name("NO IMAGE").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 1});
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  GameList list;
  FileRecord scan_file;
  ScanHost host;
  EXPECT_TRUE(ListPack(scan_file, pack_path, list, host).ok());
  ASSERT_EQ(list.Count(), 2);
  const std::vector<bool> both = {true, true};
  const std::string folder = dir.File("out");
  const ExtractRequest request{.list = list,
                               .selected = both,
                               .pack_path = pack_path,
                               .folder = folder,
                               .policy = RowPolicy::kWindow};

  bool ended_by_the_row = false;
  for (long allowed = 0; allowed < 5000 && !ended_by_the_row; ++allowed) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    FileRecord pack_file;
    WrittenCounter told;
    std::optional<Result<ExtractReport>> report;
    testing::SetAllocationsLeft(allowed);
    report.emplace(ExtractRows(request, pack_file, &told));
    testing::SetAllocationsLeft(-1);
    if (!report->ok()) {
      EXPECT_EQ(told.written, 0) << allowed;
      continue;
    }
    const ExtractReport& walked = **report;
    EXPECT_EQ(walked.written, told.written) << allowed << " allocations";
    ASSERT_FALSE(walked.completion.ok()) << allowed;
    ended_by_the_row = walked.completion.failure().kind == FailureKind::kNotANumber;
  }
  EXPECT_TRUE(ended_by_the_row);
}

}  // namespace
}  // namespace kestrix

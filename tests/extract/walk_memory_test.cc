// Memory that runs out at any allocation of an extraction walk, on one
// thread or two: the walk ends with "Out of memory" in its report, or
// completes, and never raises. Allocations fail after a given number
// (support/allocation_limit.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_record.h"
#include "common/game_list.h"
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
      ExtractReport report;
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
        report = ExtractRows(request, pack_file);
      } catch (...) {
        raised = true;
      }
      testing::SetAllocationsLeft(-1);
      ASSERT_FALSE(raised) << allowed << " allocations, two threads: " << two_threads;
      if (report.ended_by) {
        EXPECT_EQ(report.ended_by->kind, FailureKind::kOutOfMemory) << allowed;
      } else if (!report.folder_failure) {
        completed = report.written == 3;
      }
    }
    EXPECT_TRUE(completed) << "two threads: " << two_threads;
  }
}

}  // namespace
}  // namespace kestrix

// A walk that a failure ends at a row: the report names the row and what its
// output holds; a clean file is whole or none, and a clean copy stops at the
// next image wherever it starts after the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/failure.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "extract/extract_rows.h"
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

// A pack whose copies fail with the system's EIO where they reach offset
// fail_at, after copying the bytes before it, as a medium that fails under
// the copy.
class FailingPackFile : public FileRecord {
 public:
  explicit FailingPackFile(std::int64_t fail_at) : fail_at_(fail_at) {}

  std::int64_t CopyTo(FileRecord& output, std::int64_t count) override {
    const std::int64_t allowed = std::clamp<std::int64_t>(fail_at_ - Position(), 0, count);
    const std::int64_t copied = FileRecord::CopyTo(output, allowed);
    if (copied < count) throw EInOutError(FailureFromErrno(EIO, Path()));
    return copied;
  }

 private:
  std::int64_t fail_at_;
};

std::map<std::string, Bytes> FilesIn(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  }
  return files;
}

class WalkEndTest : public ::testing::Test {
 protected:
  WalkEndTest() {
    pack_.Name("FIRST").Name("FAILS").Name("AFTER").EndRecord();
    pack_.Image({.prg_count = 1, .chr_count = 1, .data_seed = 1})
        .Image({.prg_count = 2, .chr_count = 1, .data_seed = 2, .random_data = true})
        .Image({.prg_count = 1, .chr_count = 0, .data_seed = 3});
    pack_.WriteTo(pack_path_);
    fs::create_directory(folder_);
  }

  std::int64_t OffsetOf(int image) const {
    return static_cast<std::int64_t>(pack_.ImageOffsets()[static_cast<std::size_t>(image)]);
  }

  // Walks every row of list through pack_file.
  ExtractReport Walk(const GameList& list, FileRecord& pack_file, bool clean) {
    const std::vector<bool> none;
    return *ExtractRows({.list = list,
                         .selected = none,
                         .pack_path = pack_path_,
                         .folder = folder_,
                         .clean = clean,
                         .all = true},
                        pack_file);
  }

  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  PackBuilder pack_;
};

// Whatever ends the walk at the second row, the report names that row and
// its file: the bytes a copy wrote stay (the rows before are whole, none
// after is made), while a clean file is none and an old file at its name
// stays as it was.
TEST_F(WalkEndTest, AFailedCopyIsToldWithItsRowAndWhatItsFileHolds) {
  const Bytes old = {'o', 'l', 'd'};
  const std::int64_t failing_image = 2 * 16384 + 8192 + 144;
  const struct Case {
    const char* name;
    bool clean;
    bool old_file;
    bool header_cut;  // the row's image starts 3 bytes before the pack's end
    std::int64_t written;
    std::int64_t wanted;
    std::string reason;
  } cases[] = {
      {"a copy that fails", false, false, false, 20'000, failing_image, "I/O error 5"},
      {"a copy that fails, over a file", false, true, false, 20'000, failing_image, "I/O error 5"},
      {"a header cut off", false, false, true, 0, 0, "Read beyond end of file"},
      {"a clean copy that fails", true, false, false, 0, failing_image - 128, "I/O error 5"},
      {"a clean copy that fails, over a file", true, true, false, 0, failing_image - 128,
       "I/O error 5"},
      {"a clean header cut off, over a file", true, true, true, 0, 0, "Read beyond end of file"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    if (c.old_file) testing::WriteFile(folder_ + "/FAILS", old);
    GameList list;
    list.Add({.name = "FIRST", .number = 1});
    list.Add({.name = "FAILS", .number = 2});
    list.Add({.name = "AFTER", .number = 3});
    const std::int64_t failing_offset =
        c.header_cut ? static_cast<std::int64_t>(pack_.Size()) - 3 : OffsetOf(1);
    list.SetImage(0, static_cast<std::int32_t>(OffsetOf(0)), "");
    list.SetImage(1, static_cast<std::int32_t>(failing_offset), "");
    list.SetImage(2, static_cast<std::int32_t>(OffsetOf(2)), "");
    FailingPackFile pack_file(OffsetOf(1) + 20'000);

    const ExtractReport report = Walk(list, pack_file, c.clean);

    ASSERT_FALSE(report.completion.ok()) << c.name;
    EXPECT_EQ(Reason(report.completion.failure()), c.reason) << c.name;
    EXPECT_EQ(report.completion.failure().path, pack_path_) << c.name;
    ASSERT_TRUE(report.ended_at) << c.name;
    EXPECT_EQ(report.ended_at->index, 1) << c.name;
    const LeftOutput& left = report.ended_at->output;
    EXPECT_EQ(left.path, folder_ + "/FAILS") << c.name;
    EXPECT_EQ(left.kept, !c.clean) << c.name;
    EXPECT_EQ(left.written, c.written) << c.name;
    EXPECT_EQ(left.wanted, c.wanted) << c.name;
    EXPECT_EQ(report.written, 1) << c.name;
    EXPECT_FALSE(pack_file.IsOpen()) << c.name;

    // The folder holds the first row's file and what the failing row left;
    // no temporary file stays.
    const std::map<std::string, Bytes> files = FilesIn(folder_);
    EXPECT_EQ(files.count("FIRST"), 1u) << c.name;
    EXPECT_EQ(files.count("AFTER"), 0u) << c.name;
    const std::size_t expected_files = c.clean && !c.old_file ? 1 : 2;
    EXPECT_EQ(files.size(), expected_files) << c.name;
    if (c.clean && c.old_file) {
      EXPECT_EQ(files.at("FAILS"), old) << c.name;
    } else if (!c.clean) {
      const auto from = static_cast<std::ptrdiff_t>(OffsetOf(1));
      EXPECT_EQ(files.at("FAILS"),
                Bytes(pack_.Data().begin() + from, pack_.Data().begin() + from + c.written))
          << c.name;
    }
  }
}

// A clean file that is whole replaces what was at its name, and no
// temporary file stays beside it.
TEST_F(WalkEndTest, AWholeCleanFileTakesItsNameAlone) {
  testing::WriteFile(folder_ + "/FAILS", {'o', 'l', 'd'});
  GameList list;
  FileRecord scan_file;
  ScanHost host;
  EXPECT_TRUE(ListPack(scan_file, pack_path_, list, host).ok());
  FileRecord pack_file;

  const ExtractReport report = Walk(list, pack_file, true);

  EXPECT_TRUE(report.completion.ok());
  EXPECT_EQ(report.written, 3);
  const std::map<std::string, Bytes> files = FilesIn(folder_);
  ASSERT_EQ(files.size(), 3u);
  const auto from = static_cast<std::ptrdiff_t>(OffsetOf(1));
  EXPECT_EQ(files.at("FAILS"), Bytes(pack_.Data().begin() + from,
                                     pack_.Data().begin() + from + 16 + 2 * 16384 + 8192));
}

// A header that declares more PRG than lies before the next image: the
// clean copy ends where the next image starts, told as cut short by it,
// with the scan's signatures or without, on one thread or two; the default
// copy keeps its bounds (the image length, the next image after the first
// block).
TEST(CleanBoundTest, ACleanCopyStopsAtTheNextImageAfterTheHeader) {
  TempDir dir;
  PackBuilder pack;
  pack.Name("LONG").Name("NEXT").Name("LAST").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 1, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 1, .data_seed = 2})
      .Image({.prg_count = 2, .chr_count = 0, .data_seed = 3});
  const std::size_t first = pack.ImageOffsets()[0];
  pack.Patch(first + 4, "\x04");  // PRG 4: 65,552 bytes declared, 16,528 there
  const std::string pack_path = dir.File("pack.bin");
  pack.WriteTo(pack_path);
  const std::int64_t there = 16 + 16384 + 128;
  const std::int64_t declared = 16 + 4 * 16384;

  struct Listed {
    GameList list;
    SignatureIndex signatures;
  } listed;
  FileRecord scan_file;
  ScanHost host;
  EXPECT_TRUE(ListPack(scan_file, pack_path, listed.list, host, &listed.signatures).ok());
  ASSERT_EQ(listed.list[1].offset, static_cast<std::int32_t>(first + there));

  const struct Case {
    const char* name;
    bool clean;
    bool signatures;
    bool alongside;
    std::int64_t length;
  } cases[] = {
      {"clean", true, false, false, there},
      {"clean, with the signatures", true, true, false, there},
      {"clean, with the signatures, on two threads", true, true, true, there},
      // The next image lies in the first block: the image length bounds it.
      {"default", false, true, true, 4 * 16384 + 144},
  };
  for (const Case& c : cases) {
    const std::string folder = dir.File("out");
    fs::remove_all(folder);
    std::vector<RowOutcome> rows;
    struct Listener : ExtractListener {
      explicit Listener(std::vector<RowOutcome>& rows) : rows(rows) {}
      void RowDone(const RowOutcome& row) override { rows.push_back(row); }
      std::vector<RowOutcome>& rows;
    } listener(rows);
    const std::vector<bool> first_only = {true};
    FileRecord pack_file;
    const ExtractReport report =
        *ExtractRows({.list = listed.list,
                      .selected = first_only,
                      .pack_path = pack_path,
                      .folder = folder,
                      .make_folder = true,
                      .clean = c.clean,
                      .signatures = c.signatures ? &listed.signatures : nullptr,
                      .copy_alongside = c.alongside},
                     pack_file, &listener);

    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(rows[0].length, c.length) << c.name;
    const Bytes written = ReadWholeFile(folder + "/LONG");
    ASSERT_EQ(static_cast<std::int64_t>(written.size()), c.length) << c.name;
    EXPECT_TRUE(std::equal(written.begin(), written.end(),
                           pack.Data().begin() + static_cast<std::ptrdiff_t>(first)))
        << c.name;
    if (c.clean) {
      EXPECT_EQ(rows[0].cut, CopyCut::kNextImage) << c.name;
      EXPECT_EQ(rows[0].wanted, declared) << c.name;
      EXPECT_EQ(report.cut_short, 1) << c.name;
    } else {
      EXPECT_EQ(report.cut_short, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrix

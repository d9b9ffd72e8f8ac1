// A file record served from memory must be told from one open on a file
// with the same bytes by nothing but speed: every operation returns and
// raises the same, through cuts made while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/operating_system.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::TempDir;

// 13 * 256 is a multiple of 256, so i * 13 alone would repeat every 256 bytes. The i / 251 term
// breaks that up, and a read taken 256 bytes off gives different values.
Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 251);
  return bytes;
}

// What an operation gave back, or the failure it raised, as text.
std::string Outcome(const std::function<std::string()>& call) {
  // Only EInOutError becomes text; any other exception passes through and fails the test. The text
  // includes the path of the failure, which is why both records must be bound to the same one.
  try {
    return call();
  } catch (const EInOutError& error) {
    return "raised " + Describe(error.failure());
  }
}

// The record on disk and the one in memory, over the same bytes and the same
// path, given the same operations.
class FileRecordMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("pack.bin");
    testing::WriteFile(path_, content_);
    disk_.Bind(path_);
    memory_.ServeFromMemory(content_);
    memory_.Bind(path_);
  }

  // Runs op on both records; both must give the same.
  void Both(const std::string& what, const std::function<std::string(FileRecord&)>& op) {
    // The operation runs exactly once on each record, so seeks and reads move the two in step and
    // the next comparison starts from equal positions. The ASSERT leaves only this helper: the
    // calling test goes on unless it asks HasFatalFailure.
    const std::string on_disk = Outcome([&] { return op(disk_); });
    const std::string in_memory = Outcome([&] { return op(memory_); });
    ASSERT_EQ(in_memory, on_disk) << what;
  }

  void Open() {
    Both("open", [](FileRecord& file) {
      const std::optional<Failure> failure = file.OpenForReading();
      return failure ? Describe(*failure) : "opened";
    });
  }

  std::string Read(FileRecord& file, std::int64_t count, bool full) {
    // A negative count is taken as 0, and the extra byte keeps the buffer from being empty: -5
    // gives one byte. The 0xEE fill makes a byte that was counted but not delivered show up as
    // 238.
    Bytes buffer(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) + 1, 0xEE);
    // ReadFull either delivers all of count or raises, so count is the right number for it. The
    // counted read replaces it with what it returned.
    std::int64_t got = count;
    if (full) {
      file.ReadFull(buffer.data(), count);
    } else {
      got = file.Read(buffer.data(), count);
    }
    std::string text = std::to_string(got) + " bytes, then at " + std::to_string(file.Position());
    for (std::int64_t i = 0; i < got; ++i) text += ' ' + std::to_string(buffer[i]);
    return text;
  }

  TempDir dir_;
  std::string path_;
  // Declared before the records, so it is destroyed after them and the bytes outlast the record
  // that serves them.
  const Bytes content_ = Counting(300'000);
  FileRecord disk_;
  FileRecord memory_;
};

TEST_F(FileRecordMemoryTest, EveryOperationGivesWhatTheFileGives) {
  struct Step {
    const char* what;
    std::function<std::string(FileRecord&)> op;
  };
  // The steps run in this order on one pair of records, and each starts from the state the last
  // one left, so moving one changes what the later ones test. The read across the end asks for 8
  // bytes with 3 left, and the short full read asks for 11 with 10 left.
  const Step steps[] = {
      {"read before opening", [&](FileRecord& f) { return Read(f, 1, false); }},
      {"open", [](FileRecord& f) { return f.OpenForReading() ? "failed" : "opened"; }},
      {"size", [](FileRecord& f) { return std::to_string(f.Size()); }},
      {"read 10", [&](FileRecord& f) { return Read(f, 10, false); }},
      {"read 0", [&](FileRecord& f) { return Read(f, 0, false); }},
      {"read -5", [&](FileRecord& f) { return Read(f, -5, false); }},
      {"seek 3 before the end",
       [](FileRecord& f) { return f.Seek(299'997), std::to_string(f.Position()); }},
      {"read across the end", [&](FileRecord& f) { return Read(f, 8, false); }},
      {"at end", [](FileRecord& f) { return f.AtEnd() ? "yes" : "no"; }},
      {"seek past the end", [](FileRecord& f) { return f.Seek(400'000), "sought"; }},
      {"read past the end", [&](FileRecord& f) { return Read(f, 4, false); }},
      {"full read past the end", [&](FileRecord& f) { return Read(f, 4, true); }},
      {"seek -1", [](FileRecord& f) { return f.Seek(-1), "sought"; }},
      {"seek 299990", [](FileRecord& f) { return f.Seek(299'990), "sought"; }},
      {"full read short", [&](FileRecord& f) { return Read(f, 11, true); }},
      {"where a short full read left it",
       [](FileRecord& f) { return std::to_string(f.Position()); }},
      {"write", [](FileRecord& f) { return std::to_string(f.Write("x", 1)); }},
      {"write nothing", [](FileRecord& f) { return std::to_string(f.Write("x", 0)); }},
      {"close", [](FileRecord& f) { return f.Close(), "closed"; }},
      {"close again", [](FileRecord& f) { return f.Close(), "closed"; }},
      {"at end once closed", [](FileRecord& f) { return f.AtEnd() ? "yes" : "no"; }},
      {"reopened at 0",
       [](FileRecord& f) { return f.OpenForReading(), std::to_string(f.Position()); }},
  };
  // A mismatch does not stop the loop, so the first failing step is the one to look at; those
  // after it may fail only because the records are no longer in step.
  for (const Step& step : steps) Both(step.what, step.op);
}

TEST_F(FileRecordMemoryTest, ReadsAtRandomPlacesGiveTheFilesBytes) {
  Open();
  // The fixed seed gives the same places and counts on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int i = 0; i < 500; ++i) {
    // The range goes 100 bytes past the end of the content, so some seeks land where nothing can
    // be read.
    const auto at = std::uniform_int_distribution<std::int64_t>(0, 300'100)(random);
    const std::int64_t count = i % 25 == 0
                                   ? std::uniform_int_distribution<std::int64_t>(0, 280'000)(random)
                                   : std::uniform_int_distribution<std::int64_t>(0, 3000)(random);
    // Half the reads go on where the last one ended.
    if (i % 2 == 1) Both("seek", [&](FileRecord& f) { return f.Seek(at), "sought"; });
    // Every third read is a full one. Near the end it raises instead of coming up short, and then
    // both records must raise the same failure.
    Both("read " + std::to_string(count),
         [&](FileRecord& f) { return Read(f, count, i % 3 == 0); });
    // The records may be out of step after a mismatch, and each later round would only report that
    // again.
    if (HasFatalFailure()) return;
  }
}

// Another program cuts the file while it is open: reads come up short where
// it now ends, the size stays the one of the opening, and the next opening
// sees the cut file.
TEST_F(FileRecordMemoryTest, AFileCutWhileOpenReadsShortUntilReopened) {
  Open();
  Both("seek", [](FileRecord& f) { return f.Seek(99'990), "sought"; });
  // The cut goes by the path, behind the back of the open disk record. The memory record is handed
  // the shorter bytes while it is open too, so the next read on both meets an end at 100'000, ten
  // bytes on from the seek above.
  std::filesystem::resize_file(path_, 100'000);
  memory_.ServeFromMemory(std::span(content_).first(100'000));
  Both("read across the cut", [&](FileRecord& f) { return Read(f, 20, false); });
  Both("full read across the cut", [&](FileRecord& f) {
    // Sets the start afresh, whatever position the short read left. Five bytes remain before the
    // cut, so a full read of 20 cannot be met.
    f.Seek(99'995);
    return Read(f, 20, true);
  });
  Both("size", [](FileRecord& f) { return std::to_string(f.Size()); });
  Both("at end", [](FileRecord& f) { return f.AtEnd() ? "yes" : "no"; });
  Open();
  Both("size once reopened", [](FileRecord& f) { return std::to_string(f.Size()); });
}

TEST_F(FileRecordMemoryTest, CopiesGiveWhatTheFilesCopiesGive) {
  Open();
  struct Case {
    std::int64_t from;
    std::int64_t count;
  } cases[] = {{0, 10}, {299'990, 100}, {400'000, 5}, {5, 0}, {100, 280'000}};
  // Covers a copy from the start, one with only 10 of its 100 bytes left, one from past the end,
  // one of nothing and one of 280'000 bytes.
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.count) + " at " + std::to_string(c.from);
    Both("copy " + what, [&](FileRecord& f) {
      // The address tells which record was passed in. Each copies to a file of its own, so what
      // one wrote cannot stand in for the other's result.
      const std::string path = dir_.File(&f == &memory_ ? "from_memory" : "from_disk");
      FileRecord output;
      output.Bind(path);
      if (output.CreateForWriting()) return std::string("cannot create");
      output.Seek(3);  // the copy goes to the output's position
      f.Seek(c.from);
      const std::int64_t copied = f.CopyTo(output, c.count);
      std::string text = std::to_string(copied) + " copied, then at " +
                         std::to_string(f.Position()) + " and " +
                         std::to_string(output.Position()) + ":";
      // The whole file is read back by name after the close, including the three bytes in front of
      // the copy.
      output.Close();
      for (unsigned char byte : testing::ReadWholeFile(path)) text += ' ' + std::to_string(byte);
      return text;
    });
  }
}

TEST_F(FileRecordMemoryTest, OpensOverMemoryWhateverThePathAndCreatesOnDisk) {
  FileRecord file;
  file.ServeFromMemory(content_);
  file.Bind(dir_.File("missing"));
  // No file of this name is created, so the opening can only succeed from memory. The path still
  // counts, as the name given in failures.
  ASSERT_FALSE(file.OpenForReading());
  EXPECT_EQ(file.Size(), 300'000);
  unsigned char byte = 0;
  try {
    file.Seek(-1);
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), kNegativeSeek);
    EXPECT_EQ(error.failure().path, dir_.File("missing"));
  }

  // The record still has its memory content when it is bound here. The size of 0, not 300'000,
  // shows that creating starts a new file on disk, and the bytes are read back through the record
  // and then by name.
  const std::string created = dir_.File("created");
  file.Bind(created);
  ASSERT_FALSE(file.CreateForWriting());
  EXPECT_EQ(file.Size(), 0);
  EXPECT_EQ(file.Write("ab", 2), 2);
  file.Seek(1);
  EXPECT_EQ(file.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'b');
  file.Close();
  EXPECT_EQ(testing::ReadWholeFile(created), (Bytes{'a', 'b'}));
}

// Bytes the record keeps (an archive's member) open again after every close,
// in memory or in an unnamed file, until the record is bound to another file.
TEST_F(FileRecordMemoryTest, HeldBytesOpenAgainUntilTheRecordIsBoundAnew) {
  const std::string on_disk = dir_.File("disk.bin");
  testing::WriteFile(on_disk, Bytes{'d', 'i', 's', 'k'});
  for (const bool in_file : {false, true}) {
    FileRecord file;
    // Nothing exists at this path, so a successful opening has to come from the held bytes.
    file.Bind("set.zip/held.bin");
    if (in_file) {
      const os::OpenedFile unnamed = os::CreateUnnamedFile();
      ASSERT_FALSE(unnamed.failure);
      ASSERT_EQ(os::WriteAt(unnamed.handle, 0, content_.data(), 300'000).count, 300'000);
      // From here on the test leaves the handle to the record and does not close it itself.
      file.HoldFile(unnamed.handle, 300'000);
    } else {
      file.HoldInMemory(content_);
    }
    // The second round is the one that matters: the close that ends the first must not give up the
    // bytes.
    for (int opening = 0; opening < 2; ++opening) {
      ASSERT_FALSE(file.OpenForReading()) << in_file;
      EXPECT_EQ(file.Size(), 300'000) << in_file;
      unsigned char byte = 0;
      file.Seek(299'999);
      EXPECT_EQ(file.Read(&byte, 1), 1) << in_file;
      EXPECT_EQ(byte, content_[299'999]) << in_file;
      file.Close();
    }
    // Binding ends the hold. An opening would succeed with the old bytes as well, so it is the
    // size of 4 that proves the file on disk was opened.
    file.Bind(on_disk);
    ASSERT_FALSE(file.OpenForReading()) << in_file;
    EXPECT_EQ(file.Size(), 4) << in_file;
  }
}

}  // namespace
}  // namespace kestrix

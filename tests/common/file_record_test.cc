/*
 * Opens real files in a temporary folder through FileRecord and checks positions, counts, bytes
 * and error codes against known content. The usual path is to bind a name, open it for reading or
 * create it for writing, work at the record's position and close. Opening and creating hand back
 * an optional failure, which CodeOf turns into a number with 0 for success, while the operations
 * that follow raise EInOutError. Several creation tests first plant something at the output's
 * name, then look both at that name and at what it led to.
 */
#include "common/file_record.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "common/errors.h"
#include "pack_builder/pack_builder.h"
#include "support/file_size_limit.h"
#include "support/io_error.h"
#include "support/open_bytes.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

using testing::Bytes;
using testing::IoErrorCodeOf;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteFile;

// The i / 256 term keeps the pattern from repeating every 256 bytes: byte 3 is 21, and byte 259 is
// 1814, cut to 22. Data read from one block too far is therefore noticed.
Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
  return bytes;
}

class FileRecordTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(FileRecordTest, ResetRefusesWhatIsNotAReadableRegularFile) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(dir_.File("plain"), Bytes{1});
  // A file used as a folder and a name of 300 characters, over the usual limit of 255, both count
  // as an invalid name. The missing file alone reads as not found.
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir_.File("missing"), kFileNotFound},
      {dir_.path().string(), kFileAccessDenied},  // a folder
      {fifo, kFileAccessDenied},                  // would block a plain open
      {dir_.File("plain") + "/below", kInvalidFilename},
      {dir_.File(std::string(300, 'n')), kInvalidFilename},
      {"/dev/null", kFileAccessDenied},
  };
  for (const Case& c : cases) {
    // A fresh record for each path, so that it is this opening, not an earlier one, that leaves it
    // closed.
    FileRecord file;
    file.Bind(c.path);
    EXPECT_EQ(testing::CodeOf(file.OpenForReading()), c.code) << c.path;
    EXPECT_FALSE(file.IsOpen()) << c.path;
  }
}

TEST_F(FileRecordTest, ReadOnlyFileOpensForReading) {
  const std::string path = dir_.File("ro.bin");
  WriteFile(path, Counting(10));
  // With this mode an opening that also asked for write access would be refused to an ordinary
  // user.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  FileRecord file;
  file.Bind(path);
  ASSERT_EQ(testing::CodeOf(file.OpenForReading()), 0);
  EXPECT_EQ(file.Size(), 10);
  unsigned char byte = 0;
  file.Seek(3);
  file.ReadFull(&byte, 1);
  EXPECT_EQ(byte, Counting(10)[3]);
}

TEST_F(FileRecordTest, FullAndCountedReadsAtTheEnd) {
  FileRecord file;
  testing::OpenBytes(file, dir_, Counting(10));
  unsigned char buffer[16];
  // Four of the ten bytes lie beyond 6, so a counted read of 16 gives 4 and stops at 10. Reading
  // again there returns 0 and raises nothing.
  file.Seek(6);
  EXPECT_EQ(file.Read(buffer, 16), 4);
  EXPECT_EQ(file.Position(), 10);
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.Read(buffer, 16), 0);
  file.Seek(50);  // past the end is allowed
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.Read(buffer, 4), 0);
  file.Seek(8);
  // Two bytes are left at 8, so a full read of three raises where a counted one would return 2.
  // The seek that follows makes the next read independent of where this one stopped.
  EXPECT_EQ(IoErrorCodeOf([&] { file.ReadFull(buffer, 3); }), kReadBeyondEndOfFile);
  file.Seek(7);
  file.ReadFull(buffer, 3);
  EXPECT_EQ(buffer[2], Counting(10)[9]);
  EXPECT_EQ(IoErrorCodeOf([&] { file.Seek(-1); }), kNegativeSeek);
}

TEST_F(FileRecordTest, EveryOperationOnAClosedRecordRaises103) {
  // Never bound or opened. Close raises like the rest, so calling it on a record that is not open
  // is an error, not a harmless repeat.
  FileRecord file;
  unsigned char byte = 0;
  EXPECT_EQ(IoErrorCodeOf([&] { file.Read(&byte, 1); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.ReadFull(&byte, 1); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.Write(&byte, 1); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.Seek(0); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.Position(); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.Size(); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.AtEnd(); }), kFileNotOpen);
  EXPECT_EQ(IoErrorCodeOf([&] { file.Close(); }), kFileNotOpen);
}

// The read-ahead must never change what a read returns, wherever reads jump.
TEST_F(FileRecordTest, BufferedReadsMatchTheFileAtRandomPlaces) {
  const Bytes content = Counting(1'000'000);
  FileRecord file;
  testing::OpenBytes(file, dir_, content);
  std::mt19937 random(7);
  // As large as the longest count drawn below, so no read can run over it.
  Bytes buffer(600'000);
  for (int i = 0; i < 2000; ++i) {
    const std::int64_t at = std::uniform_int_distribution<std::int64_t>(0, 1'000'100)(random);
    // Every fiftieth read may be up to 600'000 bytes long; the others stay within 3000, so short
    // reads often follow each other closely.
    const std::int64_t count = i % 50 == 0
                                   ? std::uniform_int_distribution<std::int64_t>(0, 600'000)(random)
                                   : std::uniform_int_distribution<std::int64_t>(0, 3000)(random);
    // Half the reads go on where the last one ended.
    if (i % 2 == 1) file.Seek(at);
    const std::int64_t from = file.Position();
    const std::int64_t got = file.Read(buffer.data(), count);
    // The position can lie past the end, which makes the remainder negative: from 1'000'050 it is
    // -50, and the outer max turns that into 0.
    const std::int64_t expected =
        std::max<std::int64_t>(0, std::min<std::int64_t>(count, 1'000'000 - from));
    ASSERT_EQ(got, expected) << "read " << count << " at " << from;
    ASSERT_EQ(file.Position(), from + got);
    for (std::int64_t k = 0; k < got; ++k) {
      ASSERT_EQ(buffer[static_cast<std::size_t>(k)], content[static_cast<std::size_t>(from + k)])
          << "byte " << from + k;
    }
  }
}

TEST_F(FileRecordTest, RewriteEmptiesAnExistingFileAndWrites) {
  const std::string path = dir_.File("out.nes");
  // Longer than what is written below, so any old content that survived would show in the final
  // comparison.
  WriteFile(path, Counting(100));
  FileRecord out;
  out.Bind(path);
  ASSERT_EQ(testing::CodeOf(out.CreateForWriting()), 0);
  EXPECT_EQ(out.Size(), 0);
  const Bytes data = Counting(10);
  EXPECT_EQ(out.Write(data.data(), 10), 10);
  // The second write covers bytes 6 to 9 and ends exactly at the old length of 10.
  out.Seek(6);
  EXPECT_EQ(out.Write(data.data(), 4), 4);  // writing over the tail does not shorten
  out.Close();
  Bytes expected = data;
  // Bytes 0 to 5 stay from the first write, and the first four bytes of the data appear again
  // after them.
  std::copy_n(data.begin(), 4, expected.begin() + 6);
  EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(FileRecordTest, RewriteRefusesFoldersAndMissingFolders) {
  FileRecord out;
  // One record serves all three paths: a refused creation leaves it free to be bound again.
  out.Bind(dir_.path().string() + "/");
  EXPECT_NE(testing::CodeOf(out.CreateForWriting()), 0);
  out.Bind(dir_.File("no/such/folder"));
  // The missing part is a folder on the way, not the file itself, and creating does not make it.
  EXPECT_EQ(testing::CodeOf(out.CreateForWriting()), kFileNotFound);
  out.Bind(dir_.File(std::string(4200, 'x')));
  EXPECT_EQ(testing::CodeOf(out.CreateForWriting()), kInvalidFilename);
}

// Whatever stands at the name as a link, the output becomes a new regular
// file of its own in the folder: nothing is written through a symbolic link
// (also one that leads nowhere yet) or into a file that has other names.
TEST_F(FileRecordTest, CreateReplacesLinksAndNeverWritesThroughThem) {
  const std::string guard = dir_.File("guard.bin");
  const Bytes guarded = Counting(300);
  WriteFile(guard, guarded);
  const std::string folder = dir_.File("out");
  std::filesystem::create_directory(folder);
  const std::string out = folder + "/GAME.NES";
  const std::string nowhere = dir_.File("created-elsewhere");
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and get all three paths
    // as arguments.
    void (*plant)(const std::string& out, const std::string& guard, const std::string& nowhere);
  } cases[] = {
      {"symbolic link", [](auto& out, auto& guard, auto&) { symlink(guard.c_str(), out.c_str()); }},
      {"dangling link",
       [](auto& out, auto&, auto& nowhere) { symlink(nowhere.c_str(), out.c_str()); }},
      {"hard link", [](auto& out, auto& guard, auto&) { link(guard.c_str(), out.c_str()); }},
      {"link to a link",
       [](auto& out, auto& guard, auto& nowhere) {
         // Makes a chain from out to nowhere to guard, so following either link would lead to a
         // file that must not change.
         symlink(guard.c_str(), nowhere.c_str());
         symlink(nowhere.c_str(), out.c_str());
       }},
      {"link to a device", [](auto& out, auto&, auto&) { symlink("/dev/null", out.c_str()); }},
      {"link to a folder",
       [](auto& out, auto&, auto& nowhere) {
         mkdir(nowhere.c_str(), 0700);
         symlink(nowhere.c_str(), out.c_str());
       }},
  };
  const Bytes data = Counting(1000);
  for (const Case& c : cases) {
    // Clears what the last case planted. Removing a symbolic link takes away the link and not its
    // target, so the guard file survives this.
    std::filesystem::remove_all(nowhere);
    std::filesystem::remove(out);
    c.plant(out, guard, nowhere);
    // The plants ignore the results of their calls, so this makes sure that something stands at
    // the name. exists follows links and is false for a dangling one, hence the separate
    // is_symlink.
    ASSERT_TRUE(std::filesystem::is_symlink(out) || std::filesystem::exists(out)) << c.name;
    // symlink_status looks at the name itself without following it. For the dangling link this is
    // false, and the check after the write then proves that nothing was created at the far end.
    const bool nowhere_existed = std::filesystem::exists(std::filesystem::symlink_status(nowhere));

    FileRecord file;
    file.Bind(out);
    ASSERT_EQ(testing::CodeOf(file.CreateForWriting()), 0) << c.name;
    EXPECT_EQ(file.Size(), 0) << c.name;
    EXPECT_EQ(file.Write(data.data(), 1000), 1000) << c.name;
    file.Close();

    struct stat info;
    // lstat does not follow links, so a link still standing at the name would fail the regular
    // file check.
    ASSERT_EQ(lstat(out.c_str(), &info), 0) << c.name;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
    // In the hard link case the old file had two names. A count of 1 here, and 1 for the guard
    // below, shows that the output is a separate file and that the name was detached from the
    // guard.
    EXPECT_EQ(info.st_nlink, 1u) << c.name;
    EXPECT_EQ(ReadWholeFile(out), data) << c.name;
    EXPECT_EQ(ReadWholeFile(guard), guarded) << c.name;
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(nowhere)), nowhere_existed)
        << c.name;
    EXPECT_EQ(std::filesystem::hard_link_count(guard), 1u) << c.name;
  }
}

// A folder, FIFO, socket or device at the name is neither opened nor
// replaced: the creation fails and leaves it be.
TEST_F(FileRecordTest, CreateRefusesWhatIsNotARegularFileOrLink) {
  const std::string folder = dir_.File("folder");
  const std::string fifo = dir_.File("fifo");
  const std::string socket_path = dir_.File("socket");
  const std::string device = dir_.File("device");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The length must be strictly smaller, to leave room for a closing zero. The address starts out
  // all zero, so the copy needs no terminator of its own.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The last two are other spellings of existing folders, the one made above and the temporary
  // folder itself.
  std::vector<std::string> paths = {folder, fifo, socket_path, folder + "/.", folder + "/.."};
  // Only a privileged user can make a device node.
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) paths.push_back(device);

  for (const std::string& path : paths) {
    struct stat before;
    // Taken without following links, to be compared afterwards: the same inode and mode mean that
    // the entry was neither replaced nor changed.
    ASSERT_EQ(lstat(path.c_str(), &before), 0) << path;
    FileRecord file;
    file.Bind(path);
    EXPECT_EQ(testing::CodeOf(file.CreateForWriting()), kFileAccessDenied) << path;
    EXPECT_FALSE(file.IsOpen()) << path;
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << path;
    EXPECT_EQ(after.st_ino, before.st_ino) << path;
    EXPECT_EQ(after.st_mode, before.st_mode) << path;
  }
  close(listener);
  // The two spellings with dots are not entries of their own, so the folder must hold two fewer
  // than were tried: with the device 6 - 2 = 4, without it 3. A temporary file left behind by a
  // refused creation would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            static_cast<std::ptrdiff_t>(paths.size() - 2));
}

// A file of the name that the user may not write stays as it is.
TEST_F(FileRecordTest, CreateRefusesAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  const std::string path = dir_.File("ro.nes");
  WriteFile(path, Counting(10));
  // The folder remains writable, so the system would allow the name to be removed or replaced. The
  // refusal has to come from the mode of the file itself.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  FileRecord file;
  file.Bind(path);
  EXPECT_EQ(testing::CodeOf(file.CreateForWriting()), kFileAccessDenied);
  EXPECT_EQ(ReadWholeFile(path), Counting(10));
}

TEST_F(FileRecordTest, RewriteLeavesTheAvoidedFileIntactThroughAnySpelling) {
  const std::string pack = dir_.File("pack.bin");
  const Bytes content = Counting(500);
  WriteFile(pack, content);
  std::filesystem::create_symlink(pack, dir_.File("link.nes"));
  std::filesystem::create_hard_link(pack, dir_.File("hard.nes"));
  FileRecord pack_file;
  pack_file.Bind(pack);
  ASSERT_EQ(testing::CodeOf(pack_file.OpenForReading()), 0);
  // The hard link is a full name of the same file with no link to follow, so comparing paths could
  // not catch it; what has to match is the file behind the name.
  for (const std::string& spelling :
       {pack, dir_.File("link.nes"), dir_.File("hard.nes"), dir_.File("./pack.bin")}) {
    FileRecord out;
    out.Bind(spelling);
    EXPECT_EQ(testing::CodeOf(out.CreateForWriting(&pack_file)), kFileAccessDenied) << spelling;
    EXPECT_FALSE(out.IsOpen());
  }
  EXPECT_EQ(ReadWholeFile(pack), content);
  // Naming a file to avoid must not get in the way of an output that is a different file.
  FileRecord other;
  other.Bind(dir_.File("other.nes"));
  EXPECT_EQ(testing::CodeOf(other.CreateForWriting(&pack_file)), 0);
}

// Runs in a child process: with files limited to limit bytes, a write that
// starts at the limit fails with EFBIG, which must read "Disk full". Exits
// with 0 when it did.
[[noreturn]] void WriteAtTheSizeLimit(const std::string& path, std::uint64_t limit) {
  testing::LimitFileSize(limit);
  FileRecord out;
  out.Bind(path);
  if (out.CreateForWriting()) std::_Exit(2);
  const Bytes data(16, 0xAB);
  // Starts exactly at the limit, where not one byte fits. A write begun below it could store a
  // part and return a short count instead of failing.
  out.Seek(static_cast<std::int64_t>(limit));
  const std::optional<EInOutError> error = testing::IoErrorOf([&] { out.Write(data.data(), 16); });
  if (!error) std::_Exit(3);
  // The parent matches this line against the child's standard error, so its wording and the
  // pattern in the death test must change together.
  std::fprintf(stderr, "raised %d %s\n", error->ErrorCode(), error->what());
  // 1 stands for a wrong error code, 2 for a failed creation and 3 for a write that raised
  // nothing. _Exit runs no destructors or exit handlers, so the child ends without any cleanup on
  // the parent's behalf.
  std::_Exit(error->ErrorCode() == kDiskFull ? 0 : 1);
}

// The reason a creation gives is the one the front ends show: every kind of
// path that cannot be created, with the pack open beside it as the
// extractor holds it.
TEST_F(FileRecordTest, CreateTellsWhyItRefused) {
  const std::string pack = dir_.File("pack.bin");
  const std::string existing = dir_.File("EXISTING");
  testing::WriteFile(pack, {1, 2, 3});
  testing::WriteFile(existing, {4});
  fs::create_directory(dir_.File("folder"));
  fs::create_symlink(pack, dir_.File("link to pack"));
  FileRecord pack_file;
  pack_file.Bind(pack);
  ASSERT_FALSE(pack_file.OpenForReading());
  const struct Case {
    const char* name;
    std::string path;
    int code;
  } cases[] = {
      {"nothing there", dir_.File("NEW"), 0},
      {"a file to replace", existing, 0},
      {"missing folder", dir_.File("missing/NEW"), kFileNotFound},
      {"a folder at the name", dir_.File("folder"), kFileAccessDenied},
      {"no name", dir_.File(""), kFileAccessDenied},
      {"the pack", pack, kFileAccessDenied},
      {"a link to the pack", dir_.File("link to pack"), kFileAccessDenied},
      {"a file as folder", existing + "/NEW", kInvalidFilename},
      {"too long", dir_.File(std::string(5000, 'x')), kInvalidFilename},
  };
  for (const Case& c : cases) {
    FileRecord out;
    out.Bind(c.path);
    // The open pack is passed as the file to avoid in every case, also where the name has nothing
    // to do with it, so the other reasons must come through unchanged.
    const std::optional<Failure> failure = out.CreateForWriting(&pack_file);
    EXPECT_EQ(testing::CodeOf(failure), c.code) << c.name;
    if (failure) {
      // The failure gives the path as it was bound. For the link to the pack that is the link's
      // name and not its target.
      EXPECT_EQ(failure->path, c.path) << c.name;
    }
  }
  EXPECT_EQ(testing::ReadWholeFile(pack), (testing::Bytes{1, 2, 3}));
}

// A read that fails names the file read, never another.
TEST_F(FileRecordTest, FailuresNameTheRecordsFile) {
  const std::string path = dir_.File("short.bin");
  testing::WriteFile(path, {1, 2});
  FileRecord file;
  file.Bind(path);
  ASSERT_FALSE(file.OpenForReading());
  unsigned char buffer[4];
  try {
    // Four bytes are asked of a file of two. Without the FAIL after it, a read that raised nothing
    // would let the test pass.
    file.ReadFull(buffer, 4);
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(Describe(error.failure()), path + ": Read beyond end of file");
  }
  try {
    file.Seek(-1);
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.failure().path, path);
    EXPECT_EQ(error.ErrorCode(), kNegativeSeek);
  }
}

TEST(FileRecordDeathTest, AWriteBeyondTheFileSizeLimitIsDiskFull) {
  // In the fast style the child is forked and goes straight on to the statement, without starting
  // the test program again.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  EXPECT_EXIT(WriteAtTheSizeLimit(dir.File("out.nes"), 4096), ::testing::ExitedWithCode(0),
              "raised 101 Disk full");
}

}  // namespace
}  // namespace kestrix

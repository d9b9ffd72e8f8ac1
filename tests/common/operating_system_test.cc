#include "common/operating_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "common/errors.h"

namespace kestrix {
namespace {

// Error numbers the table maps read as its messages; every other number N
// reads "I/O error N", also where N happens to be a code of the table.
TEST(IoErrorFromErrnoTest, MapsTheTableAndPassesOtherNumbersThroughAsSuch) {
  struct Case {
    int err;
    int code;
    const char* message;
    bool system_error;
  } cases[] = {
      {ENOENT, 2, "File not found", false},
      {ENOTDIR, 3, "Invalid filename", false},
      {ENAMETOOLONG, 3, "Invalid filename", false},
      {EMFILE, 4, "Too many open files", false},
      {ENFILE, 4, "Too many open files", false},
      {EACCES, 5, "File access denied", false},
      {EPERM, 5, "File access denied", false},
      {EROFS, 5, "File access denied", false},
      {EISDIR, 5, "File access denied", false},
      {ENOSPC, 101, "Disk full", false},
      {EFBIG, 101, "Disk full", false},
      {EIO, EIO, "I/O error 5", true},                    // 5 is also "File access denied"
      {ENETUNREACH, ENETUNREACH, "I/O error 101", true},  // 101 is also "Disk full"
      {ESRCH, ESRCH, "I/O error 3", true},
      {EISCONN, EISCONN, "I/O error 106", true},  // 106 is also "Invalid numeric input"
      {EINVAL, EINVAL, "I/O error 22", true},
      {ENXIO, ENXIO, "I/O error 6", true},
  };
  for (const Case& c : cases) {
    const EInOutError error(FailureFromErrno(c.err));
    EXPECT_EQ(error.ErrorCode(), c.code) << c.err;
    EXPECT_STREQ(error.what(), c.message) << c.err;
    EXPECT_EQ(error.IsSystemError(), c.system_error) << c.err;
    EXPECT_EQ(os::FailureKindForErrno(c.err) == FailureKind::kSystem, c.system_error) << c.err;
  }
}

// Standard error is a terminal for a person at the keyboard, and not for a
// script that sends it to a file or a pipe.
TEST(IsTerminalTest, TellsATerminalFromFilesAndPipes) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_TRUE(os::IsTerminal(terminal));
  close(terminal);

  const int null_device = open("/dev/null", O_WRONLY);
  ASSERT_GE(null_device, 0);
  EXPECT_FALSE(os::IsTerminal(null_device));
  close(null_device);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_FALSE(os::IsTerminal(pipe_ends[0]));
  EXPECT_FALSE(os::IsTerminal(pipe_ends[1]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_FALSE(os::IsTerminal(-1));
}

// A stretch of one file copied into another at given offsets, inside one
// file system and across two (where copy_file_range is refused and the copy
// falls back): the same bytes land in the same places, and a source that
// ends first gives a short count and no error, as a pack cut while it is
// copied does. Told the two files' devices, the copy across two file systems
// remembers the refusal, and the copies after it go the next way at once.
TEST(CopyBetweenFilesTest, CopiesTheStretchAskedAndStopsWhereTheSourceEnds) {
  std::string source_bytes(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < source_bytes.size(); ++i) {
    source_bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
  }
  char source_path[] = "/tmp/kestrix-copy-source-XXXXXX";
  const int source = mkstemp(source_path);
  ASSERT_GE(source, 0);
  ASSERT_EQ(write(source, source_bytes.data(), source_bytes.size()),
            static_cast<ssize_t>(source_bytes.size()));
  struct Case {
    const char* folder;
    std::int64_t from, to, count, expected;
  } cases[] = {
      {"/tmp", 5, 3, 2 * 1024 * 1024 + 1, 2 * 1024 * 1024 + 1},
      {"/tmp", 1024 * 1024, 0, 4 * 1024 * 1024, 2 * 1024 * 1024 + 17},  // the source ends first
      {"/dev/shm", 7, 11, 3 * 1024 * 1024, 3 * 1024 * 1024},            // another file system
      {"/dev/shm", 100, 0, 5 * 1024 * 1024, 3 * 1024 * 1024 + 17 - 100},
      {"/tmp", 0, 0, 0, 0},
  };
  for (const bool told_devices : {false, true}) {
    for (const Case& c : cases) {
      std::string target_path = std::string(c.folder) + "/kestrix-copy-target-XXXXXX";
      const int target = mkstemp(target_path.data());
      if (target < 0) {
        ADD_FAILURE() << "cannot create a file in " << c.folder;
        continue;
      }
      struct stat from_info {};
      struct stat to_info {};
      fstat(source, &from_info);
      fstat(target, &to_info);
      const os::DevicePair devices{.from = from_info.st_dev, .to = to_info.st_dev};
      const os::Transfer outcome =
          told_devices ? os::CopyBetweenFiles(source, c.from, target, c.to, c.count, devices)
                       : os::CopyBetweenFiles(source, c.from, target, c.to, c.count);
      EXPECT_EQ(outcome.error, 0) << c.folder << " " << c.from;
      EXPECT_EQ(outcome.count, c.expected) << c.folder << " " << c.from;
      std::string copied(static_cast<std::size_t>(c.expected), '\0');
      EXPECT_EQ(pread(target, copied.data(), copied.size(), c.to),
                static_cast<ssize_t>(copied.size()));
      EXPECT_TRUE(copied == source_bytes.substr(static_cast<std::size_t>(c.from), copied.size()))
          << c.folder << " " << c.from;
      struct stat info {};
      fstat(target, &info);
      EXPECT_EQ(info.st_size, c.expected == 0 ? 0 : c.to + c.expected) << c.folder << " " << c.from;
      close(target);
      unlink(target_path.c_str());
    }
  }
  close(source);
  unlink(source_path);
}

// A file created in a folder is removed by its name only while the name
// still leads to it: a file put in its place, or nothing, stays as it is.
TEST(RemoveFileInTest, RemovesOnlyTheFileCreated) {
  char folder_path[] = "/tmp/kestrix-remove-XXXXXX";
  ASSERT_NE(mkdtemp(folder_path), nullptr);
  const std::string folder_name = folder_path;
  const os::OpenedFile folder = os::OpenFolder(folder_name, false);
  ASSERT_FALSE(folder.failure);
  struct Case {
    const char* name;
    bool replaced;  // another file put at the name after the creation
    bool removed;
  } cases[] = {{"CREATED", false, true}, {"REPLACED", true, false}};
  for (const Case& c : cases) {
    const std::string path = folder_name + "/" + c.name;
    const os::OpenedFile created =
        os::CreateFileIn(folder.handle, c.name, path, std::nullopt, os::ExistingName::kKeep);
    ASSERT_FALSE(created.failure) << c.name;
    os::CloseFile(created.handle);
    if (c.replaced) {
      const std::string other = folder_name + "/other";
      close(open(other.c_str(), O_CREAT | O_WRONLY, 0666));
      ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    }

    EXPECT_EQ(os::RemoveFileIn(folder.handle, c.name, created.identity), 0) << c.name;

    EXPECT_EQ(access(path.c_str(), F_OK) != 0, c.removed) << c.name;
    EXPECT_EQ(os::RemoveFileIn(folder.handle, c.name, created.identity), 0) << c.name;
    unlink(path.c_str());
  }
  os::CloseFile(folder.handle);
  rmdir(folder_path);
}

// A folder made for an extraction that then cannot be opened (no
// descriptor left) is not left behind; one that was there stays.
TEST(OpenFolderTest, AFolderMadeThatCannotBeOpenedIsTakenAway) {
  char parent[] = "/tmp/kestrix-folder-XXXXXX";
  ASSERT_NE(mkdtemp(parent), nullptr);
  const std::string made = std::string(parent) + "/made";
  const std::string there = std::string(parent) + "/there";
  ASSERT_EQ(mkdir(there.c_str(), 0777), 0);

  // Every descriptor from the lowest free one up is refused.
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  const rlimit none_left{static_cast<rlim_t>(lowest_free), before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none_left), 0);
  const os::OpenedFile made_folder = os::OpenFolder(made, true);
  const os::OpenedFile there_folder = os::OpenFolder(there, true);
  setrlimit(RLIMIT_NOFILE, &before);

  ASSERT_TRUE(made_folder.failure.has_value());
  EXPECT_EQ(made_folder.failure->kind, FailureKind::kTooManyOpenFiles);
  EXPECT_NE(access(made.c_str(), F_OK), 0);
  ASSERT_TRUE(there_folder.failure.has_value());
  EXPECT_EQ(access(there.c_str(), F_OK), 0);

  // Opened, it says whether it was made.
  const os::OpenedFile opened = os::OpenFolder(made, true);
  ASSERT_FALSE(opened.failure);
  EXPECT_TRUE(opened.made);
  os::CloseFile(opened.handle);
  const os::OpenedFile again = os::OpenFolder(made, true);
  ASSERT_FALSE(again.failure);
  EXPECT_FALSE(again.made);
  os::CloseFile(again.handle);
  rmdir(made.c_str());
  rmdir(there.c_str());
  rmdir(parent);
}

}  // namespace
}  // namespace kestrix

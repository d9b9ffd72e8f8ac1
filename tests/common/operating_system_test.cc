#include "common/operating_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace
}  // namespace kestrix

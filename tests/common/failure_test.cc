// The failure value and its one wording: the system's error number never
// meets the program's own codes, and every message names its file.
#include "common/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/errors.h"

namespace kestrix {
namespace {

TEST(FailureTest, SystemNumbersThatAreAlsoTableCodesStaySystemNumbers) {
  // errno 3, 5, 100 and 101 are ESRCH, EIO, ENETDOWN and ENETUNREACH on
  // Linux; they must never read as "Invalid filename", "File access denied",
  // "Read beyond end of file" or "Disk full".
  for (const int err : {3, 5, 100, 101, 103, 131}) {
    const Failure failure = FailureFromErrno(err, "pack.bin");
    EXPECT_EQ(failure.kind, FailureKind::kSystem) << err;
    EXPECT_EQ(failure.system_code, err);
    EXPECT_EQ(Reason(failure), "I/O error " + std::to_string(err));
    EXPECT_EQ(Describe(failure), "pack.bin: I/O error " + std::to_string(err));
  }
}

TEST(FailureTest, MappedNumbersKeepTheSystemsNumberBesideTheKind) {
  const struct Case {
    int err;
    FailureKind kind;
    const char* reason;
  } cases[] = {
      {ENOENT, FailureKind::kFileNotFound, "File not found"},
      {ENOTDIR, FailureKind::kInvalidFilename, "Invalid filename"},
      {EMFILE, FailureKind::kTooManyOpenFiles, "Too many open files"},
      {EACCES, FailureKind::kFileAccessDenied, "File access denied"},
      {EFBIG, FailureKind::kDiskFull, "Disk full"},
  };
  for (const Case& c : cases) {
    const Failure failure = FailureFromErrno(c.err, "out/GAME.NES");
    EXPECT_EQ(failure.kind, c.kind) << c.err;
    EXPECT_EQ(failure.system_code, c.err) << c.err;
    EXPECT_EQ(Describe(failure), std::string("out/GAME.NES: ") + c.reason) << c.err;
  }
}

TEST(FailureTest, DescribeNamesFileMemberAndLine) {
  const struct Case {
    const char* name;
    Failure failure;
    const char* text;
  } cases[] = {
      {"own kind", MakeFailure(FailureKind::kReadBeyondEndOfFile, "a.bin"),
       "a.bin: Read beyond end of file"},
      {"no file", MakeFailure(FailureKind::kDiskFull), "Disk full"},
      {"too large", MakeFailure(FailureKind::kFileTooLarge, "big.bin"), "big.bin: File too large"},
      {"dat line",
       {.kind = FailureKind::kBadDat, .path = "set.dat", .line = 12, .detail = "mismatched tag"},
       "set.dat, line 12: mismatched tag"},
      {"archive member",
       {.kind = FailureKind::kBadDat,
        .path = "set.zip",
        .member = "a.dat",
        .line = 2,
        .detail = "no element found"},
       "set.zip (a.dat), line 2: no element found"},
      {"memory", OutOfMemoryFailure(), "Out of memory"},
      {"number",
       {.kind = FailureKind::kNotANumber, .detail = "'$' is not a valid integer value"},
       "'$' is not a valid integer value"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.failure), c.text) << c.name;
}

TEST(FailureTest, ExceptionsCarryTheFailureAndItsReason) {
  const EInOutError error(FailureFromErrno(EIO, "pack.bin"));
  EXPECT_STREQ(error.what(), "I/O error 5");
  EXPECT_TRUE(error.IsSystemError());
  EXPECT_EQ(error.failure().path, "pack.bin");
  EXPECT_EQ(EInOutError(FailureKind::kFileAccessDenied).ErrorCode(), kFileAccessDenied);
  EXPECT_FALSE(EInOutError(FailureKind::kFileAccessDenied).IsSystemError());
}

TEST(FailureTest, EchoedValuesAreCutToEightyCharacters) {
  EXPECT_EQ(EchoedValue("short"), "short");
  EXPECT_EQ(EchoedValue(std::string(80, 'x')), std::string(80, 'x'));
  const std::string cut = EchoedValue(std::string(500, 'y'));
  EXPECT_EQ(cut.size(), 80u);
  EXPECT_EQ(cut, std::string(77, 'y') + "...");
}

}  // namespace
}  // namespace kestrix

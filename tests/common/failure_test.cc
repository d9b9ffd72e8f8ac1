// The failure value and its one wording: the system's error number never
// meets the program's own codes, and every message names its file.
#include "common/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.h"
#include "support/io_error.h"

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
    // Reason is the bare text. Describe puts the path and a colon before it, so 5 becomes
    // "pack.bin: I/O error 5".
    EXPECT_EQ(Reason(failure), "I/O error " + std::to_string(err));
    EXPECT_EQ(Describe(failure), "pack.bin: I/O error " + std::to_string(err));
  }
}

// A message line gives the system's own words beside a number the table
// does not map, so that EIO and ELOOP, or ENETUNREACH and a full disk, read
// differently; the table's own texts stand alone, with the "." rule.
TEST(FailureTest, SentencesAddTheSystemsWordsToAnUnmappedNumber) {
  // The words of strerror depend on the C library, so the expected text asks the same function
  // instead of spelling them out. The stop after the bracket is part of this form: by the "." rule
  // alone a text ending in ')' (0x29, below 0x2E) gets none, as the "ends in a bracket" case
  // shows.
  const auto words = [](int err) { return " (" + std::string(std::strerror(err)) + ")."; };
  const struct Case {
    const char* name;
    // Each failure is worded twice: reason leaves the file out and line puts it in front. The
    // ENETUNREACH case has no path, so its two texts are the same.
    Failure failure;
    std::string reason;
    std::string line;
  } cases[] = {
      {"EIO", FailureFromErrno(EIO, "pk.bin"), "I/O error 5" + words(EIO),
       "pk.bin: I/O error 5" + words(EIO)},
      {"ELOOP", FailureFromErrno(ELOOP, "pk.bin"), "I/O error 40" + words(ELOOP),
       "pk.bin: I/O error 40" + words(ELOOP)},
      {"ENETUNREACH", FailureFromErrno(ENETUNREACH), "I/O error 101" + words(ENETUNREACH),
       "I/O error 101" + words(ENETUNREACH)},
      {"ENOSPC", FailureFromErrno(ENOSPC, "o/GAME"), "Disk full.", "o/GAME: Disk full."},
      {"own kind", MakeFailure(FailureKind::kReadBeyondEndOfFile, "pk.bin"),
       "Read beyond end of file.", "pk.bin: Read beyond end of file."},
      {"ends in a bracket", MakeFailure(FailureKind::kNotAnImage, "x.nes"),
       "not an iNES image (it does not start with \"NES\" 1A)",
       "x.nes: not an iNES image (it does not start with \"NES\" 1A)"},
      {"dat line",
       {.kind = FailureKind::kBadDat, .path = "set.dat", .line = 2, .detail = "mismatched tag"},
       "mismatched tag.",
       "set.dat, line 2: mismatched tag."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReasonSentence(c.failure), c.reason) << c.name;
    EXPECT_EQ(DescribedSentence(c.failure), c.line) << c.name;
  }
  // ENOENT maps to a kind with a text of its own, so there are no system words to add.
  EXPECT_EQ(SystemWords(FailureFromErrno(ENOENT)), "");
  // This form ends at the bracket. The full stop comes only with the sentence functions.
  EXPECT_EQ(ReasonWithWords(FailureFromErrno(EIO)),
            "I/O error 5 (" + std::string(std::strerror(EIO)) + ")");
}

// The kind picks the text while system_code still holds the errno. EFBIG gives kDiskFull here and
// not kFileTooLarge, which has its own text, so it reads the same as ENOSPC and only system_code
// tells the two apart.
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
  // what() holds the reason alone, so a handler that wants to name the file has to go through
  // failure().
  const EInOutError error(FailureFromErrno(EIO, "pack.bin"));
  EXPECT_STREQ(error.what(), "I/O error 5");
  EXPECT_TRUE(error.IsSystemError());
  EXPECT_EQ(error.failure().path, "pack.bin");
  // Built from a kind with no errno behind it, the error takes its code from the kind and does not
  // count as a system error.
  EXPECT_EQ(EInOutError(FailureKind::kFileAccessDenied).ErrorCode(), kFileAccessDenied);
  EXPECT_FALSE(EInOutError(FailureKind::kFileAccessDenied).IsSystemError());
}

TEST(FailureTest, EchoedValuesAreCutToEightyCharacters) {
  EXPECT_EQ(EchoedValue("short"), "short");
  EXPECT_EQ(EchoedValue(std::string(80, 'x')), std::string(80, 'x'));
  // The limit includes the dots: 77 characters of the value and 3 dots make 80. A value of exactly
  // 80 passes whole, so the cut starts at 81.
  const std::string cut = EchoedValue(std::string(500, 'y'));
  EXPECT_EQ(cut.size(), 80u);
  EXPECT_EQ(cut, std::string(77, 'y') + "...");
}

}  // namespace
}  // namespace kestrix

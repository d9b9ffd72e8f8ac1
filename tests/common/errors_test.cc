#include "common/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrix {
namespace {

// Each kind of the message table reads as its code's message, and carries
// the code.
TEST(ErrorsTest, InOutErrorMessagesFollowTheirCodes) {
  struct Case {
    FailureKind kind;
    int code;
    const char* message;
  } cases[] = {
      {FailureKind::kFileNotFound, 2, "File not found"},
      {FailureKind::kInvalidFilename, 3, "Invalid filename"},
      {FailureKind::kTooManyOpenFiles, 4, "Too many open files"},
      {FailureKind::kFileAccessDenied, 5, "File access denied"},
      {FailureKind::kFileTooLarge, 27, "File too large"},
      {FailureKind::kReadBeyondEndOfFile, 100, "Read beyond end of file"},
      {FailureKind::kDiskFull, 101, "Disk full"},
      {FailureKind::kFileNotOpen, 103, "I/O error 103"},
      {FailureKind::kNegativeSeek, 131, "I/O error 131"},
  };
  for (const Case& c : cases) {
    const EInOutError error(c.kind);
    EXPECT_EQ(error.what(), std::string(c.message)) << c.code;
    EXPECT_EQ(error.ErrorCode(), c.code) << c.message;
    EXPECT_FALSE(error.IsSystemError()) << c.message;
  }
}

// A system error number keeps its number as the code but never takes the
// table's message for it.
TEST(ErrorsTest, SystemErrorsReadAsTheirNumber) {
  // The first four numbers have texts in the test above, so a lookup by number would turn 5 into
  // "File access denied" here. 28 has no text either way.
  for (const int number : {5, 101, 2, 100, 28}) {
    const EInOutError error(Failure{.kind = FailureKind::kSystem, .system_code = number});
    EXPECT_EQ(error.ErrorCode(), number);
    EXPECT_EQ(error.what(), "I/O error " + std::to_string(number));
    EXPECT_TRUE(error.IsSystemError()) << number;
  }
}

TEST(ErrorsTest, WithFullStopAddsAFullStopAfterCharactersAboveDot) {
  EXPECT_EQ(WithFullStop("Read beyond end of file"), "Read beyond end of file.");
  EXPECT_EQ(WithFullStop("'$' is not a valid integer value"), "'$' is not a valid integer value.");
  EXPECT_EQ(WithFullStop("I/O error 131"), "I/O error 131.");  // '1' sorts after '.'
  EXPECT_EQ(WithFullStop("Done."), "Done.");
  EXPECT_EQ(WithFullStop("ends in quote'"), "ends in quote'");  // 0x27 < 0x2E
  EXPECT_EQ(WithFullStop("dash-"), "dash-");                    // 0x2D < 0x2E
  EXPECT_EQ(WithFullStop("slash/"), "slash/.");                 // 0x2F > 0x2E
  EXPECT_EQ(WithFullStop(""), "");
}

}  // namespace
}  // namespace kestrix

/*
 * Checks the wording of run-time errors at three steps: the text a numeric code maps to, the code
 * and text an EInOutError carries, and the full stop added for a message box. A code with no text
 * of its own falls back to its number, so 103 reads "I/O error 103". A number that came from the
 * system skips that mapping altogether.
 */
#include "common/errors.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(ErrorsTest, InOutErrorMessagesFollowTheirCodes) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {103, "I/O error 103"},           {131, "I/O error 131"},
      {28, "I/O error 28"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IoErrorMessage(c.code), c.message) << c.code;
  }
  EXPECT_STREQ(EInOutError(FailureKind::kFileTooLarge).what(), "File too large");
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

TEST(ErrorsTest, BoxMessageAddsAFullStopAfterCharactersAboveDot) {
  EXPECT_EQ(BoxMessage("Read beyond end of file"), "Read beyond end of file.");
  EXPECT_EQ(BoxMessage("'$' is not a valid integer value"), "'$' is not a valid integer value.");
  EXPECT_EQ(BoxMessage("I/O error 131"), "I/O error 131.");  // '1' sorts after '.'
  EXPECT_EQ(BoxMessage("Done."), "Done.");
  EXPECT_EQ(BoxMessage("ends in quote'"), "ends in quote'");  // 0x27 < 0x2E
  EXPECT_EQ(BoxMessage("dash-"), "dash-");                    // 0x2D < 0x2E
  EXPECT_EQ(BoxMessage("slash/"), "slash/.");                 // 0x2F > 0x2E
  EXPECT_EQ(BoxMessage(""), "");
}

}  // namespace
}  // namespace kestrix

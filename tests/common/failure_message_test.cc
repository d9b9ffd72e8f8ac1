#include "common/failure_message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "common/errors.h"

namespace kestrix {
namespace {

TEST(FailureMessageTest, OutOfMemoryIsAFailureWithAMessage) {
  EXPECT_EQ(FailureMessage(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(FailureMessage(std::bad_array_new_length()), "Out of memory");
  EXPECT_EQ(FailureMessage(EInOutError(FailureKind::kReadBeyondEndOfFile)),
            "Read beyond end of file");
  EXPECT_EQ(FailureMessage(EConvertError("'$' is not a valid integer value")),
            "'$' is not a valid integer value");
  EXPECT_EQ(FailureMessage(std::length_error("too long")), "too long");
}

// The error box keeps the message table's text; the status line beside it
// adds the system's words to a number the table does not map.
TEST(FailureMessageTest, TheStatusLineAddsTheSystemsWordsToAnUnmappedNumber) {
  const EInOutError io_error(FailureFromErrno(EIO, "pack.bin"));
  EXPECT_EQ(FailureMessage(io_error), "I/O error 5");
  EXPECT_EQ(FailureStatusMessage(io_error),
            "I/O error 5 (" + std::string(std::strerror(EIO)) + ").");
  const EInOutError not_found(FailureFromErrno(ENOENT, "pack.bin"));
  EXPECT_EQ(FailureStatusMessage(not_found), "File not found");
  EXPECT_EQ(FailureStatusMessage(std::bad_alloc()), "Out of memory");
}

}  // namespace
}  // namespace kestrix

#include "common/failure_message.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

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

}  // namespace
}  // namespace kestrix

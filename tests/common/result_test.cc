/*
 * Checks that Result holds either a value or a Failure, and that Capture runs a callable and turns
 * whatever it throws into such a Failure. A callable that returns nothing gives a Status, while
 * one that returns an int gives a Result<int>.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/errors.h"

namespace kestrix {
namespace {

TEST(ResultTest, HoldsTheValueOrTheFailure) {
  Result<std::string> made(std::string("pack"));
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(*made, "pack");
  EXPECT_EQ(made->size(), 4u);

  // The path given beside the error number has to travel with the failure.
  const Result<std::string> failed(FailureFromErrno(ENOENT, "pack.bin"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.failure().kind, FailureKind::kFileNotFound);
  EXPECT_EQ(failed.failure().path, "pack.bin");

  // A Status made without arguments means success.
  EXPECT_TRUE(Status().ok());
  const Status refused(MakeFailure(FailureKind::kDiskFull, "out.nes"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kDiskFull);
}

// Whatever a folder raises inside becomes one failure at the edge.
TEST(ResultTest, CaptureTurnsWhatWasRaisedIntoItsFailure) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    Failure expected;
  };
  // The order of handlers in Capture matters for these: std::system_error is itself a
  // std::exception, so a general handler placed first would lose its number and keep only its
  // text. std::bad_array_new_length is a std::bad_alloc and gives the same failure. The thrown 7
  // has no what() to take a text from.
  const Case cases[] = {
      {"an I/O error keeps its failure",
       [] { throw EInOutError(FailureKind::kReadBeyondEndOfFile, "pack.bin"); },
       MakeFailure(FailureKind::kReadBeyondEndOfFile, "pack.bin")},
      {"a conversion error keeps its text",
       [] { throw EConvertError("'$' is not a valid integer value"); },
       {.kind = FailureKind::kNotANumber, .detail = "'$' is not a valid integer value"}},
      {"memory that ran out", [] { throw std::bad_alloc(); }, OutOfMemoryFailure()},
      {"an array too long to allocate", [] { throw std::bad_array_new_length(); },
       OutOfMemoryFailure()},
      {"the system's error keeps its number",
       [] { throw std::system_error(EIO, std::generic_category()); }, FailureFromErrno(EIO)},
      {"anything else keeps its text",
       [] { throw std::length_error("too long"); },
       {.kind = FailureKind::kUnexpected, .detail = "too long"}},
      {"not even an exception",
       [] { throw 7; },
       {.kind = FailureKind::kUnexpected, .detail = "an unknown failure"}},
  };
  for (const Case& c : cases) {
    const Status status = Capture(c.raise);
    ASSERT_FALSE(status.ok()) << c.name;
    EXPECT_EQ(status.failure(), c.expected) << c.name;
  }
}

TEST(ResultTest, CaptureGivesTheValueWhenNothingIsRaised) {
  const Result<int> value = Capture([] { return 42; });
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, 42);
  // Counting the calls shows that the callable runs exactly once.
  int calls = 0;
  EXPECT_TRUE(Capture([&] { ++calls; }).ok());
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kestrix

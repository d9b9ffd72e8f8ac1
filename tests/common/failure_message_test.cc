#include "common/failure_message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "common/result.h"

namespace kestrix {
namespace {

// The failure that what work raised stands for.
Failure Raised(void (*work)()) {
  const Status status = Capture(work);
  return status.ok() ? Failure{} : status.failure();
}

TEST(FailureMessageTest, OutOfMemoryIsAFailureWithAMessage) {
  EXPECT_EQ(BoxMessage(Raised([] { throw std::bad_alloc(); })), "Out of memory");
  EXPECT_EQ(BoxMessage(Raised([] { throw std::bad_array_new_length(); })), "Out of memory");
  EXPECT_EQ(BoxMessage(Raised([] { throw EInOutError(FailureKind::kReadBeyondEndOfFile); })),
            "Read beyond end of file");
  EXPECT_EQ(BoxMessage(Raised([] { throw EConvertError("'$' is not a valid integer value"); })),
            "'$' is not a valid integer value");
  EXPECT_EQ(BoxMessage(Raised([] { throw std::length_error("too long"); })), "too long");
}

// The error box keeps the message table's text; the status line beside it
// adds the system's words to a number the table does not map.
TEST(FailureMessageTest, TheStatusLineAddsTheSystemsWordsToAnUnmappedNumber) {
  const Failure io_error = FailureFromErrno(EIO, "pack.bin");
  EXPECT_EQ(BoxMessage(io_error), "I/O error 5");
  EXPECT_EQ(StatusLineMessage(io_error), "I/O error 5 (" + std::string(std::strerror(EIO)) + ").");
  const Failure not_found = FailureFromErrno(ENOENT, "pack.bin");
  EXPECT_EQ(StatusLineMessage(not_found), "File not found");
  EXPECT_EQ(StatusLineMessage(OutOfMemoryFailure()), "Out of memory");
}

// Each front end's words for one failure: the command line names the file
// in a sentence; the box names it only where the reason is nothing without
// it.
TEST(FailureMessageTest, EachFrontEndWordsAFailureItsWay) {
  const struct Case {
    const char* name;
    Failure failure;
    const char* command_line;
    const char* box;
  } cases[] = {
      {"a read", MakeFailure(FailureKind::kReadBeyondEndOfFile, "pack.bin"),
       "pack.bin: Read beyond end of file.", "Read beyond end of file"},
      {"a DAT",
       {.kind = FailureKind::kBadDat, .path = "games.dat", .line = 12, .detail = "mismatched tag"},
       "games.dat, line 12: mismatched tag.",
       "games.dat, line 12: mismatched tag"},
      {"a library",
       {.kind = FailureKind::kCannotLoadLibrary,
        .path = "libarchive.so.13",
        .detail = "cannot open shared object file: No such file or directory"},
       "cannot load libarchive.so.13: cannot open shared object file: No such file or directory.",
       "cannot load libarchive.so.13: cannot open shared object file: No such file or directory"},
      {"memory", OutOfMemoryFailure(), "Out of memory.", "Out of memory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineMessage(c.failure), c.command_line) << c.name;
    EXPECT_EQ(BoxMessage(c.failure), c.box) << c.name;
  }
}

}  // namespace
}  // namespace kestrix

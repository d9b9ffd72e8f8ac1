// How kestrix-cli tells a failure, and the exit status it gives an input
// that could not be read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/cli_common.h"
#include "common/loaded_library.h"
#include "common/result.h"

namespace kestrix::cli {
namespace {

// A library that does not load is told by its name and the loader's reason,
// and is no fault of the file being read: exit 1, as memory that ran out.
TEST(CliFailureTest, ALibraryThatDoesNotLoadIsToldByNameAndEndsInAnError) {
  const Status loaded = Capture([] { LoadedLibrary("libkestrix-none.so.9"); });
  ASSERT_FALSE(loaded.ok());
  std::ostringstream err;
  PrintFailure(err, loaded.failure());
  const std::string told = err.str();
  const std::string start = "kestrix-cli: cannot load libkestrix-none.so.9: ";
  EXPECT_EQ(told.substr(0, start.size()), start) << told;
  EXPECT_GT(told.size(), start.size() + 2) << "a reason follows: " << told;
  EXPECT_EQ(told.back(), '\n');

  const struct Case {
    const char* name;
    Failure failure;
    int exit;
  } cases[] = {
      {"a library", loaded.failure(), kExitError},
      {"memory", OutOfMemoryFailure(), kExitError},
      {"a missing file", MakeFailure(FailureKind::kFileNotFound, "pack.bin"), kExitRefused},
      {"a bad archive", MakeFailure(FailureKind::kBadArchive, "a.zip"), kExitRefused},
  };
  for (const Case& c : cases) EXPECT_EQ(UnreadExit(c.failure), c.exit) << c.name;
}

}  // namespace
}  // namespace kestrix::cli

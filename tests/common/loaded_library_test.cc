#include "common/loaded_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/failure.h"
#include "support/io_error.h"

namespace kestrix {
namespace {

// A function of a library that every system has, loaded and called.
TEST(LoadedLibraryTest, GivesTheLibrarysFunctionsTyped) {
  const LoadedLibrary math("libm.so.6");
  const auto square_root = KESTRIX_LOADED_FUNCTION(math, sqrt);
  EXPECT_EQ(square_root(64.0), 8.0);
}

// The words a failure raised by call comes to; empty when it raises none.
std::string DescribedFailureOf(const std::function<void()>& call) {
  const std::optional<EInOutError> error = testing::IoErrorOf(call);
  return error ? Describe(error->failure()) : "";
}

// A library or function that is missing is a failure that names the library
// and says what is missing.
TEST(LoadedLibraryTest, MissingLibrariesAndFunctionsAreFailuresNamingThem) {
  const std::string no_library = DescribedFailureOf([] { LoadedLibrary("libkestrix-none.so.9"); });
  EXPECT_EQ(no_library.rfind("libkestrix-none.so.9: ", 0), 0u) << no_library;
  EXPECT_NE(no_library.find("libkestrix-none.so.9", 1), std::string::npos)
      << "the system's words name it too: " << no_library;

  const std::string no_function = DescribedFailureOf([] {
    const LoadedLibrary math("libm.so.6");
    math.Function<double (*)(double)>("kestrix_no_such_function");
  });
  EXPECT_EQ(no_function, "libm.so.6: no function kestrix_no_such_function");
}

}  // namespace
}  // namespace kestrix

#include "common/loaded_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/failure.h"
#include "common/result.h"

namespace kestrix {
namespace {

// A function of a library that every system has, loaded and called.
TEST(LoadedLibraryTest, GivesTheLibrarysFunctionsTyped) {
  const LoadedLibrary math("libm.so.6");
  const auto square_root = KESTRIX_LOADED_FUNCTION(math, sqrt);
  EXPECT_EQ(square_root(64.0), 8.0);
}

// The failure call raises; none when it raises none.
std::optional<Failure> FailureOf(const std::function<void()>& call) {
  const Status status = Capture(call);
  if (status.ok()) return std::nullopt;
  return status.failure();
}

// A library that does not load is a failure of its own kind that names it
// and gives the loader's reason once, without the name again; a function
// that is missing names the library and the function.
TEST(LoadedLibraryTest, MissingLibrariesAndFunctionsAreFailuresNamingThem) {
  const std::optional<Failure> no_library =
      FailureOf([] { LoadedLibrary("libkestrix-none.so.9"); });
  ASSERT_TRUE(no_library);
  EXPECT_EQ(no_library->kind, FailureKind::kCannotLoadLibrary);
  EXPECT_EQ(no_library->path, "libkestrix-none.so.9");
  EXPECT_FALSE(no_library->detail.empty());
  EXPECT_EQ(no_library->detail.find("libkestrix-none.so.9"), std::string::npos)
      << "the name is given once: " << no_library->detail;
  EXPECT_EQ(Describe(*no_library), "cannot load libkestrix-none.so.9: " + no_library->detail);
  EXPECT_EQ(IoCode(*no_library), 0);

  const std::optional<Failure> no_function = FailureOf([] {
    const LoadedLibrary math("libm.so.6");
    math.Function<double (*)(double)>("kestrix_no_such_function");
  });
  ASSERT_TRUE(no_function);
  EXPECT_EQ(Describe(*no_function), "libm.so.6: no function kestrix_no_such_function");
}

}  // namespace
}  // namespace kestrix

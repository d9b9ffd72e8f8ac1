#include "pack/progress.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(ProgressTest, TruncatesInExtendedPrecision) {
  struct Case {
    std::int64_t position, size;
    int value;
  } cases[] = {
      {1696, 3200, 52},  // 53 in double precision
      {1024, 2048, 50},
      {0, 1, 0},
      {2048, 2048, 100},
      {1, 3, 33},
      {2, 3, 66},
      {2147483647, 2147483647, 100},
      {1073741824, 2147483647, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressValue(c.position, c.size), c.value) << c.position << "/" << c.size;
  }
}

}  // namespace
}  // namespace kestrix

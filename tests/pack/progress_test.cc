#include "pack/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <random>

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

// The steps must give ProgressValue's own value at every position a scan
// tells, however far apart, also right at and around the places where the
// value changes and where the extended-precision division rounds down.
TEST(ProgressTest, StepsGiveTheSameValueAsTheDivision) {
  const std::int64_t sizes[] = {1, 3, 100, 3200, 2048 * 4 + 28, 1000003, 2147483647};
  for (const std::int64_t size : sizes) {
    for (const std::int64_t stride : {std::int64_t{1}, std::int64_t{7}, std::int64_t{2048}}) {
      ProgressSteps steps(size);
      // Every position near each change of value, then strided walks.
      for (int value = 0; value <= 100; ++value) {
        const std::int64_t change = size * value / 100;
        for (std::int64_t position = std::max<std::int64_t>(change - 2, 0); position <= change + 2;
             ++position) {
          ASSERT_EQ(steps.At(position), ProgressValue(position, size))
              << position << "/" << size << " stride " << stride;
        }
      }
      ProgressSteps walk(size);
      for (std::int64_t position = 0; position <= size + stride && position < 3'000'000;
           position += stride) {
        ASSERT_EQ(walk.At(position), ProgressValue(position, size))
            << position << "/" << size << " stride " << stride;
      }
      // Back to the start after the end.
      EXPECT_EQ(walk.At(0), 0);
    }
  }
}

// Where long double is the x87 80-bit type, the integer arithmetic must agree
// with it everywhere, not only on the table's cases.
TEST(ProgressTest, AgreesWithExtendedPrecisionWhereTheCompilerHasIt) {
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the 80-bit type here";
  std::mt19937_64 random(20261215);
  int checked = 0;
  for (std::int64_t size = 1; size <= 4000; ++size) {
    for (std::int64_t position = 0; position <= size; ++position) {
      const long double quotient = static_cast<long double>(position) / size;
      ASSERT_EQ(ProgressValue(position, size), static_cast<int>(quotient * 100.0L))
          << position << "/" << size;
      ++checked;
    }
  }
  std::uniform_int_distribution<std::int64_t> sizes(1, (std::int64_t{1} << 31) - 1);
  for (int i = 0; i < 1000000; ++i) {
    const std::int64_t size = sizes(random);
    const std::int64_t position = std::uniform_int_distribution<std::int64_t>(0, size)(random);
    const long double quotient = static_cast<long double>(position) / size;
    ASSERT_EQ(ProgressValue(position, size), static_cast<int>(quotient * 100.0L))
        << position << "/" << size;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kestrix

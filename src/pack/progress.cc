#include "pack/progress.h"

namespace kestrix {

int ProgressValue(std::int64_t position, std::int64_t size) {
  const long double quotient = static_cast<long double>(position) / static_cast<long double>(size);
  const long double percent = quotient * 100.0L;
  return static_cast<int>(percent);
}

}  // namespace kestrix

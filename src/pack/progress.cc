#include "pack/progress.h"

#include <algorithm>

namespace kestrix {

int ProgressValue(std::int64_t position, std::int64_t size) {
  const long double quotient = static_cast<long double>(position) / static_cast<long double>(size);
  const long double percent = quotient * 100.0L;
  return static_cast<int>(percent);
}

int ProgressSteps::At(std::int64_t position) {
  if (position >= from_ && position < next_) return value_;
  value_ = ProgressValue(position, size_);
  from_ = position;
  // The value grows with the position, so it holds up to where it next
  // changes: (value + 1) / 100 of the size, give or take the rounding of
  // the extended-precision division, which the steps below settle.
  std::int64_t next = std::max(position + 1, (std::int64_t{value_ + 1} * size_ + 99) / 100);
  while (next > position + 1 && ProgressValue(next - 1, size_) > value_) --next;
  while (ProgressValue(next, size_) <= value_) ++next;
  next_ = next;
  return value_;
}

}  // namespace kestrix

// The progress bar's value during a scan: how far through the file it is.
#ifndef KESTRIX_PACK_PROGRESS_H_
#define KESTRIX_PACK_PROGRESS_H_

#include <cstdint>

namespace kestrix {

// position / size x 100, truncated, with the quotient and then the product
// rounded to 64 significant bits (round half to even), as x87 extended
// arithmetic rounds them: 1696 of 3200 gives 52, where exact arithmetic or
// plain double would give 53. Computed with integers, so every compiler
// gives the same value. size must be at least 1; position and size below
// 2^62.
int ProgressValue(std::int64_t position, std::int64_t size);

// ProgressValue for a scan told it at every block: worked out again only
// where the value changes, so that the division is not paid per block.
class ProgressSteps {
 public:
  explicit ProgressSteps(std::int64_t size) : size_(size) {}
  // ProgressValue(position, size).
  int At(std::int64_t position);

 private:
  std::int64_t size_;
  int value_ = 0;
  // value_ holds for every position from from_ up to, not including, next_.
  std::int64_t from_ = 0;
  std::int64_t next_ = 0;
};

}  // namespace kestrix

#endif  // KESTRIX_PACK_PROGRESS_H_

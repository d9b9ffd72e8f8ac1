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

}  // namespace kestrix

#endif  // KESTRIX_PACK_PROGRESS_H_

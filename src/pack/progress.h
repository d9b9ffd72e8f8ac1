// The progress bar's value during a scan: how far through the file it is.
#ifndef KESTRIX_PACK_PROGRESS_H_
#define KESTRIX_PACK_PROGRESS_H_

#include <cstdint>

namespace kestrix {

// position / size x 100, truncated, computed in 80-bit extended precision:
// 1696 of 3200 gives 52 where plain double arithmetic would give 53. size
// must be at least 1.
int ProgressValue(std::int64_t position, std::int64_t size);

}  // namespace kestrix

#endif  // KESTRIX_PACK_PROGRESS_H_

// The largest pack Kestrix reads, and its refusal of larger ones.
#ifndef KESTRIX_PACK_SIZE_LIMIT_H_
#define KESTRIX_PACK_SIZE_LIMIT_H_

#include <cstdint>

namespace kestrix {

class FileRecord;

// Positions are signed 32-bit: a file must be smaller than 2 GiB.
inline constexpr std::int64_t kLargestFileSize = (std::int64_t{1} << 31) - 1;

// Raises "File too large" for an open file of 2^31 bytes or more.
void RefuseOversizedFile(const FileRecord& file);

}  // namespace kestrix

#endif  // KESTRIX_PACK_SIZE_LIMIT_H_

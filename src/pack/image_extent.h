// The extent of an image's copy: how many bytes the image extractor writes
// for an image, worked out from the few facts its copy depends on. The
// extractor copies in the blocks this defines, and a listing tells the
// length without copying anything.
#ifndef KESTRIX_PACK_IMAGE_EXTENT_H_
#define KESTRIX_PACK_IMAGE_EXTENT_H_

#include <cstdint>
#include <optional>

#include "pack/pack_layout.h"

namespace kestrix {

// The pack is copied in blocks of this many bytes; each block after the
// first starts 4 bytes (a signature's length) before the end of the last.
inline constexpr std::int64_t kExtractBlockLength = 264192;  // 0x40800

// The first place, counted from the image offset, where a signature can end
// the copy: the start of the extractor's second block. The first block is
// not searched, and a signature that starts in it is not seen at all.
inline constexpr std::int64_t kLateSignatureSearchStart = kExtractBlockLength - kSignatureLength;

// Where the search for such a signature may stop (exclusive, counted from
// the image offset): a signature that starts at or after the image length
// changes nothing. Equal to kLateSignatureSearchStart or less when the copy
// ends within its first block, and then no search is needed.
std::int64_t LateSignatureSearchEnd(std::int64_t image_length, std::int64_t bytes_to_end);

// The size of the file that ExtractImage writes for an image of
// image_length (ImageLength's value) with bytes_to_end bytes from the image
// offset to the end of the pack (at least 6). late_signature is the start of
// the first image signature in [kLateSignatureSearchStart,
// LateSignatureSearchEnd()) that lies wholly inside the pack, if any.
//
// Mostly min(image_length, bytes_to_end), or late_signature when that comes
// first; but the copy writes whole overlapping blocks, so a signature that
// straddles two blocks leaves the bytes of it that the earlier block wrote.
std::int64_t ExtractedLength(std::int64_t image_length, std::int64_t bytes_to_end,
                             std::optional<std::int64_t> late_signature);

}  // namespace kestrix

#endif  // KESTRIX_PACK_IMAGE_EXTENT_H_

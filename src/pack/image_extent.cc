#include "pack/image_extent.h"

#include <algorithm>

namespace kestrix {
namespace {

// Each block after the first starts this far after the one before it.
constexpr std::int64_t kBlockStride = kLateSignatureSearchStart;

}  // namespace

std::int64_t LateSignatureSearchEnd(std::int64_t image_length, std::int64_t bytes_to_end) {
  // A copy that ends within the first block never reads a second one.
  if (image_length <= kExtractBlockLength || bytes_to_end <= kExtractBlockLength) {
    return kBlockStride;
  }
  return std::min<std::int64_t>(bytes_to_end, image_length + kSignatureLength - 1);
}

std::int64_t ExtractedLength(std::int64_t image_length, std::int64_t bytes_to_end,
                             std::optional<std::int64_t> late_signature) {
  // Walks the extractor's blocks without their bytes: block k starts at
  // k * kBlockStride in the pack and in the output alike, is searched (from
  // the second block on) as far as a signature could still start inside the
  // image, and is written up to the signature, the block's end or the image
  // length. The output keeps the furthest byte ever written.
  std::int64_t file_size = 0;
  for (std::int64_t start = 0;; start += kBlockStride) {
    const std::int64_t got = std::clamp<std::int64_t>(bytes_to_end - start, 0, kExtractBlockLength);
    const bool pack_ended = start + got >= bytes_to_end;
    const std::int64_t room = image_length - start;
    const std::int64_t searched = std::min(got, room + kSignatureLength - 1);
    const bool found = start > 0 && late_signature && *late_signature >= start &&
                       *late_signature + kSignatureLength <= start + searched;
    const std::int64_t count = std::min(found ? *late_signature - start : got, room);
    file_size = std::max(file_size, start + count);
    if (got == 0 || found || pack_ended || start + count >= image_length) return file_size;
  }
}

}  // namespace kestrix

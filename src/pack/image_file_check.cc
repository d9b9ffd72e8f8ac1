/*
 * Reads the first bytes of an open file and compares them with kImageSignature.
 */
#include "pack/image_file_check.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/file_record.h"
#include "pack/pack_layout.h"

namespace kestrix {

bool StartsWithImageSignature(FileRecord& file) {
  std::array<unsigned char, kSignatureLength> start{};
  file.Seek(0);
  const std::int64_t got = file.Read(start.data(), kSignatureLength);
  file.Seek(0);
  // A 3-byte file gives got 3, not 4, and fails before any comparison.
  return got == kSignatureLength &&
         std::equal(start.begin(), start.end(), std::begin(kImageSignature));
}

}  // namespace kestrix

// Finds the image signature "NES" 0x1A in a run of bytes.
#ifndef KESTRIX_PACK_SIGNATURE_SEARCH_H_
#define KESTRIX_PACK_SIGNATURE_SEARCH_H_

#include <cstddef>

#include "pack/pack_layout.h"

namespace kestrix {

// The index of the first image signature in data, or -1 when none lies
// wholly inside it.
std::ptrdiff_t FindSignature(const unsigned char* data, std::size_t size);

}  // namespace kestrix

#endif  // KESTRIX_PACK_SIGNATURE_SEARCH_H_

#include <cstring>

#include "pack/pack_layout.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#define KESTRIX_HAVE_SSE2 1
#endif

namespace kestrix {
namespace {

bool SignatureAt(const unsigned char* p) {
  return std::memcmp(p, kImageSignature, kSignatureLength) == 0;
}

}  // namespace

// Every byte of a pack passes through here, so the search filters 16 places
// at a time on the first and last signature bytes ("N" and 0x1A, rare
// together in cartridge data) and checks the full signature only on a hit.
std::ptrdiff_t FindSignature(const unsigned char* data, std::size_t size) {
  if (size < kSignatureLength) return -1;
  const std::size_t last_start = size - kSignatureLength;  // last place a signature fits
  std::size_t i = 0;
#ifdef KESTRIX_HAVE_SSE2
  const __m128i first = _mm_set1_epi8(static_cast<char>(kImageSignature[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(kImageSignature[3]));
  for (; i + 16 <= last_start + 1; i += 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 3));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (SignatureAt(data + i + bit)) return static_cast<std::ptrdiff_t>(i + bit);
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last_start; ++i) {
    if (data[i] == kImageSignature[0] && SignatureAt(data + i)) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

}  // namespace kestrix

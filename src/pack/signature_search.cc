#include "pack/signature_search.h"

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#include <immintrin.h>
#define KESTRIX_HAVE_X86_SIMD 1
#endif

namespace kestrix {
namespace {

// Every byte of a pack passes through the search, so it filters many places
// at a time on the first and last signature bytes ("N" and 0x1A, rare
// together in cartridge data) and checks the full signature only on a hit.
// A place is where a signature could start: 0 to size - 4.

bool SignatureAt(const unsigned char* p) {
  return std::memcmp(p, kImageSignature, kSignatureLength) == 0;
}

// Checks the places whose bits are set in mask (bit k is place base + k), in
// order; the first that holds a signature, or -1.
template <typename Mask>
std::ptrdiff_t FirstConfirmed(const unsigned char* data, std::size_t base, Mask mask) {
  while (mask != 0) {
    const auto bit =
        static_cast<std::size_t>(__builtin_ctzll(static_cast<unsigned long long>(mask)));
    if (SignatureAt(data + base + bit)) return static_cast<std::ptrdiff_t>(base + bit);
    mask &= mask - 1;
  }
  return -1;
}

std::ptrdiff_t ScanBytes(const unsigned char* data, std::size_t places) {
  for (std::size_t i = 0; i < places; ++i) {
    if (data[i] == kImageSignature[0] && SignatureAt(data + i)) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

#ifdef KESTRIX_HAVE_X86_SIMD

// The filters walk the places in steps of their width and need at least
// that many places. The last step is moved back to end exactly at the last
// place: it looks again at places that earlier steps have already cleared,
// which cannot change which signature comes first, and it reads no byte
// beyond the data.

// 16 places per step; the bytes at p and at p + 3 are read, up to p + 18.
std::ptrdiff_t ScanSse2(const unsigned char* data, std::size_t places) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(kImageSignature[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(kImageSignature[3]));
  const auto step = [&](std::size_t i) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 3));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    return mask == 0 ? -1 : FirstConfirmed(data, i, mask);
  };
  std::size_t i = 0;
  for (; i + 16 <= places; i += 16) {
    if (const std::ptrdiff_t found = step(i); found >= 0) return found;
  }
  return i < places ? step(places - 16) : -1;
}

// 64 places per step, tested together so that a miss costs one branch; reads
// up to p + 66.
__attribute__((target("avx2"))) std::ptrdiff_t ScanAvx2(const unsigned char* data,
                                                        std::size_t places) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(kImageSignature[0]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(kImageSignature[3]));
  const auto step = [&](std::size_t i) __attribute__((target("avx2"))) {
    const unsigned char* p = data + i;
    const __m256i head0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i head1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i tail0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
    const __m256i tail1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 35));
    const __m256i hits0 =
        _mm256_and_si256(_mm256_cmpeq_epi8(head0, first), _mm256_cmpeq_epi8(tail0, last));
    const __m256i hits1 =
        _mm256_and_si256(_mm256_cmpeq_epi8(head1, first), _mm256_cmpeq_epi8(tail1, last));
    const __m256i any = _mm256_or_si256(hits0, hits1);
    if (_mm256_testz_si256(any, any)) return std::ptrdiff_t{-1};
    const std::uint64_t mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(hits0)) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits1))) << 32);
    return FirstConfirmed(data, i, mask);
  };
  std::size_t i = 0;
  for (; i + 64 <= places; i += 64) {
    if (const std::ptrdiff_t found = step(i); found >= 0) return found;
  }
  return i < places ? step(places - 64) : -1;
}

// 128 places per step in two halves of 64, each filtered into a mask
// register with two compares; reads up to p + 130.
__attribute__((target("avx512f,avx512bw"))) std::ptrdiff_t ScanAvx512(const unsigned char* data,
                                                                      std::size_t places) {
  const __m512i first = _mm512_set1_epi8(static_cast<char>(kImageSignature[0]));
  const __m512i last = _mm512_set1_epi8(static_cast<char>(kImageSignature[3]));
  const auto hits = [&](const unsigned char* p) __attribute__((target("avx512f,avx512bw"))) {
    const __mmask64 heads = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), first);
    return _mm512_mask_cmpeq_epi8_mask(heads, _mm512_loadu_si512(p + 3), last);
  };
  const auto step = [&](std::size_t i) __attribute__((target("avx512f,avx512bw"))) {
    const __mmask64 low = hits(data + i);
    const __mmask64 high = hits(data + i + 64);
    if ((low | high) == 0) return std::ptrdiff_t{-1};
    if (const std::ptrdiff_t found = FirstConfirmed(data, i, static_cast<std::uint64_t>(low));
        found >= 0) {
      return found;
    }
    return FirstConfirmed(data, i + 64, static_cast<std::uint64_t>(high));
  };
  std::size_t i = 0;
  for (; i + 128 <= places; i += 128) {
    if (const std::ptrdiff_t found = step(i); found >= 0) return found;
  }
  return i < places ? step(places - 128) : -1;
}

// Chosen once: the processor and the system must both support them.
bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
bool HaveAvx512() {
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return have;
}

#endif  // KESTRIX_HAVE_X86_SIMD

}  // namespace

std::ptrdiff_t FindSignature(const unsigned char* data, std::size_t size) {
  if (size < kSignatureLength) return -1;
  const std::size_t places = size - kSignatureLength + 1;
#ifdef KESTRIX_HAVE_X86_SIMD
  if (places >= 128 && HaveAvx512()) return ScanAvx512(data, places);
  if (places >= 64 && HaveAvx2()) return ScanAvx2(data, places);
  if (places >= 16) return ScanSse2(data, places);
#endif
  return ScanBytes(data, places);
}

}  // namespace kestrix

#include <cstdint>
#include <cstring>

#include "pack/pack_layout.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#include <immintrin.h>
#define KESTRIX_HAVE_X86_SIMD 1
#endif

namespace kestrix {
namespace {

// Every byte of a pack passes through the search, so it filters many places
// at a time on the first and last signature bytes ("N" and 0x1A, rare
// together in cartridge data) and checks the full signature only on a hit.
// Each filter returns the first signature among the places [from, end) that
// it has covered, or -1, and leaves in from the first place it did not cover.

bool SignatureAt(const unsigned char* p) {
  return std::memcmp(p, kImageSignature, kSignatureLength) == 0;
}

// Checks the places whose bits are set in mask (bit k is place base + k), in
// order.
template <typename Mask>
std::ptrdiff_t FirstConfirmed(const unsigned char* data, std::size_t base, Mask mask) {
  while (mask != 0) {
    const auto bit = static_cast<std::size_t>(__builtin_ctzll(static_cast<unsigned long long>(mask)));
    if (SignatureAt(data + base + bit)) return static_cast<std::ptrdiff_t>(base + bit);
    mask &= mask - 1;
  }
  return -1;
}

std::ptrdiff_t ScanBytes(const unsigned char* data, std::size_t from, std::size_t end) {
  for (std::size_t i = from; i < end; ++i) {
    if (data[i] == kImageSignature[0] && SignatureAt(data + i)) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

#ifdef KESTRIX_HAVE_X86_SIMD

std::ptrdiff_t ScanSse2(const unsigned char* data, std::size_t& from, std::size_t end) {
  const __m128i first = _mm_set1_epi8(static_cast<char>(kImageSignature[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(kImageSignature[3]));
  std::size_t i = from;
  for (; i + 16 <= end; i += 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 3));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    if (mask != 0) {
      if (const std::ptrdiff_t found = FirstConfirmed(data, i, mask); found >= 0) return found;
    }
  }
  from = i;
  return -1;
}

// 64 places per step, tested together so that a miss costs one branch.
__attribute__((target("avx2"))) std::ptrdiff_t ScanAvx2(const unsigned char* data,
                                                         std::size_t& from, std::size_t end) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(kImageSignature[0]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(kImageSignature[3]));
  std::size_t i = from;
  for (; i + 64 <= end; i += 64) {
    const auto* p = data + i;
    const __m256i head0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i head1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i tail0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
    const __m256i tail1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 35));
    const __m256i hits0 =
        _mm256_and_si256(_mm256_cmpeq_epi8(head0, first), _mm256_cmpeq_epi8(tail0, last));
    const __m256i hits1 =
        _mm256_and_si256(_mm256_cmpeq_epi8(head1, first), _mm256_cmpeq_epi8(tail1, last));
    if (!_mm256_testz_si256(_mm256_or_si256(hits0, hits1), _mm256_or_si256(hits0, hits1))) {
      const std::uint64_t mask =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(hits0)) |
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits1)))
           << 32);
      if (const std::ptrdiff_t found = FirstConfirmed(data, i, mask); found >= 0) return found;
    }
  }
  for (; i + 32 <= end; i += 32) {
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 3));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(head, first), _mm256_cmpeq_epi8(tail, last))));
    if (mask != 0) {
      if (const std::ptrdiff_t found = FirstConfirmed(data, i, mask); found >= 0) return found;
    }
  }
  from = i;
  return -1;
}

// Chosen once: the processor and the system must both support AVX2.
bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

#endif  // KESTRIX_HAVE_X86_SIMD

}  // namespace

std::ptrdiff_t FindSignature(const unsigned char* data, std::size_t size) {
  if (size < kSignatureLength) return -1;
  // Places where a signature can start; a vector step at place i reads up to
  // byte i + 3 + its width, so it stays inside the data.
  const std::size_t end = size - kSignatureLength + 1;
  std::size_t from = 0;
#ifdef KESTRIX_HAVE_X86_SIMD
  if (HaveAvx2()) {
    if (const std::ptrdiff_t found = ScanAvx2(data, from, end); found >= 0) return found;
  }
  if (const std::ptrdiff_t found = ScanSse2(data, from, end); found >= 0) return found;
#endif
  return ScanBytes(data, from, end);
}

}  // namespace kestrix

#include "pack/progress.h"

#include <algorithm>

namespace kestrix {
namespace {

constexpr int kMantissaBits = 64;

// An unsigned value of up to 128 bits, as two halves.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// m x 100, exactly.
Wide TimesHundred(std::uint64_t m) {
  const std::uint64_t upper = (m >> 32) * 100;          // below 2^39
  const std::uint64_t lower = (m & 0xFFFFFFFFu) * 100;  // below 2^39
  Wide product;
  product.low = (upper << 32) + lower;
  product.high = (upper >> 32) + (product.low < lower ? 1 : 0);
  return product;
}

// Whether bit `bit` (from 0) of value is set; false past bit 127.
bool BitOf(const Wide& value, int bit) {
  if (bit >= 64) return bit < 128 && ((value.high >> (bit - 64)) & 1) != 0;
  return ((value.low >> bit) & 1) != 0;
}

// Whether any bit below `bit` is set.
bool AnyBelow(const Wide& value, int bit) {
  if (bit <= 0) return false;
  if (bit >= 64)
    return value.low != 0 || (value.high & ((std::uint64_t{1} << (bit - 64)) - 1)) != 0;
  return (value.low & ((std::uint64_t{1} << bit) - 1)) != 0;
}

// value >> shift, for a shift that leaves at most 64 bits.
std::uint64_t ShiftedDown(const Wide& value, int shift) {
  if (shift == 0) return value.low;
  if (shift >= 64) return value.high >> (shift - 64);
  return (value.low >> shift) | (value.high << (64 - shift));
}

}  // namespace

int ProgressValue(std::int64_t position, std::int64_t size) {
  if (position <= 0) return 0;
  auto numerator = static_cast<std::uint64_t>(position);
  auto denominator = static_cast<std::uint64_t>(size);

  // The quotient's leading bit stands for 2^exponent.
  int exponent = 0;
  while (numerator >= denominator * 2) {
    denominator *= 2;
    ++exponent;
  }
  while (numerator < denominator) {
    numerator *= 2;
    --exponent;
  }
  // 64 bits of the quotient by long division, then the rounding bit and
  // whether anything follows it.
  std::uint64_t mantissa = 0;
  for (int i = 0; i < kMantissaBits; ++i) {
    mantissa <<= 1;
    if (numerator >= denominator) {
      numerator -= denominator;
      mantissa |= 1;
    }
    numerator *= 2;
  }
  const bool round_bit = numerator >= denominator;
  if (round_bit) numerator -= denominator;
  const bool sticky = numerator != 0;
  if (round_bit && (sticky || (mantissa & 1) != 0)) {
    ++mantissa;
    if (mantissa == 0) {  // carried out of the top: 2^64
      mantissa = std::uint64_t{1} << 63;
      ++exponent;
    }
  }

  // The quotient is mantissa x 2^(exponent - 63); its product with 100 is
  // rounded to 64 bits again.
  const Wide product = TimesHundred(mantissa);
  int length = 0;
  for (int bit = 127; bit >= 0; --bit) {
    if (BitOf(product, bit)) {
      length = bit + 1;
      break;
    }
  }
  const int shift = length > kMantissaBits ? length - kMantissaBits : 0;
  std::uint64_t rounded = ShiftedDown(product, shift);
  int scale = exponent - (kMantissaBits - 1) + shift;  // rounded x 2^scale
  if (shift > 0 && BitOf(product, shift - 1) &&
      (AnyBelow(product, shift - 1) || (rounded & 1) != 0)) {
    ++rounded;
    if (rounded == 0) {
      rounded = std::uint64_t{1} << 63;
      ++scale;
    }
  }
  if (scale >= 0) return static_cast<int>(rounded << scale);
  if (scale <= -64) return 0;
  return static_cast<int>(rounded >> -scale);
}

int ProgressSteps::At(std::int64_t position) {
  if (position >= from_ && position < next_) return value_;
  value_ = ProgressValue(position, size_);
  from_ = position;
  // The value grows with the position, so it holds up to where it next
  // changes: (value + 1) / 100 of the size, give or take the rounding of
  // the extended-precision division, which the steps below settle.
  std::int64_t next = std::max(position + 1, (std::int64_t{value_ + 1} * size_ + 99) / 100);
  while (next > position + 1 && ProgressValue(next - 1, size_) > value_) --next;
  while (ProgressValue(next, size_) <= value_) ++next;
  next_ = next;
  return value_;
}

}  // namespace kestrix

#include "split/nrom_header.h"

#include <algorithm>

namespace kestrix {
namespace {

// A lower-case hex digit's value, as DATs are read; -1 for any other.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Byte 6: vertical mirroring (bit 0) and four-screen VRAM (bit 3).
constexpr unsigned char kMirroringBits = 0x09;
// Byte 7 bits 2-3 = 2: NES 2.0; byte 9's low nibble 0xF: the PRG size in
// byte 4 is 2^E x (2M + 1), E in bits 2-7 and M in bits 0-1.
constexpr unsigned char kNes20Identifier = 0x08;
constexpr unsigned char kExponentForm = 0x0F;

}  // namespace

std::optional<HeaderBytes> ParseGivenHeader(std::string_view hex) {
  if (hex.size() != 2 * kHeaderLength) return std::nullopt;
  HeaderBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<unsigned char>((high << 4) | low);
  }
  return bytes;
}

HeaderBytes NromHeader(std::int64_t prg_size, std::int64_t chr_size, const HeaderBytes& multicart) {
  HeaderBytes header{};
  std::copy(std::begin(kImageSignature), std::end(kImageSignature), header.begin());
  header[kChrCountOffset] = static_cast<unsigned char>(chr_size / kChrUnit);
  header[kFlags6Offset] = multicart[kFlags6Offset] & kMirroringBits;
  if (prg_size % kPrgUnit == 0) {
    header[kPrgCountOffset] = static_cast<unsigned char>(prg_size / kPrgUnit);
    return header;
  }
  header[kPrgCountOffset] = 13 << 2;  // 2^13 x 1 = 8 KiB
  header[kFlags7Offset] = kNes20Identifier;
  header[9] = kExponentForm;
  return header;
}

}  // namespace kestrix

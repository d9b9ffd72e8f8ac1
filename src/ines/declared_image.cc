#include "ines/declared_image.h"

#include <algorithm>
#include <limits>

namespace kestrix {
namespace {

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();

// A size whose high nibble is 0xF: 2^exponent x (multiplier x 2 + 1) bytes,
// the exponent in the low byte's top six bits.
std::optional<std::uint64_t> ExponentSize(unsigned char low) {
  const int exponent = low >> 2;
  const std::uint64_t multiplier = (low & 3u) * 2 + 1;
  const std::uint64_t power = std::uint64_t{1} << exponent;
  if (power > kMaxBytes / multiplier) return std::nullopt;
  return power * multiplier;
}

std::optional<std::uint64_t> Nes20RomSize(unsigned char low, unsigned high_nibble,
                                          std::int64_t unit) {
  if (high_nibble == 0x0F) return ExponentSize(low);
  return static_cast<std::uint64_t>((high_nibble << 8 | low) * unit);
}

// Header, trainer, PRG and CHR by the NES 2.0 sizes; nothing beyond 64 bits.
std::optional<std::uint64_t> Nes20Length(const HeaderBytes& header) {
  const std::optional<std::uint64_t> prg = Nes20PrgRomSize(header);
  const std::optional<std::uint64_t> chr = Nes20ChrRomSize(header);
  if (!prg || !chr) return std::nullopt;
  const std::uint64_t before_prg =
      kHeaderLength + ((header[kFlags6Offset] & 0x04) ? kTrainerLength : 0);
  if (*prg > kMaxBytes - before_prg || *chr > kMaxBytes - before_prg - *prg) return std::nullopt;
  return before_prg + *prg + *chr;
}

bool LastFourZero(const HeaderBytes& header) {
  return std::all_of(header.begin() + 12, header.end(), [](unsigned char b) { return b == 0; });
}

}  // namespace

HeaderBytes PaddedHeader(std::span<const unsigned char> held) {
  HeaderBytes header{};
  std::copy_n(held.begin(), std::min<std::size_t>(held.size(), header.size()), header.begin());
  return header;
}

std::optional<std::uint64_t> Nes20PrgRomSize(const HeaderBytes& header) {
  return Nes20RomSize(header[kPrgCountOffset], header[9] & 0x0Fu, kPrgUnit);
}

std::optional<std::uint64_t> Nes20ChrRomSize(const HeaderBytes& header) {
  return Nes20RomSize(header[kChrCountOffset], header[9] >> 4, kChrUnit);
}

HeaderFormat DetectHeaderFormat(const HeaderBytes& header,
                                std::optional<std::int64_t> bytes_available) {
  const unsigned identifier = header[kFlags7Offset] & 0x0Cu;
  if (identifier == 0x08) {
    if (!bytes_available) return HeaderFormat::kNes20;
    // Ripper text over bytes 7 to 15 can look like the identifier; sizes
    // that the file cannot hold show it is not one.
    const std::optional<std::uint64_t> length = Nes20Length(header);
    if (length && *bytes_available >= 0 &&
        *length <= static_cast<std::uint64_t>(*bytes_available)) {
      return HeaderFormat::kNes20;
    }
    return HeaderFormat::kArchaicINes;
  }
  if (identifier == 0x00 && LastFourZero(header)) return HeaderFormat::kINes;
  return HeaderFormat::kArchaicINes;
}

DeclaredImage DeclareImage(std::span<const unsigned char> header_held,
                           std::int64_t bytes_available) {
  const HeaderBytes header = PaddedHeader(header_held);
  DeclaredImage image;
  image.format = DetectHeaderFormat(header, bytes_available);
  image.trainer = (header[kFlags6Offset] & 0x04) != 0;
  if (image.format == HeaderFormat::kNes20) {
    // Detection has made sure both fit.
    image.prg_rom = *Nes20PrgRomSize(header);
    image.chr_rom = *Nes20ChrRomSize(header);
  } else {
    image.prg_rom = static_cast<std::uint64_t>(header[kPrgCountOffset] * kPrgUnit);
    image.chr_rom = static_cast<std::uint64_t>(header[kChrCountOffset] * kChrUnit);
    // PlayChoice-10 alone: both console bits set read as Vs. System.
    image.inst_rom = image.format == HeaderFormat::kINes && (header[kFlags7Offset] & 0x03) == 0x02;
  }
  image.length = kHeaderLength + (image.trainer ? kTrainerLength : 0) +
                 static_cast<std::int64_t>(image.prg_rom + image.chr_rom) +
                 (image.inst_rom ? kInstRomLength : 0);
  return image;
}

}  // namespace kestrix

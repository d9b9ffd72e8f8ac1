#include "image_facts/image_facts.h"

#include <limits>

#include "ines/ines_header.h"

namespace kestrix {
namespace {

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int64_t>::max();

// A NES 2.0 size whose high nibble is 0xF is 2^exponent * (multiplier * 2 + 1)
// bytes, with the exponent in the low byte's top six bits.
std::uint64_t ExponentSize(unsigned char low) {
  const int exponent = low >> 2;
  const std::uint64_t multiplier = (low & 3u) * 2 + 1;
  const std::uint64_t power = std::uint64_t{1} << exponent;
  if (power > kMaxBytes / multiplier) return kMaxBytes;
  return power * multiplier;
}

// A NES 2.0 ROM size from its low byte and the high nibble in byte 9.
std::uint64_t Nes20RomSize(unsigned char low, unsigned high_nibble, std::int64_t unit) {
  if (high_nibble == 0x0F) return ExponentSize(low);
  return static_cast<std::uint64_t>((high_nibble << 8 | low) * unit);
}

// A NES 2.0 RAM size nibble: 0 means none, else 64 << n bytes.
std::optional<std::uint32_t> RamSize(unsigned nibble) {
  return nibble == 0 ? 0u : std::uint32_t{64} << nibble;
}

bool AllZero(std::span<const unsigned char> bytes) {
  for (const unsigned char byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

HeaderFormat FormatOf(std::span<const unsigned char, 16> header) {
  const unsigned identifier = header[7] & 0x0Cu;
  if (identifier == 0x08) return HeaderFormat::kNes20;
  if (identifier == 0x00 && AllZero(header.subspan<12, 4>())) return HeaderFormat::kINes;
  return HeaderFormat::kArchaicINes;
}

std::int64_t SaturatingAdd(std::int64_t total, std::uint64_t bytes) {
  if (bytes > static_cast<std::uint64_t>(kMaxLength - total)) return kMaxLength;
  return total + static_cast<std::int64_t>(bytes);
}

}  // namespace

ImageFacts ReadImageFacts(std::span<const unsigned char, 16> header) {
  const unsigned char flags6 = header[6];
  const unsigned char flags7 = header[7];
  ImageFacts facts;
  facts.format = FormatOf(header);
  facts.trainer = (flags6 & 0x04) != 0;
  facts.battery = (flags6 & 0x02) != 0;
  if (flags6 & 0x08) {
    facts.mirroring = Mirroring::kFourScreen;
  } else if (flags6 & 0x01) {
    facts.mirroring = Mirroring::kVertical;
  }
  facts.prg_rom = static_cast<std::uint64_t>(header[kPrgCountOffset] * kPrgUnit);
  facts.chr_rom = static_cast<std::uint64_t>(header[kChrCountOffset] * kChrUnit);

  switch (facts.format) {
    case HeaderFormat::kArchaicINes:
      facts.mapper = flags6 >> 4;
      facts.header_garbage = !AllZero(header.subspan<7, 9>());
      break;
    case HeaderFormat::kINes:
      facts.mapper = (flags7 & 0xF0) | flags6 >> 4;
      facts.console = static_cast<Console>(flags7 & 3);
      facts.timing = (header[9] & 1) ? Timing::kPal : Timing::kNtsc;
      break;
    case HeaderFormat::kNes20:
      facts.mapper = (header[8] & 0x0F) << 8 | (flags7 & 0xF0) | flags6 >> 4;
      facts.submapper = header[8] >> 4;
      facts.console = static_cast<Console>(flags7 & 3);
      facts.timing = static_cast<Timing>(header[12] & 3);
      facts.prg_rom = Nes20RomSize(header[kPrgCountOffset], header[9] & 0x0Fu, kPrgUnit);
      facts.chr_rom = Nes20RomSize(header[kChrCountOffset], header[9] >> 4, kChrUnit);
      facts.prg_ram = RamSize(header[10] & 0x0Fu);
      facts.prg_nvram = RamSize(header[10] >> 4);
      facts.chr_ram = RamSize(header[11] & 0x0Fu);
      facts.chr_nvram = RamSize(header[11] >> 4);
      break;
  }
  return facts;
}

std::int64_t ChrRomOffset(const ImageFacts& facts) {
  const std::int64_t before_prg = kHeaderLength + (facts.trainer ? kTrainerLength : 0);
  return SaturatingAdd(before_prg, facts.prg_rom);
}

std::int64_t RomLength(const ImageFacts& facts) {
  return SaturatingAdd(ChrRomOffset(facts), facts.chr_rom);
}

std::string_view FormatName(HeaderFormat format) {
  switch (format) {
    case HeaderFormat::kNes20:
      return "NES 2.0";
    case HeaderFormat::kINes:
      return "iNES";
    case HeaderFormat::kArchaicINes:
      break;
  }
  return "archaic iNES";
}

std::string_view MirroringName(Mirroring mirroring) {
  switch (mirroring) {
    case Mirroring::kVertical:
      return "vertical";
    case Mirroring::kFourScreen:
      return "four-screen";
    case Mirroring::kHorizontal:
      break;
  }
  return "horizontal";
}

std::string_view ConsoleName(Console console) {
  switch (console) {
    case Console::kVsSystem:
      return "Vs. System";
    case Console::kPlayChoice10:
      return "PlayChoice-10";
    case Console::kExtended:
      return "extended";
    case Console::kNes:
      break;
  }
  return "NES";
}

std::string_view TimingName(Timing timing) {
  switch (timing) {
    case Timing::kPal:
      return "PAL";
    case Timing::kMultiple:
      return "multiple";
    case Timing::kDendy:
      return "Dendy";
    case Timing::kNtsc:
      break;
  }
  return "NTSC";
}

}  // namespace kestrix

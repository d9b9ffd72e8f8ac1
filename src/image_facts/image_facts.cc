/*
 * Decodes a 16-byte ROM header into ImageFacts and derives lengths, warnings and display names
 * from them. ReadImageFacts settles the format first, because that decides how the other bytes are
 * read; the functions after it work from the facts or their enums alone. An empty ROM size travels
 * on as an overflow warning and as a saturated length.
 */
#include "image_facts/image_facts.h"

#include <limits>

namespace kestrix {
namespace {

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int64_t>::max();

// A NES 2.0 RAM size nibble: 0 means none, else 64 << n bytes.
std::optional<std::uint32_t> RamSize(unsigned nibble) {
  // Zero needs its own case, as the shift would make it 64. A nibble of 7 gives 8192 bytes, and 15
  // gives 2 MiB, which still fits 32 bits.
  return nibble == 0 ? 0u : std::uint32_t{64} << nibble;
}

bool AllZero(std::span<const unsigned char> bytes) {
  for (const unsigned char byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

// An empty size, or one that would pass kMaxLength, gives kMaxLength, and later additions keep it
// there. total must not be negative, or the subtraction in the test could itself overflow.
std::int64_t SaturatingAdd(std::int64_t total, std::optional<std::uint64_t> bytes) {
  if (!bytes || *bytes > static_cast<std::uint64_t>(kMaxLength - total)) return kMaxLength;
  return total + static_cast<std::int64_t>(*bytes);
}

}  // namespace

ImageFacts ReadImageFacts(std::span<const unsigned char, 16> header,
                          std::optional<std::int64_t> bytes_available) {
  const HeaderBytes bytes = PaddedHeader(header);
  const unsigned char flags6 = header[kFlags6Offset];
  const unsigned char flags7 = header[kFlags7Offset];
  ImageFacts facts;
  facts.format = DetectHeaderFormat(bytes, bytes_available);
  facts.trainer = (flags6 & 0x04) != 0;
  facts.battery = (flags6 & 0x02) != 0;
  // The four-screen bit wins over the vertical one: low bits of 0x09 read as four-screen.
  if (flags6 & 0x08) {
    facts.mirroring = Mirroring::kFourScreen;
  } else if (flags6 & 0x01) {
    facts.mirroring = Mirroring::kVertical;
  }
  // Provisional for NES 2.0, whose case below replaces both sizes.
  facts.prg_rom = static_cast<std::uint64_t>(header[kPrgCountOffset] * kPrgUnit);
  facts.chr_rom = static_cast<std::uint64_t>(header[kChrCountOffset] * kChrUnit);

  switch (facts.format) {
    case HeaderFormat::kArchaicINes:
      // Bytes 7 to 15 may hold garbage in this format, so the mapper is the high nibble of flags6
      // alone.
      facts.mapper = flags6 >> 4;
      facts.header_garbage = !AllZero(header.subspan<7, 9>());
      break;
    case HeaderFormat::kINes:
      facts.mapper = (flags7 & 0xF0) | flags6 >> 4;
      // Console types beyond these two exist only in NES 2.0.
      if (flags7 & 0x01) {
        facts.console = Console::kVsSystem;
        facts.console_flags_conflict = (flags7 & 0x02) != 0;
      } else if (flags7 & 0x02) {
        facts.console = Console::kPlayChoice10;
      }
      // Both bits set read as Vs. System, whose images hold no INST-ROM.
      facts.inst_rom = (flags7 & 0x03) == 0x02;
      facts.timing = (header[9] & 1) ? Timing::kPal : Timing::kNtsc;
      break;
    case HeaderFormat::kNes20:
      // Twelve bits from three bytes: header[8] 0x21, flags7 0x38 and flags6 0x50 give mapper
      // 0x135 (309) and submapper 2.
      facts.mapper = (header[8] & 0x0F) << 8 | (flags7 & 0xF0) | flags6 >> 4;
      facts.submapper = header[8] >> 4;
      facts.console = static_cast<Console>(flags7 & 3);
      facts.timing = static_cast<Timing>(header[12] & 3);
      facts.prg_rom = Nes20PrgRomSize(bytes);
      facts.chr_rom = Nes20ChrRomSize(bytes);
      facts.prg_ram = RamSize(header[10] & 0x0Fu);
      facts.prg_nvram = RamSize(header[10] >> 4);
      facts.chr_ram = RamSize(header[11] & 0x0Fu);
      facts.chr_nvram = RamSize(header[11] >> 4);
      break;
  }
  return facts;
}

std::vector<std::string_view> HeaderWarnings(const ImageFacts& facts) {
  std::vector<std::string_view> warnings;
  if (facts.header_garbage) warnings.push_back(kHeaderGarbageWarning);
  if (facts.console_flags_conflict) warnings.push_back(kConsoleFlagsConflictWarning);
  // Only the NES 2.0 sizes can be empty; the others are a count byte times a unit.
  if (!facts.prg_rom || !facts.chr_rom) warnings.push_back(kSizeOverflowWarning);
  return warnings;
}

// With a trainer and two 16 KiB PRG units this is 16 + 512 + 32768 = 33296.
std::int64_t ChrRomOffset(const ImageFacts& facts) {
  const std::int64_t before_prg = kHeaderLength + (facts.trainer ? kTrainerLength : 0);
  return SaturatingAdd(before_prg, facts.prg_rom);
}

std::int64_t RomLength(const ImageFacts& facts) {
  const std::int64_t through_chr = SaturatingAdd(ChrRomOffset(facts), facts.chr_rom);
  return facts.inst_rom ? SaturatingAdd(through_chr, std::uint64_t{kInstRomLength}) : through_chr;
}

// Here and in the name functions below, one enumerator breaks to the final return, which also
// serves values outside the enum.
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

// ReadImageFacts gives multiple and Dendy only for NES 2.0, where timing has two bits; iNES has
// one.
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

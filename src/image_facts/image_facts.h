// What an iNES or NES 2.0 header says about its cartridge: the board (mapper,
// submapper), the sizes of its memories, and the console and timing it was
// made for, decoded byte by byte by the NESdev wiki's rules.
#ifndef KESTRIX_IMAGE_FACTS_IMAGE_FACTS_H_
#define KESTRIX_IMAGE_FACTS_IMAGE_FACTS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ines/ines_header.h"

namespace kestrix {

enum class HeaderFormat { kArchaicINes, kINes, kNes20 };
enum class Mirroring { kHorizontal, kVertical, kFourScreen };
// Numbered as the header numbers them (byte 7 & 3; NES 2.0 byte 12 & 3).
enum class Console { kNes = 0, kVsSystem = 1, kPlayChoice10 = 2, kExtended = 3 };
enum class Timing { kNtsc = 0, kPal = 1, kMultiple = 2, kDendy = 3 };

struct ImageFacts {
  HeaderFormat format = HeaderFormat::kArchaicINes;
  int mapper = 0;
  std::optional<int> submapper;  // NES 2.0 only
  // In bytes. NES 2.0's exponent form can name sizes beyond 64 bits; those
  // read as the largest value an std::uint64_t holds.
  std::uint64_t prg_rom = 0;
  std::uint64_t chr_rom = 0;
  bool trainer = false;
  bool battery = false;
  Mirroring mirroring = Mirroring::kHorizontal;
  Console console = Console::kNes;
  Timing timing = Timing::kNtsc;
  // In bytes; NES 2.0 only.
  std::optional<std::uint32_t> prg_ram;
  std::optional<std::uint32_t> prg_nvram;
  std::optional<std::uint32_t> chr_ram;
  std::optional<std::uint32_t> chr_nvram;
  // An archaic iNES header with non-zero bytes 7 to 15, which are ignored.
  bool header_garbage = false;
};

// Decodes the 16 header bytes. The signature (bytes 0 to 3) is not tested.
// NES 2.0 when byte 7 & 0x0C is 0x08; iNES when it is 0 and bytes 12 to 15
// are zero; otherwise archaic iNES, whose bytes 7 to 15 are not trusted.
ImageFacts ReadImageFacts(std::span<const unsigned char, 16> header);

// The ROM's bytes as the header states them: header, trainer, PRG and CHR
// (the pack's title block is not part of them). Saturates at the largest
// std::int64_t.
std::int64_t RomLength(const ImageFacts& facts);

// Where the CHR ROM starts, counted from the image's first header byte;
// saturates like RomLength.
std::int64_t ChrRomOffset(const ImageFacts& facts);

// The words that name each value: "NES 2.0", "iNES", "archaic iNES";
// "horizontal", "vertical", "four-screen"; "NES", "Vs. System",
// "PlayChoice-10", "extended"; "NTSC", "PAL", "multiple", "Dendy".
std::string_view FormatName(HeaderFormat format);
std::string_view MirroringName(Mirroring mirroring);
std::string_view ConsoleName(Console console);
std::string_view TimingName(Timing timing);

}  // namespace kestrix

#endif  // KESTRIX_IMAGE_FACTS_IMAGE_FACTS_H_

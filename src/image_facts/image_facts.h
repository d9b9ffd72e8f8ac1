// What an iNES or NES 2.0 header says about its cartridge: the board (mapper,
// submapper), the sizes of its memories, and the console and timing it was
// made for, decoded byte by byte by the NESdev wiki's rules, and what is odd
// about it.
#ifndef KESTRIX_IMAGE_FACTS_IMAGE_FACTS_H_
#define KESTRIX_IMAGE_FACTS_IMAGE_FACTS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ines/declared_image.h"

namespace kestrix {

enum class Mirroring { kHorizontal, kVertical, kFourScreen };
// Numbered as the header numbers them (byte 7 & 3; NES 2.0 byte 12 & 3).
enum class Console { kNes = 0, kVsSystem = 1, kPlayChoice10 = 2, kExtended = 3 };
enum class Timing { kNtsc = 0, kPal = 1, kMultiple = 2, kDendy = 3 };

// What is odd about a header, as fixed words.
inline constexpr std::string_view kHeaderGarbageWarning = "header-garbage";
inline constexpr std::string_view kConsoleFlagsConflictWarning = "console-flags-conflict";
inline constexpr std::string_view kSizeOverflowWarning = "size-overflow";

struct ImageFacts {
  HeaderFormat format = HeaderFormat::kArchaicINes;
  int mapper = 0;
  std::optional<int> submapper;  // NES 2.0 only
  // In bytes. Nothing when a NES 2.0 size does not fit in 64 bits, which
  // only a header judged without its image can declare.
  std::optional<std::uint64_t> prg_rom = 0;
  std::optional<std::uint64_t> chr_rom = 0;
  bool trainer = false;
  bool battery = false;
  // An iNES PlayChoice-10 image's 8 KiB INST-ROM after the CHR ROM.
  bool inst_rom = false;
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
  // iNES byte 7 with both console bits set; the console reads Vs. System.
  bool console_flags_conflict = false;
};

// Decodes the 16 header bytes (DetectHeaderFormat tells the form, with
// bytes_available the bytes from the header's first byte to the end of the
// file). The signature (bytes 0 to 3) is not tested. An archaic header's
// bytes 7 to 15 are not trusted.
ImageFacts ReadImageFacts(std::span<const unsigned char, 16> header,
                          std::optional<std::int64_t> bytes_available = std::nullopt);

// The warnings the facts call for, in this order where they apply:
// header-garbage, console-flags-conflict, size-overflow.
std::vector<std::string_view> HeaderWarnings(const ImageFacts& facts);

// The image's bytes as the header states them: header, trainer, PRG, CHR
// and INST-ROM (a pack's title block is not part of them). Saturates at the
// largest std::int64_t, also for a size that does not fit in 64 bits.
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

#include "image_facts/image_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrix {
namespace {

using Header = unsigned char[16];

struct FactsCase {
  const char* name;
  Header header;
  HeaderFormat format;
  int mapper;
  std::optional<int> submapper;
  std::optional<std::uint64_t> prg_rom;
  std::optional<std::uint64_t> chr_rom;
  bool trainer;
  bool battery;
  Mirroring mirroring;
  Console console;
  Timing timing;
  std::optional<std::uint32_t> prg_ram, prg_nvram, chr_ram, chr_nvram;
  bool header_garbage;
  std::int64_t rom_length;
};

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int64_t>::max();
constexpr auto kNone = std::nullopt;

// Bytes 0 to 3 are the signature "NES" 0x1A throughout. Each row: name;
// header; format, mapper, submapper; PRG and CHR ROM; trainer, battery;
// mirroring, console, timing; PRG-RAM, PRG-NVRAM, CHR-RAM, CHR-NVRAM;
// header garbage; ROM length.
// clang-format off
const FactsCase kCases[] = {
    {"ines_vertical",
     {'N', 'E', 'S', 0x1A, 2, 1, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kINes, 0, kNone, 32768, 8192, false, false,
     Mirroring::kVertical, Console::kNes, Timing::kNtsc, kNone, kNone, kNone, kNone,
     false, 16 + 32768 + 8192},
    {"ines_mapper_from_both_nibbles_battery_pal",
     {'N', 'E', 'S', 0x1A, 8, 0, 0x42, 0x10, 0, 0x01, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kINes, 0x14, kNone, 131072, 0, false, true,
     Mirroring::kHorizontal, Console::kNes, Timing::kPal, kNone, kNone, kNone, kNone,
     false, 16 + 131072},
    {"ines_ignores_bytes_8_to_11",
     {'N', 'E', 'S', 0x1A, 1, 1, 0x10, 0xF0, 0x0F, 0xF0, 0x77, 0x77, 0, 0, 0, 0},
     HeaderFormat::kINes, 0xF1, kNone, 16384, 8192, false, false,
     Mirroring::kHorizontal, Console::kNes, Timing::kNtsc, kNone, kNone, kNone, kNone,
     false, 16 + 16384 + 8192},
    {"ines_four_screen_wins_trainer",
     {'N', 'E', 'S', 0x1A, 1, 2, 0x0D, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kINes, 0, kNone, 16384, 16384, true, false,
     Mirroring::kFourScreen, Console::kNes, Timing::kNtsc, kNone, kNone, kNone, kNone,
     false, 16 + 512 + 16384 + 16384},
    {"ines_vs_system",
     {'N', 'E', 'S', 0x1A, 2, 2, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kINes, 0, kNone, 32768, 16384, false, false,
     Mirroring::kHorizontal, Console::kVsSystem, Timing::kNtsc, kNone, kNone, kNone, kNone,
     false, 16 + 32768 + 16384},
    // The 8 KiB INST-ROM follows the CHR data.
    {"ines_playchoice",
     {'N', 'E', 'S', 0x1A, 2, 0, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kINes, 0, kNone, 32768, 0, false, false,
     Mirroring::kHorizontal, Console::kPlayChoice10, Timing::kNtsc, kNone, kNone, kNone, kNone,
     false, 16 + 32768 + 8192},
    // iNES knows no "extended" console: both bits read as Vs. System (with a
    // warning), whose images hold no INST-ROM.
    {"ines_both_console_bits",
     {'N', 'E', 'S', 0x1A, 0, 0, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kINes, 0, kNone, 0, 0, false, false,
     Mirroring::kHorizontal, Console::kVsSystem, Timing::kNtsc, kNone, kNone, kNone, kNone,
     false, 16},
    {"nes20_mapper_above_255_submapper_large_sizes_ram",
     {'N', 'E', 'S', 0x1A, 0x00, 0x10, 0x50, 0xA8, 0x21, 0x21, 0x70, 0x07, 0x01, 0, 0, 0},
     HeaderFormat::kNes20, 0x1A5, 2, 0x100 * 16384ull, 0x210 * 8192ull, false, false,
     Mirroring::kHorizontal, Console::kNes, Timing::kPal, 0u, 8192u, 8192u, 0u,
     false, 16 + 0x100 * 16384 + 0x210 * 8192},
    {"nes20_exponent_sizes_dendy_extended",
     {'N', 'E', 'S', 0x1A, 0x4D, 0x0A, 0x03, 0x0B, 0xF0, 0xFF, 0x0F, 0xE1, 0x03, 0, 0, 0},
     HeaderFormat::kNes20, 0, 15, 3u << 19, 20, false, true,
     Mirroring::kVertical, Console::kExtended, Timing::kDendy, 64u << 15, 0u, 128u, 64u << 14,
     false, 16 + (3 << 19) + 20},
    {"nes20_multiple_timing_vs_trainer",
     {'N', 'E', 'S', 0x1A, 4, 4, 0x04, 0x09, 0x00, 0x00, 0x00, 0x00, 0x02, 0, 0, 0},
     HeaderFormat::kNes20, 0, 0, 65536, 32768, true, false,
     Mirroring::kHorizontal, Console::kVsSystem, Timing::kMultiple, 0u, 0u, 0u, 0u,
     false, 16 + 512 + 65536 + 32768},
    // Judged without its image: 2^63 * 7 bytes does not fit in 64 bits and
    // is no size at all; the length saturates.
    {"nes20_exponent_beyond_64_bits",
     {'N', 'E', 'S', 0x1A, 0xFF, 0xFC, 0x00, 0x08, 0x00, 0xFF, 0x00, 0x00, 0x00, 0, 0, 0},
     HeaderFormat::kNes20, 0, 0, kNone, std::uint64_t{1} << 63, false, false,
     Mirroring::kHorizontal, Console::kNes, Timing::kNtsc, 0u, 0u, 0u, 0u,
     false, kMaxLength},
    // "DiskDude!" over bytes 7 to 15: byte 7 & 0x0C is 0x04.
    {"archaic_disk_dude",
     {'N', 'E', 'S', 0x1A, 8, 16, 0x13, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'},
     HeaderFormat::kArchaicINes, 1, kNone, 131072, 131072, false, true,
     Mirroring::kVertical, Console::kNes, Timing::kNtsc, kNone, kNone, kNone, kNone,
     true, 16 + 131072 + 131072},
    // Byte 7 would make an iNES header, but byte 13 is not zero: the mapper's
    // high nibble and the PAL bit are not trusted.
    {"archaic_non_zero_byte_13",
     {'N', 'E', 'S', 0x1A, 1, 1, 0x20, 0x31, 0, 0x01, 0, 0, 0, 0x55, 0, 0},
     HeaderFormat::kArchaicINes, 2, kNone, 16384, 8192, false, false,
     Mirroring::kHorizontal, Console::kNes, Timing::kNtsc, kNone, kNone, kNone, kNone,
     true, 16 + 16384 + 8192},
    {"archaic_identifier_0x0c",
     {'N', 'E', 'S', 0x1A, 1, 0, 0x06, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0},
     HeaderFormat::kArchaicINes, 0, kNone, 16384, 0, true, true,
     Mirroring::kHorizontal, Console::kNes, Timing::kNtsc, kNone, kNone, kNone, kNone,
     true, 16 + 512 + 16384},
};
// clang-format on

TEST(ImageFactsTest, DecodesEachHeader) {
  for (const FactsCase& c : kCases) {
    const ImageFacts facts = ReadImageFacts(c.header);
    EXPECT_EQ(facts.format, c.format) << c.name;
    EXPECT_EQ(facts.mapper, c.mapper) << c.name;
    EXPECT_EQ(facts.submapper, c.submapper) << c.name;
    EXPECT_EQ(facts.prg_rom, c.prg_rom) << c.name;
    EXPECT_EQ(facts.chr_rom, c.chr_rom) << c.name;
    EXPECT_EQ(facts.trainer, c.trainer) << c.name;
    EXPECT_EQ(facts.battery, c.battery) << c.name;
    EXPECT_EQ(facts.mirroring, c.mirroring) << c.name;
    EXPECT_EQ(facts.console, c.console) << c.name;
    EXPECT_EQ(facts.timing, c.timing) << c.name;
    EXPECT_EQ(facts.prg_ram, c.prg_ram) << c.name;
    EXPECT_EQ(facts.prg_nvram, c.prg_nvram) << c.name;
    EXPECT_EQ(facts.chr_ram, c.chr_ram) << c.name;
    EXPECT_EQ(facts.chr_nvram, c.chr_nvram) << c.name;
    EXPECT_EQ(facts.header_garbage, c.header_garbage) << c.name;
    EXPECT_EQ(RomLength(facts), c.rom_length) << c.name;
  }
}

// With the bytes from the header to the end of the file known, the NES 2.0
// identifier counts only where the sizes it gives fit in them; otherwise the
// header is archaic and its bytes 7 to 15 are not trusted.
TEST(ImageFactsTest, Nes20OnlyWhereItsSizesFit) {
  // Ripper text: byte 7 'A' (0x41) & 0x0C is 0; byte 7 'H' (0x48) & 0x0C is
  // 0x08, and byte 9 'r' gives 0x72 << 8 units of PRG.
  const Header ripper = {'N', 'E', 'S', 0x1A, 2,   1,   0x10, 'H',
                         'a', 'r', 'd', 'y',  'T', 'e', 'x',  't'};
  const ImageFacts as_archaic = ReadImageFacts(ripper, 16 + 32768 + 8192 + 128);
  EXPECT_EQ(as_archaic.format, HeaderFormat::kArchaicINes);
  EXPECT_EQ(as_archaic.mapper, 1);
  EXPECT_EQ(as_archaic.prg_rom, 32768u);
  EXPECT_EQ(as_archaic.chr_rom, 8192u);
  EXPECT_EQ(HeaderWarnings(as_archaic), std::vector<std::string_view>{"header-garbage"});

  // A real NES 2.0 header whose sizes the file holds, to the byte.
  const Header nes20 = {'N', 'E', 'S', 0x1A, 2, 1, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::int64_t whole = 16 + 512 + 32768 + 8192;
  EXPECT_EQ(ReadImageFacts(nes20, whole).format, HeaderFormat::kNes20);
  EXPECT_EQ(ReadImageFacts(nes20, whole - 1).format, HeaderFormat::kArchaicINes);

  // Exponent 63: beyond 64 bits, so it fits in no file and is never printed.
  const Header exponent = {'N', 'E', 'S', 0x1A, 0xFF, 1, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0};
  const ImageFacts huge = ReadImageFacts(exponent, 1 << 20);
  EXPECT_EQ(huge.format, HeaderFormat::kArchaicINes);
  EXPECT_EQ(huge.prg_rom, 255u * 16384);
  EXPECT_EQ(HeaderWarnings(huge), std::vector<std::string_view>{"header-garbage"});
}

TEST(ImageFactsTest, WarningsComeInTheirOrder) {
  const Header both_consoles = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(HeaderWarnings(ReadImageFacts(both_consoles)),
            std::vector<std::string_view>{"console-flags-conflict"});
  // Read as Vs. System, such an image holds no PlayChoice-10 INST-ROM.
  EXPECT_FALSE(ReadImageFacts(both_consoles).inst_rom);
  EXPECT_EQ(RomLength(ReadImageFacts(both_consoles)), 16 + 16384 + 8192);
  const Header beyond = {'N', 'E', 'S', 0x1A, 1, 0xFF, 0, 0x08, 0, 0xF0, 0, 0, 0, 0, 0, 0};
  const ImageFacts alone = ReadImageFacts(beyond);
  EXPECT_EQ(alone.chr_rom, std::nullopt);
  EXPECT_EQ(HeaderWarnings(alone), std::vector<std::string_view>{"size-overflow"});
  const Header plain = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(HeaderWarnings(ReadImageFacts(plain)).empty());
}

TEST(ImageFactsTest, ChrRomStartsAfterHeaderTrainerAndPrg) {
  const Header with_trainer = {'N', 'E', 'S', 0x1A, 2, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ChrRomOffset(ReadImageFacts(with_trainer)), 16 + 512 + 32768);
  const Header without = {'N', 'E', 'S', 0x1A, 2, 1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ChrRomOffset(ReadImageFacts(without)), 16 + 32768);
}

TEST(ImageFactsTest, NamesEachValue) {
  EXPECT_EQ(FormatName(HeaderFormat::kNes20), "NES 2.0");
  EXPECT_EQ(FormatName(HeaderFormat::kINes), "iNES");
  EXPECT_EQ(FormatName(HeaderFormat::kArchaicINes), "archaic iNES");
  EXPECT_EQ(MirroringName(Mirroring::kHorizontal), "horizontal");
  EXPECT_EQ(MirroringName(Mirroring::kVertical), "vertical");
  EXPECT_EQ(MirroringName(Mirroring::kFourScreen), "four-screen");
  EXPECT_EQ(ConsoleName(Console::kNes), "NES");
  EXPECT_EQ(ConsoleName(Console::kVsSystem), "Vs. System");
  EXPECT_EQ(ConsoleName(Console::kPlayChoice10), "PlayChoice-10");
  EXPECT_EQ(ConsoleName(Console::kExtended), "extended");
  EXPECT_EQ(TimingName(Timing::kNtsc), "NTSC");
  EXPECT_EQ(TimingName(Timing::kPal), "PAL");
  EXPECT_EQ(TimingName(Timing::kMultiple), "multiple");
  EXPECT_EQ(TimingName(Timing::kDendy), "Dendy");
}

}  // namespace
}  // namespace kestrix

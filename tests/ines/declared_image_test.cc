#include "ines/declared_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kestrix {
namespace {

struct DeclaredCase {
  const char* name;
  std::vector<unsigned char> header;  // as held: may end before byte 16
  std::int64_t bytes_available;
  HeaderFormat format;
  std::int64_t length;
};

constexpr std::int64_t kMiB = 1024 * 1024;

// clang-format off
const DeclaredCase kCases[] = {
    {"ines", {'N', 'E', 'S', 0x1A, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kINes, 16 + 32768 + 8192},
    {"trainer_ines", {'N', 'E', 'S', 0x1A, 2, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kINes, 16 + 512 + 32768 + 8192},
    {"trainer_archaic", {'N', 'E', 'S', 0x1A, 1, 0, 0x04, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'},
     kMiB, HeaderFormat::kArchaicINes, 16 + 512 + 16384},
    {"trainer_nes20", {'N', 'E', 'S', 0x1A, 1, 1, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kNes20, 16 + 512 + 16384 + 8192},
    // Byte 9's nibbles above bytes 4 and 5: 0x102 x 16 KiB and 0x100 x 8 KiB.
    {"nes20_byte_9_msbs", {'N', 'E', 'S', 0x1A, 2, 0, 0, 0x08, 0, 0x11, 0, 0, 0, 0, 0, 0},
     64 * kMiB, HeaderFormat::kNes20, 16 + 0x102 * 16384 + 0x100 * 8192},
    // Exponent-multiplier form for both: 2^20 x 3 and 2^10 x 1.
    {"nes20_exponent_form", {'N', 'E', 'S', 0x1A, 20 << 2 | 1, 10 << 2, 0, 0x08, 0, 0xFF, 0, 0, 0, 0, 0, 0},
     4 * kMiB, HeaderFormat::kNes20, 16 + 3 * kMiB + 1024},
    // Exactly as long as the bytes there are, and one byte more.
    {"nes20_fits_exactly", {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0},
     16 + 16384 + 8192, HeaderFormat::kNes20, 16 + 16384 + 8192},
    {"nes20_one_byte_short", {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x08, 0, 0x10, 0, 0, 0, 0, 0, 0},
     16 + 16384 + 0x101 * 8192 - 1, HeaderFormat::kArchaicINes, 16 + 16384 + 8192},
    // The NES 2.0 sizes do not fit: bytes 4 and 5 only, and no INST-ROM
    // though byte 7 bit 1 is set.
    {"nes20_does_not_fit", {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x0A, 0, 0x0E, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kArchaicINes, 16 + 16384 + 8192},
    {"nes20_beyond_64_bits", {'N', 'E', 'S', 0x1A, 0xFF, 0xFF, 0, 0x08, 0, 0xFF, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kArchaicINes, 16 + 255 * 16384 + 255 * 8192},
    {"playchoice_inst_rom", {'N', 'E', 'S', 0x1A, 2, 1, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kINes, 16 + 32768 + 8192 + 8192},
    // Both console bits read as Vs. System, which has no INST-ROM.
    {"playchoice_with_vs_bit", {'N', 'E', 'S', 0x1A, 2, 1, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kINes, 16 + 32768 + 8192},
    {"garbage_in_bytes_12_to_15", {'N', 'E', 'S', 0x1A, 2, 1, 0, 0x02, 0, 0, 0, 0, 0, 0, 'x', 0},
     kMiB, HeaderFormat::kArchaicINes, 16 + 32768 + 8192},
    {"archaic_identifier_0x04", {'N', 'E', 'S', 0x1A, 2, 1, 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0},
     kMiB, HeaderFormat::kArchaicINes, 16 + 32768 + 8192},
    // The pack ends after byte 6: bytes 7 to 15 count as zero, so iNES.
    {"header_cut_after_byte_6", {'N', 'E', 'S', 0x1A, 1, 1, 0x04},
     7, HeaderFormat::kINes, 16 + 512 + 16384 + 8192},
    // Cut after byte 7, whose identifier would make NES 2.0: it cannot fit.
    {"header_cut_after_byte_7", {'N', 'E', 'S', 0x1A, 1, 1, 0x00, 0x08},
     8, HeaderFormat::kArchaicINes, 16 + 16384 + 8192},
};
// clang-format on

TEST(DeclaredImageTest, CountsWhatTheHeaderDeclares) {
  for (const DeclaredCase& c : kCases) {
    const DeclaredImage image = DeclareImage(c.header, c.bytes_available);
    EXPECT_EQ(image.format, c.format) << c.name;
    EXPECT_EQ(image.length, c.length) << c.name;
    EXPECT_EQ(DetectHeaderFormat(PaddedHeader(c.header), c.bytes_available), c.format) << c.name;
  }
}

TEST(DeclaredImageTest, AHeaderJudgedAloneTakesTheIdentifier) {
  const HeaderBytes header = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0x08, 0, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(DetectHeaderFormat(header, std::nullopt), HeaderFormat::kNes20);
  EXPECT_EQ(Nes20PrgRomSize(header), 3u);  // 2^0 x 3
  EXPECT_EQ(Nes20ChrRomSize(header), 3u);
  const HeaderBytes beyond = {'N', 'E', 'S', 0x1A, 0xFF, 0xFC, 0, 0x08, 0, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Nes20PrgRomSize(beyond), std::nullopt);            // 2^63 x 7
  EXPECT_EQ(Nes20ChrRomSize(beyond), std::uint64_t{1} << 63);  // 2^63 x 1
}

}  // namespace
}  // namespace kestrix

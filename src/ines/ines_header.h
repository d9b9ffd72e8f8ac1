// The iNES header: the 16 bytes in front of every NES cartridge image,
// written once as constants. The pack reader, the header facts, the
// checksums, the DAT matching and the tiles all read images through them.
#ifndef KESTRIX_INES_INES_HEADER_H_
#define KESTRIX_INES_INES_HEADER_H_

#include <cstdint>

namespace kestrix {

inline constexpr unsigned char kImageSignature[] = {0x4E, 0x45, 0x53, 0x1A};  // "NES" 0x1A
inline constexpr int kSignatureLength = 4;

// Signature, PRG count (16 KiB units), CHR count (8 KiB units), then the
// flag bytes 6 to 15.
inline constexpr int kHeaderLength = 16;
inline constexpr int kPrgCountOffset = 4;
inline constexpr int kChrCountOffset = 5;
inline constexpr int kFlags6Offset = 6;
inline constexpr int kFlags7Offset = 7;
inline constexpr std::int64_t kPrgUnit = 16384;
inline constexpr std::int64_t kChrUnit = 8192;

// The 512-byte trainer (byte 6 bit 2) stands between the header and the PRG
// data; a PlayChoice-10 image's 8 KiB INST-ROM follows the CHR data.
inline constexpr std::int64_t kTrainerLength = 512;
inline constexpr std::int64_t kInstRomLength = 8192;

}  // namespace kestrix

#endif  // KESTRIX_INES_INES_HEADER_H_

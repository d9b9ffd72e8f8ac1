// What an iNES header declares of its image: which form of the header it is,
// told apart as the NESdev wiki recommends, and how many bytes the image
// holds behind it. The extractor's image length, the header facts and the
// checksums all take these from here, so they never disagree.
#ifndef KESTRIX_INES_DECLARED_IMAGE_H_
#define KESTRIX_INES_DECLARED_IMAGE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "ines/ines_header.h"

namespace kestrix {

enum class HeaderFormat { kArchaicINes, kINes, kNes20 };

// The 16 header bytes of an image; bytes the file does not hold (it ends
// inside the header) are zero.
using HeaderBytes = std::array<unsigned char, kHeaderLength>;
HeaderBytes PaddedHeader(std::span<const unsigned char> held);

// The NES 2.0 ROM sizes in bytes, from bytes 4 and 5 with the nibbles of
// byte 9 above them; a nibble 0xF gives the exponent form 2^E x (2M + 1).
// Nothing when the size does not fit in 64 bits.
std::optional<std::uint64_t> Nes20PrgRomSize(const HeaderBytes& header);
std::optional<std::uint64_t> Nes20ChrRomSize(const HeaderBytes& header);

// The header's form. NES 2.0 when byte 7 AND 0x0C is 0x08 and the header,
// trainer, PRG and CHR it declares fit in bytes_available (the bytes from
// the header's first byte to the end of the file); iNES when byte 7 AND 0x0C
// is 0 and bytes 12 to 15 are zero; archaic iNES otherwise. Without
// bytes_available (a header judged on its own) the identifier alone makes
// NES 2.0.
HeaderFormat DetectHeaderFormat(const HeaderBytes& header,
                                std::optional<std::int64_t> bytes_available);

struct DeclaredImage {
  HeaderFormat format = HeaderFormat::kArchaicINes;
  bool trainer = false;       // 512 bytes between header and PRG (byte 6 bit 2)
  std::uint64_t prg_rom = 0;  // bytes
  std::uint64_t chr_rom = 0;  // bytes
  bool inst_rom = false;      // iNES PlayChoice-10 INST-ROM after the CHR (byte 7 bit 1)
  // Header, trainer, PRG, CHR and INST-ROM: the whole image without
  // anything a pack adds behind it.
  std::int64_t length = 0;
};

// What the header declares of the image, header_held being the header
// bytes the file holds (bytes missing from 6 on count as zero) and
// bytes_available the bytes from the header's first byte to the end of the
// file: the NES 2.0 sizes when the header is NES 2.0 (and so they fit), the
// counts of bytes 4 and 5 otherwise, with the INST-ROM for iNES only.
DeclaredImage DeclareImage(std::span<const unsigned char> header_held,
                           std::int64_t bytes_available);

}  // namespace kestrix

#endif  // KESTRIX_INES_DECLARED_IMAGE_H_

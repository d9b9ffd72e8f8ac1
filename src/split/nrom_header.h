// The headers a game taken out of a multicart is written with: the one its
// DAT entry gives, or one made for the pair as an NROM cartridge.
#ifndef KESTRIX_SPLIT_NROM_HEADER_H_
#define KESTRIX_SPLIT_NROM_HEADER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ines/declared_image.h"

namespace kestrix {

// The 16 bytes of an entry's header attribute (32 lower-case hex digits);
// none when it gives none or they are no such digits.
std::optional<HeaderBytes> ParseGivenHeader(std::string_view hex);

// An iNES header for mapper 0 with these PRG and CHR sizes (CHR 0: CHR RAM)
// and the multicart's mirroring (byte 6 bits 0 and 3). A PRG of 8 KiB, which
// iNES counts cannot give, is declared in the NES 2.0 form (2^13 x 1).
HeaderBytes NromHeader(std::int64_t prg_size, std::int64_t chr_size, const HeaderBytes& multicart);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_NROM_HEADER_H_

// Which images are multicarts: dumps of one cartridge whose board switches
// between the games it holds.
#ifndef KESTRIX_SPLIT_MULTICART_KIND_H_
#define KESTRIX_SPLIT_MULTICART_KIND_H_

#include <cstdint>
#include <span>

namespace kestrix {

// Whether the NESdev wiki lists the mapper's boards as multicarts (menus of
// NROM and CNROM games: BMC, Caltron, Maxi 15...).
bool IsMulticartMapper(int mapper);

// A multicart by its mapper, or a PRG ROM of 128 KiB or more in which more
// than one 16 or 32 KiB window holds code (ResetInside) of its own.
bool LooksLikeMulticart(int mapper, std::span<const unsigned char> prg);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_MULTICART_KIND_H_

// Which images are multicarts: dumps of one cartridge whose board switches
// between the games it holds.
#ifndef KESTRIX_SPLIT_MULTICART_KIND_H_
#define KESTRIX_SPLIT_MULTICART_KIND_H_

#include <cstdint>
#include <functional>
#include <span>

namespace kestrix {

// Whether the NESdev wiki lists the mapper's boards as multicarts (menus of
// NROM and CNROM games: BMC, Caltron, Maxi 15...).
bool IsMulticartMapper(int mapper);

// A multicart by its mapper, or a PRG ROM of 128 KiB or more in which more
// than one 16 or 32 KiB window holds code (ResetInside) of its own.
bool LooksLikeMulticart(int mapper, std::span<const unsigned char> prg);

// The same for a PRG ROM of prg_size bytes not read whole: reset_at gives
// the RESET vector of the windows that end at a 16 KiB boundary (the 16 and
// the 32 KiB window ending there share their last bytes).
bool LooksLikeMulticart(int mapper, std::int64_t prg_size,
                        const std::function<std::uint16_t(std::int64_t end)>& reset_at);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_MULTICART_KIND_H_

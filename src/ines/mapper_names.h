// The names people know the iNES mapper numbers by: the board, or the chip
// on it, that the number stands for, as emulators' header viewers show them.
#ifndef KESTRIX_INES_MAPPER_NAMES_H_
#define KESTRIX_INES_MAPPER_NAMES_H_

#include <string_view>

namespace kestrix {

// "NROM" for 0, "MMC1" for 1, ...; empty for a number without a common name.
std::string_view MapperName(int mapper);

}  // namespace kestrix

#endif  // KESTRIX_INES_MAPPER_NAMES_H_

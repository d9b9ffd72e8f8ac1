/*
 * Turns an iNES mapper number into a display name by binary search over a constant table of number
 * and name pairs. The lookup only reads the table, so calls need no setup and no order. The search
 * holds only while the numbers ascend, so a new entry goes in at its sorted place. The array's
 * stated length has to grow with it: a length beyond the entries written would append pairs
 * numbered 0 and break the order.
 */
#include "ines/mapper_names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrix {
namespace {

// Sorted by number. Where one number covers several boards of one design,
// the design's name stands for them; multicart boards without a better
// known name are "multicart".
constexpr std::array<std::pair<int, std::string_view>, 89> kMapperNames = {{
    {0, "NROM"},
    {1, "MMC1"},
    {2, "UxROM"},
    {3, "CNROM"},
    {4, "MMC3"},
    {5, "MMC5"},
    {7, "AxROM"},
    {9, "MMC2"},
    {10, "MMC4"},
    {11, "Color Dreams"},
    {13, "CPROM"},
    {16, "Bandai FCG"},
    {18, "Jaleco SS88006"},
    {19, "Namco 163"},
    {21, "VRC4"},
    {22, "VRC2"},
    {23, "VRC2/VRC4"},
    {24, "VRC6"},
    {25, "VRC4"},
    {26, "VRC6"},
    {28, "Action 53"},
    {30, "UNROM 512"},
    {32, "Irem G-101"},
    {33, "Taito TC0190"},
    {34, "BNROM/NINA-001"},
    {41, "Caltron 6-in-1"},
    {46, "Rumble Station"},
    {58, "multicart"},
    {60, "multicart"},
    {61, "multicart"},
    {62, "multicart"},
    {64, "RAMBO-1"},
    {65, "Irem H3001"},
    {66, "GxROM"},
    {67, "Sunsoft-3"},
    {68, "Sunsoft-4"},
    {69, "FME-7"},
    {70, "Bandai 74161"},
    {71, "Camerica BF909x"},
    {72, "Jaleco JF-17"},
    {73, "VRC3"},
    {75, "VRC1"},
    {76, "Namco 3446"},
    {77, "Irem LROG017"},
    {78, "Irem 74HC161"},
    {79, "NINA-003/006"},
    {80, "Taito X1-005"},
    {82, "Taito X1-017"},
    {85, "VRC7"},
    {86, "Jaleco JF-13"},
    {87, "Jaleco J87"},
    {88, "Namco 118"},
    {89, "Sunsoft-2"},
    {93, "Sunsoft-2"},
    {94, "UN1ROM"},
    {95, "Namco 118"},
    {97, "Irem TAM-S1"},
    {99, "Vs. System"},
    {105, "NES-EVENT"},
    {111, "GTROM"},
    {118, "TxSROM"},
    {119, "TQROM"},
    {140, "Jaleco JF-11/14"},
    {152, "Bandai 74161"},
    {153, "Bandai FCG"},
    {154, "Namco 3453"},
    {155, "MMC1A"},
    {159, "Bandai FCG"},
    {184, "Sunsoft-1"},
    {185, "CNROM"},
    {200, "multicart"},
    {201, "multicart"},
    {202, "multicart"},
    {203, "multicart"},
    {204, "multicart"},
    {205, "multicart"},
    {206, "DxROM"},
    {210, "Namco 175/340"},
    {212, "multicart"},
    {225, "multicart"},
    {226, "multicart"},
    {227, "multicart"},
    {228, "Action 52"},
    {229, "multicart"},
    {231, "multicart"},
    {232, "Camerica Quattro"},
    {233, "multicart"},
    {235, "multicart"},
    {255, "multicart"},
}};

}  // namespace

// The view returned points at a string literal, or at nothing, so it stays valid for the whole
// run.
std::string_view MapperName(int mapper) {
  // Stops at the first entry whose number is not below mapper: 5 lands on its own entry, 6 on the
  // entry for 7, and 256 at the end.
  const auto found = std::lower_bound(kMapperNames.begin(), kMapperNames.end(), mapper,
                                      [](const std::pair<int, std::string_view>& entry,
                                         int number) { return entry.first < number; });
  // The end test has to come before found is read. A gap shows as a different number, as when 6
  // meets 7, and gives the empty view.
  return found != kMapperNames.end() && found->first == mapper ? found->second : std::string_view();
}

}  // namespace kestrix

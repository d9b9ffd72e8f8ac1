#include "split/multicart_kind.h"

#include <algorithm>
#include <array>

#include "split/split_index.h"

namespace kestrix {
namespace {

// The multicart boards of the NESdev wiki's mapper list, by number.
constexpr std::array kMulticartMappers = {
    15,  37,  41,  46,  47,  49,  51,  52,  53,  57,  58,  59,  60,  61,  62,  63,  200, 201,
    202, 203, 204, 205, 212, 213, 214, 225, 226, 227, 228, 229, 230, 231, 233, 235, 236, 255};

constexpr std::int64_t kLargePrg = 128 * 1024;

}  // namespace

bool IsMulticartMapper(int mapper) {
  return std::find(kMulticartMappers.begin(), kMulticartMappers.end(), mapper) !=
         kMulticartMappers.end();
}

bool LooksLikeMulticart(int mapper, std::int64_t prg_size,
                        const std::function<std::uint16_t(std::int64_t end)>& reset_at) {
  if (IsMulticartMapper(mapper)) return true;
  if (prg_size < kLargePrg) return false;
  int holding_code = 0;
  for (std::int64_t end = kPrgWindow; end <= prg_size; end += kPrgWindow) {
    // Inside the 32 KiB window when it fits, else inside the 16 KiB one.
    const std::int64_t lowest =
        end >= kLargePrgWindow ? 0x10000 - kLargePrgWindow : 0x10000 - kPrgWindow;
    if (reset_at(end) >= lowest && ++holding_code > 1) return true;
  }
  return false;
}

bool LooksLikeMulticart(int mapper, std::span<const unsigned char> prg) {
  return LooksLikeMulticart(mapper, static_cast<std::int64_t>(prg.size()), [&](std::int64_t end) {
    const auto at = static_cast<std::size_t>(end);
    return static_cast<std::uint16_t>(prg[at - 4] | (prg[at - 3] << 8));
  });
}

}  // namespace kestrix

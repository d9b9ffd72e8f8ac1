#include "split/multicart_kind.h"

#include <algorithm>
#include <array>

#include "split/multicart_search.h"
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

bool LooksLikeMulticart(int mapper, std::span<const unsigned char> prg) {
  if (IsMulticartMapper(mapper)) return true;
  const auto size = static_cast<std::int64_t>(prg.size());
  if (size < kLargePrg) return false;
  int holding_code = 0;
  for (std::int64_t end = kPrgWindow; end <= size; end += kPrgWindow) {
    if (ResetInside(prg, end - kPrgWindow, kPrgWindow) ||
        (end >= kLargePrgWindow && ResetInside(prg, end - kLargePrgWindow, kLargePrgWindow))) {
      if (++holding_code > 1) return true;
    }
  }
  return false;
}

}  // namespace kestrix

// Which rows an extraction takes.
#ifndef KESTRIX_EXTRACT_ROW_SELECTION_H_
#define KESTRIX_EXTRACT_ROW_SELECTION_H_

#include <cstddef>
#include <vector>

namespace kestrix {

// selected[index] tells whether a row is selected; a row past the end of
// selected is not.
inline bool IsRowSelected(const std::vector<bool>& selected, int index) {
  const auto place = static_cast<std::size_t>(index);
  return place < selected.size() && selected[place];
}

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_ROW_SELECTION_H_

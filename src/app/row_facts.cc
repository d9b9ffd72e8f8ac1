/*
 * Keeps descriptions beside a sorted list of row numbers, so that Find can search the numbers by
 * halves and use the position found as the index.
 */
#include "app/row_facts.h"

#include <algorithm>
#include <cstddef>

namespace kestrix::app {

void RowFacts::Clear() {
  rows_.clear();
  descriptions_.clear();
  identified_ = 0;
}

void RowFacts::Add(int row, const ImageDescription& description) {
  rows_.push_back(row);
  descriptions_.push_back(description);
  if (description.dat) ++identified_;
}

const ImageDescription* RowFacts::Find(int row) const {
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row);
  if (at == rows_.end() || *at != row) return nullptr;
  // Valid until the next Add or Clear, which may move or destroy the descriptions.
  return &descriptions_[static_cast<std::size_t>(at - rows_.begin())];
}

}  // namespace kestrix::app

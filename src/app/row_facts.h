// The descriptions of the listed rows' images, as the fact columns show
// them. Only rows with an image have one, so a long list of names without
// images costs nothing here.
#ifndef KESTRIX_APP_ROW_FACTS_H_
#define KESTRIX_APP_ROW_FACTS_H_

#include <vector>

#include "ident/image_description.h"

namespace kestrix::app {

class RowFacts {
 public:
  void Clear();
  // Rows are added in increasing order, as DescribeRows visits them.
  void Add(int row, const ImageDescription& description);
  // The description of row, or null when it has none.
  const ImageDescription* Find(int row) const;

  // Rows described, and how many of them a DAT identified.
  int Count() const { return static_cast<int>(rows_.size()); }
  int IdentifiedCount() const { return identified_; }

 private:
  std::vector<int> rows_;  // ascending, beside descriptions_
  std::vector<ImageDescription> descriptions_;
  int identified_ = 0;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_ROW_FACTS_H_

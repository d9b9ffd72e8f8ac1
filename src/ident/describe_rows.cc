#include "ident/describe_rows.h"

#include <optional>

#include "common/file_record.h"
#include "common/game_list.h"

namespace kestrix {
int NextRowWithImage(const GameList& list, int index) {
  int next = index + 1;
  while (next < list.Count() && list[next].offset == kNoOffset) ++next;
  return next;
}

DescribeOutcome DescribeRows(FileRecord& pack_file, const std::string& pack_path,
                             const GameList& list, const DescribeOptions& options,
                             const RowVisitor& visit) {
  pack_file.Bind(pack_path);
  if (const int code = pack_file.OpenForReading(); code != 0) {
    return {DescribeStatus::kCannotOpen, code};
  }
  ScopedClose closer(pack_file);
  // Each search for the next image starts where the last one ended, so a
  // long tail of names without images is walked once, not once per row.
  int next_row = NextRowWithImage(list, -1);
  for (int index = 0; index < list.Count(); ++index) {
    if (index != next_row) {
      visit(index, nullptr);
      continue;
    }
    next_row = NextRowWithImage(list, index);
    std::optional<std::int64_t> next_image;
    if (next_row < list.Count()) next_image = list[next_row].offset;
    const ImageDescription description =
        DescribeImage(pack_file, list[index].offset, next_image, options);
    visit(index, &description);
  }
  closer.Close();
  return {};
}

}  // namespace kestrix

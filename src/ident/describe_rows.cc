#include "ident/describe_rows.h"

#include <new>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"

namespace kestrix {

DescribeOutcome DescribeRows(FileRecord& pack_file, const std::string& pack_path,
                             const GameList& list, const DescribeOptions& options,
                             const RowVisitor& visit) {
  pack_file.Bind(pack_path);
  if (std::optional<Failure> failure = pack_file.OpenForReading()) {
    return {DescribeStatus::kCannotOpen, std::move(failure)};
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
    std::optional<ImageDescription> description;
    try {
      description = DescribeImage(pack_file, list[index].offset, next_image, options);
    } catch (const Exception& failure) {
      return {DescribeStatus::kFailed, failure.failure()};
    } catch (const std::bad_alloc&) {
      return {DescribeStatus::kFailed, OutOfMemoryFailure()};
    }
    visit(index, &*description);
  }
  try {
    closer.Close();
  } catch (const Exception& failure) {
    return {DescribeStatus::kFailed, failure.failure()};
  }
  return {};
}

}  // namespace kestrix

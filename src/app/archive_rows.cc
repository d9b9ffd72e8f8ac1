#include "app/archive_rows.h"

#include <cstddef>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/archive_games.h"

namespace kestrix::app {

DescribeOutcome DescribeArchiveImages(const std::string& archive,
                                      const std::vector<std::string>& images, const GameList& list,
                                      const DescribeOptions& options, const RowVisitor& visit) {
  DescribeOutcome outcome;
  const Status walked =
      VisitArchiveMembers(archive, images, [&](std::size_t index, FileRecord& member) -> Status {
        const int row = static_cast<int>(index);
        const DescribeOutcome one = DescribeBoundRows(
            member, OneRowOf(list, row), options,
            [&](int, const ImageDescription* description) { visit(row, description); });
        if (one.failure) return *one.failure;
        return Status();
      });
  if (!walked.ok()) {
    outcome.status = DescribeStatus::kFailed;
    outcome.failure = walked.failure();
  }
  return outcome;
}

RowProperties ReadArchiveImageProperties(const std::string& archive,
                                         const std::vector<std::string>& images,
                                         const GameList& list, int index,
                                         const DescribeOptions& options, int max_tiles) {
  RowProperties properties;
  const Status walked = VisitArchiveMembers(
      archive, {images[static_cast<std::size_t>(index)]},
      [&](std::size_t, FileRecord& member) -> Status {
        properties = ReadBoundRowProperties(member, OneRowOf(list, index), 0, options, max_tiles);
        return Status();
      });
  if (!walked.ok()) Raise(walked.failure());
  return properties;
}

}  // namespace kestrix::app

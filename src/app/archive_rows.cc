#include "app/archive_rows.h"

#include <cstddef>

#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/archive_games.h"

namespace kestrix::app {

Result<DescribedRows> DescribeArchiveImages(const std::string& archive,
                                            const std::vector<std::string>& images,
                                            const GameList& list, const DescribeOptions& options,
                                            const RowVisitor& visit) {
  DescribedRows described;
  described.completion = Capture([&] {
    return VisitArchiveMembers(
        archive, images, [&](std::size_t index, FileRecord& member) -> Status {
          const int row = static_cast<int>(index);
          const Result<DescribedRows> one = DescribeBoundRows(
              member, OneRowOf(list, row), options,
              [&](int, const ImageDescription* description) { visit(row, description); });
          if (const Failure* failure = FailureIn(one)) return *failure;
          return Status();
        });
  });
  return described;
}

Result<RowProperties> ReadArchiveImageProperties(const std::string& archive,
                                                 const std::vector<std::string>& images,
                                                 const GameList& list, int index,
                                                 const DescribeOptions& options, int max_tiles) {
  Result<RowProperties> properties = RowProperties();
  const Status walked = Capture([&] {
    return VisitArchiveMembers(archive, {images[static_cast<std::size_t>(index)]},
                               [&](std::size_t, FileRecord& member) -> Status {
                                 properties = ReadBoundRowProperties(member, OneRowOf(list, index),
                                                                     0, options, max_tiles);
                                 return Status();
                               });
  });
  if (!walked.ok()) return RowProperties{.completion = walked.failure()};
  return properties;
}

}  // namespace kestrix::app

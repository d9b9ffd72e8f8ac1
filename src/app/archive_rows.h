// The window's commands on rows that are the iNES images of an archive, one
// member each: what DescribeRows and ReadRowProperties do for a pack, each
// member read from the archive in turn, never unpacked (extracting them is
// ExtractArchiveImages).
#ifndef KESTRIX_APP_ARCHIVE_ROWS_H_
#define KESTRIX_APP_ARCHIVE_ROWS_H_

#include <string>
#include <vector>

#include "ident/describe_rows.h"
#include "ident/row_properties.h"

namespace kestrix {
class GameList;
}  // namespace kestrix

namespace kestrix::app {

// images names the member of each row of list, in row order (the archive's
// order too).
// A member that cannot be read ends the walk as its completion.
Result<DescribedRows> DescribeArchiveImages(const std::string& archive,
                                            const std::vector<std::string>& images,
                                            const GameList& list, const DescribeOptions& options,
                                            const RowVisitor& visit);

// A member that cannot be read is the completion.
Result<RowProperties> ReadArchiveImageProperties(const std::string& archive,
                                                 const std::vector<std::string>& images,
                                                 const GameList& list, int index,
                                                 const DescribeOptions& options, int max_tiles);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_ARCHIVE_ROWS_H_

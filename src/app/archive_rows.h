// The window's commands on rows that are the iNES images of an archive, one
// member each: what DescribeRows, ReadRowProperties and ExtractRows do for
// a pack, each member read from the archive in turn, never unpacked.
#ifndef KESTRIX_APP_ARCHIVE_ROWS_H_
#define KESTRIX_APP_ARCHIVE_ROWS_H_

#include <string>
#include <vector>

#include "extract/extract_rows.h"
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

// Extracts the selected rows of request.list as ExtractRows does, each from
// its member; request.pack_path is not read. The report is that of one
// walk over the rows: the counts added up, the first refusal and the
// failure that ended it.
ExtractReport ExtractArchiveImages(const ExtractRequest& request, const std::string& archive,
                                   const std::vector<std::string>& images,
                                   ExtractListener* listener);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_ARCHIVE_ROWS_H_

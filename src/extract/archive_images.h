// The extract walk over rows that are the iNES images of an archive, one
// member each: each member read from the archive in turn, never unpacked,
// and extracted as ExtractRows extracts the row of a pack.
#ifndef KESTRIX_EXTRACT_ARCHIVE_IMAGES_H_
#define KESTRIX_EXTRACT_ARCHIVE_IMAGES_H_

#include <string>
#include <vector>

#include "common/result.h"
#include "extract/extract_rows.h"

namespace kestrix {

// Extracts the selected rows of request.list as ExtractRows does, each from
// its member, images naming the member of each row in row order (the
// archive's order too); request.pack_path is not read. The report is that
// of one walk over the rows: the counts added up, the first refusal and the
// failure that ended it (the archive's, when it could not be read). Never
// raises.
Result<ExtractReport> ExtractArchiveImages(const ExtractRequest& request,
                                           const std::string& archive,
                                           const std::vector<std::string>& images,
                                           ExtractListener* listener);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_ARCHIVE_IMAGES_H_

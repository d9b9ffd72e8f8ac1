/*
 * Refuses by throwing, so a caller that gets control back holds a file within the limit.
 */
#include "pack/size_limit.h"

#include "common/errors.h"
#include "common/file_record.h"

namespace kestrix {

void RefuseOversizedFile(const FileRecord& file) {
  if (file.Size() > kLargestFileSize) throw EInOutError(FailureKind::kFileTooLarge, file.Path());
}

}  // namespace kestrix

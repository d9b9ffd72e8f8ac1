// The one line that sums up how the files of an extraction stood against the
// DATs, as both front ends say it.
#ifndef KESTRIX_EXTRACT_CHECK_SUMMARY_H_
#define KESTRIX_EXTRACT_CHECK_SUMMARY_H_

#include <string>

#include "extract/extract_rows.h"

namespace kestrix {

// "Verified 38 of 40 files against the DATs; 2 rows are in no DAT.", with
// "; 1 does not match" when files differ from their entries, and "; 3 files
// were already there and left alone" for files left as they were
// (--no-clobber), which count among the files but are not read back.
std::string CheckSummary(const ExtractReport& report);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_CHECK_SUMMARY_H_

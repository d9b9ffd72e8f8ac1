// The failure raised for a DAT file that cannot be parsed.
#ifndef KESTRIX_DAT_DAT_ERROR_H_
#define KESTRIX_DAT_DAT_ERROR_H_

#include <string>

namespace kestrix {

// Raises an Exception whose failure (FailureKind::kBadDat) names the file
// and the line: "games.dat, line 12: mismatched tag". Values from the file
// in what are cut short by the caller (EchoedValue).
[[noreturn]] void RaiseBadDat(const std::string& path, int line, const std::string& what);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_ERROR_H_

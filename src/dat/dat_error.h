// The error raised for a DAT file that cannot be read or parsed.
#ifndef KESTRIX_DAT_DAT_ERROR_H_
#define KESTRIX_DAT_DAT_ERROR_H_

#include <string>

#include "common/errors.h"

namespace kestrix {

// Its message names the file and, for a parse error, the line:
// "games.dat, line 12: mismatched tag", or "games.dat: File not found".
class EDatError : public Exception {
 public:
  // line 0 when the fault has no line (the file cannot be read).
  EDatError(const std::string& path, int line, const std::string& what);

  const std::string& Path() const { return path_; }
  int Line() const { return line_; }

 private:
  std::string path_;
  int line_;
};

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_ERROR_H_

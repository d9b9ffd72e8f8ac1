/*
 * Builds a kBadDat failure from the path, line and message, and raises it.
 */
#include "dat/dat_error.h"

#include "common/errors.h"

namespace kestrix {

void RaiseBadDat(const std::string& path, int line, const std::string& what) {
  Raise({.kind = FailureKind::kBadDat, .path = path, .line = line, .detail = what});
}

}  // namespace kestrix

#include "dat/dat_error.h"

namespace kestrix {
namespace {

std::string DatErrorMessage(const std::string& path, int line, const std::string& what) {
  if (line <= 0) return path + ": " + what;
  return path + ", line " + std::to_string(line) + ": " + what;
}

}  // namespace

EDatError::EDatError(const std::string& path, int line, const std::string& what)
    : Exception(DatErrorMessage(path, line, what)), path_(path), line_(line) {}

}  // namespace kestrix

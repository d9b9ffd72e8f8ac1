// A file too large for the program, made in a moment.
#ifndef KESTRIX_TESTS_SUPPORT_HUGE_FILE_H_
#define KESTRIX_TESTS_SUPPORT_HUGE_FILE_H_

#include <cstdint>
#include <filesystem>
#include <string>

#include "pack_builder/pack_builder.h"

namespace kestrix::testing {

// Writes start to path and grows the file to 2 GiB, the smallest size that
// is refused. The growth is sparse: it takes next to no room on the disk.
inline void WriteFileOf2GiB(const std::string& path, const Bytes& start) {
  WriteFile(path, start);
  std::filesystem::resize_file(path, std::uintmax_t{1} << 31);
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_HUGE_FILE_H_

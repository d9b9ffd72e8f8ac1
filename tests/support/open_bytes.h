// A file record opened on bytes written for the test.
#ifndef KESTRIX_TESTS_SUPPORT_OPEN_BYTES_H_
#define KESTRIX_TESTS_SUPPORT_OPEN_BYTES_H_

#include <string>

#include "common/file_record.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix::testing {

// Writes bytes to a file named name in dir and opens file on it for reading.
inline std::string OpenBytes(FileRecord& file, const TempDir& dir, const Bytes& bytes,
                             const std::string& name = "pack.bin") {
  const std::string path = dir.File(name);
  WriteFile(path, bytes);
  file.Bind(path);
  if (file.OpenForReading()) throw std::runtime_error("cannot open " + path);
  return path;
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_OPEN_BYTES_H_

/*
 * Compares the first bytes of a file with kImageSignature and reports the outcome as a status, so
 * that a path which will not open costs no exception.
 */
#include "ident/image_file_check.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/file_record.h"
#include "pack/pack_layout.h"

namespace kestrix {

ImageFileCheck CheckImageFile(const std::string& path) {
  FileRecord file;
  file.Bind(path);
  if (const int code = file.OpenForReading(); code != 0) {
    return {ImageFileStatus::kCannotOpen, code};
  }
  ScopedClose closer(file);
  std::array<unsigned char, kSignatureLength> start{};
  const std::int64_t got = file.Read(start.data(), kSignatureLength);
  closer.Close();
  // A short read leaves zeros in the tail of start, so the length is tested before the bytes.
  const bool signed_image = got == kSignatureLength &&
                            std::equal(start.begin(), start.end(), std::begin(kImageSignature));
  return {signed_image ? ImageFileStatus::kImage : ImageFileStatus::kNoSignature};
}

}  // namespace kestrix

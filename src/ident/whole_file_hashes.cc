#include "ident/whole_file_hashes.h"

#include <algorithm>
#include <memory>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/read_buffer.h"

namespace kestrix {

RomHashes HashWholeFile(FileRecord& file, const HashSelection& extra, int header_length) {
  constexpr std::int64_t kBlock = 256 * 1024;
  const std::int64_t size = file.Size();
  // No larger than the file, and left uninitialised: each pass uses only
  // the bytes its read delivered.
  const std::int64_t block_length = std::clamp<std::int64_t>(size, 1, kBlock);
  const ReadBuffer block(static_cast<std::size_t>(block_length));
  RomDigest digest(extra, header_length);
  file.Seek(0);
  for (std::int64_t done = 0; done < size;) {
    const std::int64_t got = file.Read(block.get(), std::min(block_length, size - done));
    if (got == 0) throw EInOutError(FailureKind::kReadBeyondEndOfFile, file.Path());
    digest.Update(std::span<const unsigned char>(block.get(), static_cast<std::size_t>(got)));
    done += got;
  }
  return digest.Finish();
}

}  // namespace kestrix

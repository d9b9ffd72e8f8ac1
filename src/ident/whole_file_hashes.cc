#include "ident/whole_file_hashes.h"

#include <vector>

#include "common/errors.h"
#include "common/file_record.h"

namespace kestrix {

RomHashes HashWholeFile(FileRecord& file, const HashSelection& extra, int header_length) {
  constexpr std::int64_t kBlock = 256 * 1024;
  std::vector<unsigned char> block(static_cast<std::size_t>(kBlock));
  RomDigest digest(extra, header_length);
  const std::int64_t size = file.Size();
  file.Seek(0);
  for (std::int64_t done = 0; done < size;) {
    const std::int64_t got = file.Read(block.data(), std::min(kBlock, size - done));
    if (got == 0) throw EInOutError(FailureKind::kReadBeyondEndOfFile, file.Path());
    digest.Update(std::span<const unsigned char>(block.data(), static_cast<std::size_t>(got)));
    done += got;
  }
  return digest.Finish();
}

}  // namespace kestrix

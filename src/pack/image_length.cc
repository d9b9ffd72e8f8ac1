#include "pack/image_length.h"

#include <array>

#include "common/errors.h"
#include "common/file_record.h"
#include "ines/declared_image.h"

namespace kestrix {

ImageCounts ReadImageCounts(FileRecord& pack_file, std::int64_t image_start) {
  pack_file.Seek(image_start + kPrgCountOffset);
  unsigned char prg_count = 0;
  unsigned char chr_count = 0;
  pack_file.ReadFull(&prg_count, 1);
  pack_file.ReadFull(&chr_count, 1);
  return {prg_count, chr_count};
}

std::int64_t ImageLengthOf(std::span<const unsigned char> header_held, std::int64_t bytes_to_end) {
  return DeclareImage(header_held, bytes_to_end).length + kTitleLength;
}

namespace {

// What the header at the current position declares; the position is
// restored.
std::int64_t ReadDeclaredLength(FileRecord& pack_file) {
  const std::int64_t entry = pack_file.Position();
  // Bytes 4 and 5 must be there; the rest of the header counts as zero
  // where the pack ends inside it. One read takes it all: the only read an
  // extract makes before its copy.
  std::array<unsigned char, kHeaderLength> header{};
  const std::int64_t got = pack_file.Read(header.data(), kHeaderLength);
  if (got < kFlags6Offset) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, pack_file.Path());
  }
  const std::int64_t length =
      DeclareImage(std::span<const unsigned char>(header.data(), static_cast<std::size_t>(got)),
                   pack_file.Size() - entry)
          .length;
  pack_file.Seek(entry);
  return length;
}

}  // namespace

std::int64_t ImageLength(FileRecord& pack_file) {
  return ReadDeclaredLength(pack_file) + kTitleLength;
}

std::int64_t DeclaredImageLength(FileRecord& pack_file) { return ReadDeclaredLength(pack_file); }

}  // namespace kestrix

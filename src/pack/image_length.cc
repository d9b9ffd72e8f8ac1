#include "pack/image_length.h"

#include <array>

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

std::int64_t ImageLength(FileRecord& pack_file) {
  const std::int64_t entry = pack_file.Position();
  // Bytes 4 and 5 must be there; the rest of the header counts as zero
  // where the pack ends inside it.
  std::array<unsigned char, kHeaderLength> header{};
  pack_file.ReadFull(header.data(), kFlags6Offset);
  const std::int64_t rest =
      pack_file.Read(header.data() + kFlags6Offset, kHeaderLength - kFlags6Offset);
  const std::int64_t length = ImageLengthOf(
      std::span<const unsigned char>(header.data(), static_cast<std::size_t>(kFlags6Offset + rest)),
      pack_file.Size() - entry);
  pack_file.Seek(entry);
  return length;
}

}  // namespace kestrix

#include "pack/image_length.h"

#include "common/file_record.h"

namespace kestrix {

ImageCounts ReadImageCounts(FileRecord& pack_file, std::int64_t image_start) {
  pack_file.Seek(image_start + kPrgCountOffset);
  unsigned char prg_count = 0;
  unsigned char chr_count = 0;
  pack_file.ReadFull(&prg_count, 1);
  pack_file.ReadFull(&chr_count, 1);
  return {prg_count, chr_count};
}

std::int32_t ImageLength(FileRecord& pack_file) {
  const std::int64_t entry = pack_file.Position();
  const ImageCounts counts = ReadImageCounts(pack_file, entry);
  pack_file.Seek(entry);
  return ImageLengthFor(counts.prg_count, counts.chr_count);
}

}  // namespace kestrix

#include "common/file_record.h"
#include "pack/pack_layout.h"

namespace kestrix {

std::int32_t ImageLength(FileRecord& pack_file) {
  const std::int64_t entry = pack_file.FilePos();
  pack_file.Seek(entry + kPrgCountOffset);
  unsigned char prg_count = 0;
  unsigned char chr_count = 0;
  pack_file.ReadFull(&prg_count, 1);
  pack_file.ReadFull(&chr_count, 1);
  pack_file.Seek(entry);
  return ImageLengthFor(prg_count, chr_count);
}

}  // namespace kestrix

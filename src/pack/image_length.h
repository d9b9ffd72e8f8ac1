// Reads an image's two counts and its image length from an open file record.
#ifndef KESTRIX_PACK_IMAGE_LENGTH_H_
#define KESTRIX_PACK_IMAGE_LENGTH_H_

#include <cstdint>
#include <span>

#include "pack/pack_layout.h"

namespace kestrix {

class FileRecord;

struct ImageCounts {
  int prg_count;
  int chr_count;
};

// Reads header bytes 4 and 5 of the image whose first header byte is at
// image_start; a short read raises "Read beyond end of file". The position
// is left behind byte 5.
ImageCounts ReadImageCounts(FileRecord& pack_file, std::int64_t image_start);

// The image length of an image in a pack: what its header declares
// (DeclareImage: header, trainer, PRG, CHR, INST-ROM) and the 128-byte
// title block. header_held is the header bytes the pack holds and
// bytes_to_end the bytes from the image's first header byte to the end of
// the pack.
std::int64_t ImageLengthOf(std::span<const unsigned char> header_held, std::int64_t bytes_to_end);

// The image length of the image whose first header byte is at the current
// position of pack_file. Reads its header as far as the pack holds it (fewer
// than 6 bytes raise "Read beyond end of file" and leave the position where
// it stopped) and restores the position. The signature is not tested.
std::int64_t ImageLength(FileRecord& pack_file);

}  // namespace kestrix

#endif  // KESTRIX_PACK_IMAGE_LENGTH_H_

// A multicart image read into memory whole, its PRG and CHR ROM told apart
// by its header.
#ifndef KESTRIX_SPLIT_IMAGE_BYTES_H_
#define KESTRIX_SPLIT_IMAGE_BYTES_H_

#include <cstdint>
#include <memory>

#include "common/read_buffer.h"
#include "split/multicart_search.h"

namespace kestrix {

class FileRecord;

// An image's bytes as far as its header declares them: header, trainer, PRG
// and CHR, cut where the file ends.
struct ImageBytes {
  // Grown to the largest image read and kept, never filled before a read.
  ReadBuffer room;
  std::size_t capacity = 0;
  MulticartRoms roms;  // views of room
  int mapper = 0;
};

// Where an image's ROMs are, from its header: counted from its first header
// byte, as far as the header declares them and the file goes.
struct ImageLayout {
  HeaderBytes header{};
  std::int64_t header_held = 0;  // the header bytes the file holds
  int mapper = 0;
  std::int64_t prg_start = 0;  // after the header and a trainer
  std::int64_t prg = 0;
  std::int64_t chr = 0;
  std::int64_t end = 0;  // of the CHR ROM, or of the file when it ends first
};

// Reads the header of the image at offset of the open file. Raises the file
// record's failures.
ImageLayout ReadLayout(FileRecord& file, std::int64_t offset = 0);

// Reads the image at offset (its first header byte) of the open file into
// image, whose room is kept from one image to the next: as far as the
// header declares it, and the file goes. Raises the file record's failures.
void ReadImage(FileRecord& file, ImageBytes& image, std::int64_t offset = 0);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_IMAGE_BYTES_H_

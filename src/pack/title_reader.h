// Reads the title of the image whose first header byte is at the current
// position of a file record.
#ifndef KESTRIX_PACK_TITLE_READER_H_
#define KESTRIX_PACK_TITLE_READER_H_

#include <cstdint>
#include <string>

namespace kestrix {

class FileRecord;

// Takes the title from the 128-byte title block after the CHR data, or from
// the internal title area (the last 32 bytes of PRG data and the 96 after)
// when the title block is empty. With printable_only the title ends at the
// first byte outside 0x20..0x7E. Spaces and control bytes are trimmed.
//
// Returns the title, and leaves the position on the image's first byte.
// When the place read comes up short of 128 bytes there is no title: the
// result is empty, and the position goes back all the same. A header cut
// before byte 5 raises "Read beyond end of file"; the internal title area of
// an image in the file's first 16 bytes with no PRG data raises the
// negative-seek error. An error returns nothing, so a caller's earlier text
// stays as it was.
std::string ReadImageTitle(FileRecord& pack_file, bool printable_only);

// Where ReadImageTitleAt gets the bytes of a pack: up to count bytes from
// offset on, fewer only at the end of the file. An offset below 0 raises the
// negative-seek error; a failing read raises its error.
class PackBytes {
 public:
  virtual ~PackBytes() = default;
  virtual std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) = 0;
  // The pack's path, which the failures name.
  virtual const std::string& Path() const = 0;
};

// ReadImageTitle of the image whose first header byte is at entry, with the
// bytes taken from bytes: a scan hands in the bytes it holds already.
std::string ReadImageTitleAt(PackBytes& bytes, std::int64_t entry, bool printable_only);

}  // namespace kestrix

#endif  // KESTRIX_PACK_TITLE_READER_H_

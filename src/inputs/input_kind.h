// What a file holds, told by its bytes: an iNES image, an archive, a pack,
// or something else.
#ifndef KESTRIX_INPUTS_INPUT_KIND_H_
#define KESTRIX_INPUTS_INPUT_KIND_H_

namespace kestrix {

class FileRecord;

enum class InputKind {
  kPack,     // a pack of games
  kImage,    // a single iNES file
  kArchive,  // an archive, which holds files of its own
  kOther,    // none of these: perhaps a headerless ROM, which only a DAT tells
};

// What the open file holds, from its first bytes (and, for a pack, the bytes
// up to its first image): an image starts with the image signature; an
// archive with the magic bytes of a format archive/ reads; a pack has an end
// record at a 32-byte boundary within its first 4 MiB and an image
// signature within 2 MiB behind it. The file's position is left alone.
InputKind KindOfFile(const FileRecord& file);

// Whether the open file begins with the magic bytes of an archive: its first
// bytes alone are read.
bool StartsAsArchive(const FileRecord& file);

}  // namespace kestrix

#endif  // KESTRIX_INPUTS_INPUT_KIND_H_

// Whether a single file is an iNES image at all, before its title or facts
// are read: the readers themselves trust what they are given.
#ifndef KESTRIX_PACK_IMAGE_FILE_CHECK_H_
#define KESTRIX_PACK_IMAGE_FILE_CHECK_H_

namespace kestrix {

class FileRecord;

// Whether the open file starts with the image signature; a file shorter
// than a signature does not. The position is left at 0. A read that fails
// raises its EInOutError.
bool StartsWithImageSignature(FileRecord& file);

}  // namespace kestrix

#endif  // KESTRIX_PACK_IMAGE_FILE_CHECK_H_

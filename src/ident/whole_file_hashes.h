// The checksums of a loose file's bytes, all of them: the way ROM managers
// hash a ROM file that holds more than its image, and a headerless ROM.
#ifndef KESTRIX_IDENT_WHOLE_FILE_HASHES_H_
#define KESTRIX_IDENT_WHOLE_FILE_HASHES_H_

#include "digest/rom_digest.h"

namespace kestrix {

class FileRecord;

// Hashes every byte of file, which is open, from its start to its end, the
// first header_length of them as the header; the position is left at the
// end. A failing read raises its I/O error; a file that shrinks meanwhile
// raises "Read beyond end of file".
RomHashes HashWholeFile(FileRecord& file, const HashSelection& extra, int header_length);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_WHOLE_FILE_HASHES_H_

// The file collect writes for one image: the header the user chose in front
// of the image's ROM, and the checksums the file must have once written.
#ifndef KESTRIX_COLLECT_COLLECTED_FILE_H_
#define KESTRIX_COLLECT_COLLECTED_FILE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_file.h"
#include "dat/dat_library.h"
#include "extract/extract_rows.h"
#include "ident/image_description.h"

namespace kestrix {

class FileRecord;
class OutputFolder;

// Which header a collected file holds.
enum class HeaderWritten {
  kDat,   // the one the DAT gives the entry
  kOwn,   // the image's own
  kNone,  // none: the headerless ROM
};

// "dat", "own" or "none".
std::string_view HeaderWrittenWord(HeaderWritten header);

struct CollectedFile {
  std::vector<unsigned char> bytes;
  HeaderWritten header = HeaderWritten::kOwn;
  // What the file is checked against when read back: the DAT's entry when
  // the file is in the form the entry lists (with the header its checksums
  // cover, or headerless for a headerless entry), its size, CRC-32 and SHA-1
  // (MD5 or SHA-256 only where it gives no SHA-1); else the image's own
  // size, CRC-32 and SHA-1 of the bytes after the header, which every form
  // keeps.
  OwnedDatRom expected;
  bool headered_check = false;
  int header_length = 0;
  // The bytes the check covers are those the image's description hashed,
  // and those checksums are expected's: the file read back equal to bytes,
  // byte for byte, has them too, with no second pass of the digests.
  bool checksums_known = false;
  // The SHA-1 of the bytes after the header (40 hex digits), as the
  // description made it; empty when the file holds another part of the ROM.
  std::string body_sha1;
};

// The file for the image described, whose ROM bytes (its own header first,
// unless the description is of a headerless ROM) are rom: as far as the
// description hashed them. match is the entry it is collected for; none for
// an image no DAT names, which keeps its own header unless choice is kNone.
CollectedFile MakeCollectedFile(const ImageDescription& description,
                                std::span<const unsigned char> rom, HeaderChoice choice,
                                const DatRom* entry, const DatMatch* match);

// Reads the file written back through its descriptor, from its start to
// its end: whether it holds exactly bytes.
bool ReadsBackAs(FileRecord& file, std::span<const unsigned char> bytes);

// Whether the file name in the folder holds exactly bytes: what collect
// would write there is there already.
bool FolderHoldsExactly(const OutputFolder& folder, const std::string& name,
                        std::span<const unsigned char> bytes);

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_COLLECTED_FILE_H_

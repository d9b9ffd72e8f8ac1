// Whether a file written for a DAT's entry holds what the entry lists: read
// back after the copy, so that a collection is known to match its DATs.
#ifndef KESTRIX_EXTRACT_WRITTEN_CHECK_H_
#define KESTRIX_EXTRACT_WRITTEN_CHECK_H_

#include <string>
#include <vector>

#include "dat/dat_file.h"
#include "digest/rom_digest.h"

namespace kestrix {

class FileRecord;

// One value that differs: "crc32", what the file has, what the entry says.
struct WrittenMismatch {
  std::string what;
  std::string file;
  std::string entry;
};

// Compares a file's checksums (with its 16-byte header, as RomDigest makes
// them) with the entry: the size and every checksum the entry gives, of all
// the file's bytes when the entry was matched headered, else of those after
// the header. Empty when all agree.
std::vector<WrittenMismatch> CompareWithEntry(const RomHashes& file, const DatRom& entry,
                                              bool headered);

// Reads the open file back whole from its start, through the descriptor
// that wrote it (never by its name, which could lead elsewhere by now), and
// compares it (CompareWithEntry). A read that fails raises the file
// record's failure; the file stays open.
// header_length is 0 for a file of the headerless ROM.
std::vector<WrittenMismatch> CheckWrittenFile(FileRecord& file, const DatRom& entry, bool headered,
                                              int header_length = kHeaderLength);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_WRITTEN_CHECK_H_

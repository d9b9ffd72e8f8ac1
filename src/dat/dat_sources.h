// DATs the way they are downloaded: a DAT file, a zip archive of DATs, or a
// folder of both. Each DAT is read and parsed on its own, so one that fails
// does not keep the others from being used.
#ifndef KESTRIX_DAT_DAT_SOURCES_H_
#define KESTRIX_DAT_DAT_SOURCES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "dat/dat_file.h"

namespace kestrix {

// No DAT, read from a file or inflated from an archive, may be larger: a
// member that inflates beyond it is refused without being read to its end.
inline constexpr std::int64_t kDatSizeLimit = std::int64_t{512} * 1024 * 1024;

struct DatSourceLoad {
  std::vector<DatFile> dats;      // every DAT read, in order
  std::vector<Failure> failures;  // every DAT that could not be, in order
};

// Reads the DATs that path names:
// - a folder: every file directly inside it whose name ends in .dat, .xml or
//   .zip (in any case), in the order of their names, each as below; a folder
//   with none is a failure ("no DAT file in the folder");
// - a zip archive (a name ending in .zip, or bytes that start as a zip
//   archive does): every member whose name ends in .dat or .xml, in archive
//   order; an archive with none is a kNoDatInArchive failure;
// - anything else, a FIFO too: one DAT, Logiqx XML or clrmamepro text.
// A failure names the file, the archive member and the line where it has
// them. No DAT may be larger than size_limit bytes. Raises std::bad_alloc
// when memory runs out.
DatSourceLoad LoadDatSource(const std::string& path, std::int64_t size_limit = kDatSizeLimit);

}  // namespace kestrix

#endif  // KESTRIX_DAT_DAT_SOURCES_H_

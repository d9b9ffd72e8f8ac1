// A DAT of what packs hold, so that ROM managers and Kestrix itself can
// tell their images apart: one game per row with an image.
#ifndef KESTRIX_COLLECTION_PACK_DAT_H_
#define KESTRIX_COLLECTION_PACK_DAT_H_

#include <vector>

#include "common/result.h"
#include "dat/logiqx_writer.h"

namespace kestrix {

class FileRecord;
class OutputNames;
class ScanHost;

// A pack whose rows were read into a DAT's games.
struct PackDatRows {
  // ok when the reading ran to its end; else the failure that ended it, the
  // games of the rows before it kept.
  Status completion = {};
};

// Lists the pack pack_file is bound to (a file on disk, or a member of an
// archive whose bytes the record holds; host sees the scan) and appends to games one game
// per row with an image: named by the full rule of the extractor's names
// (names given before through names are not given again) without ".nes",
// with one ROM named that plus ".nes" whose size, crc, md5 and sha1 are of
// the image as its header declares it less the 16-byte header, and whose
// header attribute holds the 16 header bytes in hex. A pack that did not
// open is the failure of the result, with no game appended.
Result<PackDatRows> PackDatGames(FileRecord& pack_file, OutputNames& names, ScanHost& host,
                                 std::vector<LogiqxGame>& games);

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_PACK_DAT_H_

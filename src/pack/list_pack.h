// The Open command below the window: open a pack and list its games.
#ifndef KESTRIX_PACK_LIST_PACK_H_
#define KESTRIX_PACK_LIST_PACK_H_

#include <cstdint>
#include <string>

#include "common/result.h"

namespace kestrix {

class FileRecord;
class GameList;
class ScanHost;
class SignatureIndex;

// A pack listed: the rows are in the list, and this is how the scan ended.
struct PackListing {
  std::int32_t first_image_offset = 0;  // 0 when no image follows the names
  // Ok when the scan ran to its end; else what ended it, naming the pack,
  // with the rows made before it kept.
  Status completion;
};

// Binds pack_file to path and opens it for reading; a file that cannot be
// opened (missing, a folder, unreadable) is the failure, with list and host
// left alone. Otherwise scans it into list (ScanCatalogue): a file of 2 GiB
// or more fails with "File too large" before the list is touched; any other
// failure, running out of memory included, ends the scan with the rows made
// so far kept. pack_file is closed again on every way out. Never raises.
// signatures, when given, is filled as ScanCatalogue fills it.
Result<PackListing> ListPack(FileRecord& pack_file, const std::string& path, GameList& list,
                             ScanHost& host, SignatureIndex* signatures = nullptr);

// The same for pack_file as it is bound: a file on disk, or a member of an
// archive whose bytes the record holds.
Result<PackListing> ListBoundPack(FileRecord& pack_file, GameList& list, ScanHost& host,
                                  SignatureIndex* signatures = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_PACK_LIST_PACK_H_

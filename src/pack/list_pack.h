// The Open command below the window: open a pack and list its games.
#ifndef KESTRIX_PACK_LIST_PACK_H_
#define KESTRIX_PACK_LIST_PACK_H_

#include <cstdint>
#include <string>

namespace kestrix {

class FileRecord;
class GameList;
class ScanHost;

enum class ListStatus {
  kListed,      // the scan ran to its end
  kCannotOpen,  // the pack did not open; nothing else was touched
};

struct ListOutcome {
  ListStatus status = ListStatus::kListed;
  int io_code = 0;                      // why the pack did not open
  std::int32_t first_image_offset = 0;  // 0 when no image follows the names
};

// Binds pack_file to path and opens it for reading; a file that cannot be
// opened (missing, a folder, unreadable) is an outcome, with list and host
// left alone. Otherwise scans it into list (ScanCatalogue): a file of 2 GiB
// or more raises "File too large" before the list is touched, any other
// error goes on to the caller with the rows made so far kept. pack_file is
// closed again on every way out.
ListOutcome ListPack(FileRecord& pack_file, const std::string& path, GameList& list,
                     ScanHost& host);

}  // namespace kestrix

#endif  // KESTRIX_PACK_LIST_PACK_H_

#include "pack/list_pack.h"

#include "common/file_record.h"
#include "pack/catalogue_scan.h"

namespace kestrix {

ListOutcome ListPack(FileRecord& pack_file, const std::string& path, GameList& list,
                     ScanHost& host) {
  pack_file.Bind(path);
  ListOutcome outcome;
  outcome.io_code = pack_file.OpenForReading();
  if (outcome.io_code != 0) {
    outcome.status = ListStatus::kCannotOpen;
    return outcome;
  }
  outcome.first_image_offset = ScanCatalogue(pack_file, list, host);
  return outcome;
}

}  // namespace kestrix

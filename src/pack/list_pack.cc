/*
 * Turns the opening and scanning of a pack into a ListOutcome: the record is bound first, then
 * opened, where a failure returns before the scan, then scanned, with the scan's exceptions caught
 * and stored.
 */
#include "pack/list_pack.h"

#include <new>

#include "common/errors.h"
#include "common/file_record.h"
#include "pack/catalogue_scan.h"

namespace kestrix {

ListOutcome ListPack(FileRecord& pack_file, const std::string& path, GameList& list, ScanHost& host,
                     SignatureIndex* signatures) {
  pack_file.Bind(path);
  return ListBoundPack(pack_file, list, host, signatures);
}

ListOutcome ListBoundPack(FileRecord& pack_file, GameList& list, ScanHost& host,
                          SignatureIndex* signatures) {
  const std::string& path = pack_file.Path();
  ListOutcome outcome;
  outcome.failure = pack_file.OpenForReading();
  if (outcome.failure) {
    outcome.status = ListStatus::kCannotOpen;
    return outcome;
  }
  try {
    // When the scan raises, this assignment does not happen and the offset stays 0.
    outcome.first_image_offset = ScanCatalogue(pack_file, list, host, signatures);
  } catch (const Exception& failure) {
    outcome.status = ListStatus::kFailed;
    outcome.failure = failure.failure();
    // A path the failure already names is kept; an empty one is filled with this pack's.
    if (outcome.failure->path.empty()) outcome.failure->path = path;
  } catch (const std::bad_alloc&) {
    outcome.status = ListStatus::kFailed;
    outcome.failure = OutOfMemoryFailure();
  }
  return outcome;
}

}  // namespace kestrix

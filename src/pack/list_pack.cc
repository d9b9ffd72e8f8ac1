#include "pack/list_pack.h"

#include <optional>
#include <utility>

#include "common/file_record.h"
#include "pack/catalogue_scan.h"

namespace kestrix {

Result<PackListing> ListPack(FileRecord& pack_file, const std::string& path, GameList& list,
                             ScanHost& host, SignatureIndex* signatures) {
  pack_file.Bind(path);
  return ListBoundPack(pack_file, list, host, signatures);
}

Result<PackListing> ListBoundPack(FileRecord& pack_file, GameList& list, ScanHost& host,
                                  SignatureIndex* signatures) {
  if (std::optional<Failure> failure = pack_file.OpenForReading()) return std::move(*failure);
  PackListing listing;
  const Status scanned = Capture(
      [&] { listing.first_image_offset = ScanCatalogue(pack_file, list, host, signatures); });
  if (scanned.ok()) return listing;
  // What ended the scan names the pack, unless memory ran out: words for
  // it need no memory.
  Failure failure = scanned.failure();
  if (failure.path.empty() && failure.kind != FailureKind::kOutOfMemory) {
    failure.path = pack_file.Path();
  }
  listing.completion = std::move(failure);
  return listing;
}

}  // namespace kestrix

// The extract command below the command line: a pack listed and the rows
// asked for written into a folder, the listing alongside the copies where a
// second core pays, and what is told kept in the order a listing first
// would give it.
#ifndef KESTRIX_EXTRACT_EXTRACT_PACK_H_
#define KESTRIX_EXTRACT_EXTRACT_PACK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/result.h"
#include "extract/extract_rows.h"

namespace kestrix {

class DatLibrary;
class FileRecord;
class GameList;
class InputFiles;
class ScanHost;
struct GameRow;

// Whether a front end tells a row as the walk passes it: anything but a
// file written whole and as its DAT entry lists it.
bool RowToTell(const RowOutcome& row);

// What ExtractPack tells while it works, on the calling thread.
class PackExtractObserver {
 public:
  virtual ~PackExtractObserver() = default;
  // Where the listing tells its progress.
  virtual ScanHost& Progress() = 0;
  // The failure that ended the listing, the rows made before it kept. Told
  // once: before the first row to tell (RowToTell), else when the walk is
  // over; not at all when the walk ended with that very failure (a pack cut
  // while it was listed), which the walk's end then tells.
  virtual void ListingEnded(const Failure& failure) = 0;
  // Each selected row as the walk passes it, in row order, with the row as
  // the list holds it.
  virtual void RowDone(const RowOutcome& outcome, const GameRow& row) = 0;
};

struct PackExtractRequest {
  // The pack: the file at pack_path, or, when bound is given, that record
  // as it is bound to pack_path (a file found in a folder, or an archive's
  // member whose bytes it holds), listed first and read on one thread.
  std::string pack_path = {};
  FileRecord* bound = nullptr;
  // The folder the files go into, made when it is missing.
  std::string folder = {};
  // Every row, or the rows numbered in rows (from 1).
  bool all = false;
  std::vector<std::int64_t> rows = {};
  NameRule names = NameRule::kPack;
  bool no_clobber = false;
  bool clean = false;
  HeaderChoice header = HeaderChoice::kOwn;
  // The DATs that name and check the files, if any (ExtractRequest::dats).
  const DatLibrary* dats = nullptr;
  // The files the command reads, which no output may replace; the pack is
  // added to them.
  InputFiles* inputs = nullptr;
};

struct PackExtraction {
  // Ok when the listing ran to its end; else the failure that ended it.
  Status listing;
  // The place in rows of the first row number the list does not hold:
  // nothing was extracted.
  std::optional<std::size_t> row_not_listed;
  // The walk over the rows (ExtractRows): its report, or the failure of a
  // folder that could not be opened or made.
  Result<ExtractReport> walk = ExtractReport{};
};

// Lists the pack into list and extracts the rows asked for from it
// (ExtractRows, the command line's RowPolicy::kPassOver). With every row
// asked for and more than one core, a pack on disk is listed on a second
// thread while the rows already final are extracted; what is told, and in
// which order, stays as if the listing came first. The failure when the pack
// cannot be opened, with nothing else touched. Never raises.
Result<PackExtraction> ExtractPack(const PackExtractRequest& request, GameList& list,
                                   PackExtractObserver& observer);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_EXTRACT_PACK_H_

// The Collect command below both front ends: every image in the inputs
// (packs, ROM files, folders, archives) that a DAT names written once into
// one folder, named as the DAT names it, with the header asked for, read
// back and checked against its entry before it takes its name; what is
// already there is left alone, and the inputs are never written.
#ifndef KESTRIX_COLLECT_COLLECT_H_
#define KESTRIX_COLLECT_COLLECT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "collection/audit_run.h"
#include "collection/collection_audit.h"
#include "common/result.h"
#include "dat/dat_library.h"
#include "extract/extract_rows.h"
#include "extract/written_check.h"

namespace kestrix {

class ScanHost;

struct CollectRequest {
  // Held by the caller for the call.
  const DatLibrary& dats;
  // The DAT files the library was loaded from: inputs no output may replace.
  std::vector<std::string> dat_paths = {};
  // Files, folders and archives, read as WalkInputs finds them.
  std::vector<std::string> inputs = {};
  // Where the collection is; made when missing (its parent must exist), and
  // never walked as an input.
  std::string folder = {};
  HeaderChoice header = HeaderChoice::kDat;
  // One zip per game, FOLDER/GAME.zip in the TorrentZip form, holding the
  // game's ROMs named as the DAT names them, instead of the ROM files.
  bool zip = false;
  // Where images no DAT names are written clean under their own names; none
  // when empty. Made when missing, and never walked either. A file there is
  // never replaced: an image whose name holds other bytes takes the next
  // free "NAME (2)"...; one that holds its very bytes is left as it is.
  std::string unknown_folder = {};
  // Where the fixdats of the games still missing go (FixdatPaths); none
  // when empty.
  std::string fixdat = {};
  // Read and hash the next files on a second core while one is written.
  bool two_threads = true;
};

enum class CollectOutcome {
  kNew,           // written into the folder and checked
  kAlreadyThere,  // the folder holds it already, as it would be written
  kDuplicate,     // its entry was collected from another input before
  kNotInDats,     // no DAT names it (written into the unknown folder when asked)
  kDiffers,       // written, but the file read back is not what its entry lists
  kCannotCreate,  // its file could not be created, or would replace an input
  kFailed,        // writing it failed (the disk full, say)
  kNameTaken,     // another entry's file took its name earlier in this run
};

// "new", "already there", "duplicate", "not in the DATs", "differs",
// "cannot create", "failed", "name taken".
std::string_view CollectOutcomeWord(CollectOutcome outcome);

// What became of one image, in the order the inputs were walked.
struct CollectedImage {
  // The file it came from (a pack, a ROM file, an archive), the archive's
  // member it is or lies in (empty for a file on disk), and its row in a
  // pack, from 1 (0 for a ROM file).
  std::string source = {};
  std::string member = {};
  int row = 0;
  // The entry it was collected for; none when no DAT names it.
  std::optional<DatMatch> match = {};
  HeaderWritten header = HeaderWritten::kOwn;
  CollectOutcome outcome = CollectOutcome::kNew;
  // The file it is in (or would have been): in the folder, or the unknown
  // folder; empty for a duplicate, and for an image in no DAT when no
  // unknown folder was given.
  std::string path = {};
  // Why, for kCannotCreate and kFailed; it names the file.
  std::optional<Failure> failure = {};
  // For kDiffers: what the file read back has that it should not.
  std::vector<WrittenMismatch> mismatches = {};
  // For kNameTaken: the game whose file holds the name.
  std::string taken_by = {};
  // The image was cut short by the next image or the end of its pack.
  bool cut_short = false;
};

// What collect tells while it works, on the calling thread.
class CollectObserver {
 public:
  virtual ~CollectObserver() = default;
  // The scan of the pack at path begins; the host returned sees it and must
  // live until the pack's last image is told.
  virtual ScanHost& PackScan(const std::string& path) = 0;
  // done of count rows of the pack being read have been looked at.
  virtual void RowsCollected(int /*done*/, int /*count*/) {}
  // done files read whole (ROM files, archive members) have been looked at
  // so far in the run; how many there are is not known ahead.
  virtual void FilesCollected(std::int64_t /*done*/) {}
  virtual void ImageCollected(const CollectedImage& image) = 0;
  // An input that could not be read, or not to its end; it names the file.
  virtual void InputFailed(const Failure& failure) = 0;
};

// The images of one DAT, counted by what became of them.
struct CollectCounts {
  std::size_t added = 0;
  std::size_t already_there = 0;
  std::size_t duplicates = 0;
};

struct CollectReport {
  explicit CollectReport(const DatLibrary& dats) : audit(dats) {}

  // The entries now in the folder, for the games had and the fixdat.
  CollectionAudit audit;
  // One per DAT, in the order loaded.
  std::vector<AuditSummary> summaries;
  std::vector<CollectCounts> counts;
  // Images that no DAT names.
  std::size_t not_in_dats = 0;
  // Files found that are neither packs, images nor ROMs a DAT names.
  int passed_over = 0;
  // Inputs that could not be read, and of those how many for want of
  // memory.
  int unread = 0;
  int unread_for_memory = 0;
  // Images whose file could not be created, whose writing failed, or that
  // differ from their entry once written; images cut short.
  int cannot_create = 0;
  int failed = 0;
  // Images whose name another entry's file took earlier in the run.
  int name_taken = 0;
  int differing = 0;
  int cut_short = 0;
  // Files already there that an earlier run recorded writing, taken as they
  // are without being read.
  std::size_t already_there_unread = 0;
  // Loose input files taken by what an earlier run learnt of them (the same
  // version, its file already there by that run's record), without being
  // read.
  std::size_t inputs_unread = 0;
  // The fixdats written, one per path of FixdatPaths, when asked for and
  // every input was read.
  std::vector<FixdatWrite> fixdats;
  bool fixdat_skipped = false;  // asked for, but an input was left unread
};

// Reads every input (WalkInputs, the folders never), and collects each
// image as CollectRequest tells. Fails, with nothing written, when a folder
// or the fixdat would replace an input, the fixdat lies in either folder, or
// a folder cannot be opened or made; running out of memory ends it too.
// Everything else is told per image or input, and the walk goes on.
Result<CollectReport> Collect(const CollectRequest& request, CollectObserver& observer);

// "Nintendo - NES (Headered): have 38 of 4,512 games (21 new, 17 already
// there); 3 duplicates; 2 images are in no DAT." for the DAT at dat_index.
std::string CollectSummaryLine(const CollectReport& report, std::size_t dat_index);

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_COLLECT_H_

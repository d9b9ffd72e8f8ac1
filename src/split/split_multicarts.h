// Takes multicart dumps apart into the games the DATs know: the one call
// that the command line's split makes, and that the window can make.
#ifndef KESTRIX_SPLIT_SPLIT_MULTICARTS_H_
#define KESTRIX_SPLIT_SPLIT_MULTICARTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/result.h"
#include "extract/extract_rows.h"
#include "extract/written_check.h"
#include "split/multicart_search.h"

namespace kestrix {

class DatLibrary;

struct SplitRequest {
  // Files, folders and archives, walked as every command walks them; each
  // iNES image found is searched, a pack's images too.
  std::vector<std::string> inputs = {};
  // Where the games go; made when missing (its parent must exist).
  std::string folder = {};
  // The DATs (held by the caller for the call), and the files they were
  // read from, which are never written either.
  const DatLibrary* dats = nullptr;
  std::vector<std::string> dat_paths = {};
  // kDat: the header the entry gives, else one made for the pair
  // (NromHeader); kOwn: always the one made; kNone: the headerless ROM.
  HeaderChoice header = HeaderChoice::kDat;
  // A software list (ChipList) whose CHR ROMs tell the banks no game found
  // uses; none when empty.
  std::string chips = {};
};

enum class SplitOutcome {
  kWritten,     // written, read back and found to match
  kDuplicate,   // the same entry was found before (mirrored banks, another input)
  kDiffers,     // the file read back did not match, and was removed
  kNotWritten,  // the file could not be created, written or placed
};

struct SplitGame {
  FoundGame found = {};
  SplitOutcome outcome = SplitOutcome::kWritten;
  // The file written; for a duplicate, the one written for the first find.
  std::string path = {};
  std::optional<Failure> failure = {};
  std::vector<WrittenMismatch> mismatches = {};
};

// A CHR bank that no game found uses and that a software list names: the
// CHR of a game whose PRG the multicart holds changed, or not at all.
struct ChipFind {
  std::int64_t chr_offset = 0;
  std::string game;
};

// One iNES image searched.
struct MulticartSplit {
  // As messages name it: "ARCHIVE/MEMBER" inside an archive, "PACK row N"
  // for an image of a pack.
  std::string path;
  int mapper = 0;
  std::vector<SplitGame> games = {};
  std::vector<CandidateWindow> candidates = {};
  int distinct_games = 0;
  std::vector<ChipFind> chips = {};
};

// "written", "duplicate", "differs", "not written".
std::string_view SplitOutcomeWord(SplitOutcome outcome);

// "Found 37 games in "Super 52-in-1.nes" (mapper 58); 15 PRG windows hold
// code that no DAT names." for image, without a newline.
std::string SplitSummaryLine(const MulticartSplit& image);

// Told of each image as it is done, in the order of the walk.
class SplitObserver {
 public:
  virtual ~SplitObserver() = default;
  virtual void ImageSplit(const MulticartSplit& image) = 0;
  // A file, folder, archive or member that could not be read; it names it.
  virtual void Unreadable(const Failure& failure) = 0;
};

struct SplitReport {
  int images = 0;       // iNES images searched
  int written = 0;      // games written
  int duplicates = 0;   // games found again
  int failed = 0;       // games that differ or could not be written
  int unreadable = 0;   // files that could not be read
  int passed_over = 0;  // files that are neither packs nor iNES images
};

// Searches every iNES image of the inputs (SearchMulticart) and writes each
// game found into the folder (WriteGameFile), named after the entry's ROM
// name (".nes" added when it has another extension or none). The failure
// that kept the call from running: the folder could not be opened or made,
// the software list could not be read, or memory ran out.
Result<SplitReport> SplitMulticarts(const SplitRequest& request, SplitObserver& observer);

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_SPLIT_MULTICARTS_H_

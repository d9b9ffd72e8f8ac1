// The Extract command below both front ends: the selected rows of a listed
// pack written into one folder, each under the name a naming rule gives it.
#ifndef KESTRIX_EXTRACT_EXTRACT_ROWS_H_
#define KESTRIX_EXTRACT_EXTRACT_ROWS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/result.h"
#include "dat/dat_library.h"
#include "extract/image_extractor.h"
#include "extract/output_names.h"
#include "extract/written_check.h"

namespace kestrix {

class FileRecord;
class GameList;
class InputFiles;
class RowFeed;
class SignatureIndex;

// What becomes of a row without an image, and of a row without a file name.
enum class RowPolicy {
  // The window's: each row's Offset is read back from its cell with "$" in
  // front, so a row without an image ends the walk with EConvertError's
  // failure "'$' is not a valid integer value"; a row whose Name gives no
  // file name is an output that cannot be created.
  kWindow,
  // The command line's: both rows are passed over and told.
  kPassOver,
};

// The header a clean file is written with.
enum class HeaderChoice {
  kOwn,   // the image's own
  kDat,   // the one the DAT gives the entry that names the image, else its own
  kNone,  // none: the headerless ROM
};

// "dat", "own" or "none"; nothing for any other word.
std::optional<HeaderChoice> ParseHeaderChoice(std::string_view word);

struct ExtractRequest {
  const GameList& list;
  // selected[i] tells whether row i is selected; a row past its end is not.
  const std::vector<bool>& selected;
  std::string pack_path;
  // The folder the files go into; "" is the current folder. It is opened
  // once, and every file is created inside the folder opened.
  std::string folder;
  // Make the folder when it is missing (its parent must exist).
  bool make_folder = false;
  NameRule names = NameRule::kPack;
  RowPolicy policy = RowPolicy::kPassOver;
  // Leave whatever is already at an output name as it is, and tell it.
  bool no_clobber = false;
  // Write each image as its header declares it, without the pack's title
  // block (ExtractImage's clean copy).
  bool clean = false;
  // With clean: the header each file is written with.
  HeaderChoice header = HeaderChoice::kOwn;
  // The DATs that identify the rows for NameRule::kDat (held by the caller
  // for the duration of the call). With clean, every file written is read
  // back and checked against the entry that matched its image.
  const DatLibrary* dats = nullptr;
  // The signatures the pack's scan found, which spare the copies a second
  // read of the pack when it is still the version scanned.
  const SignatureIndex* signatures = nullptr;
  // Every row is selected, however many the list comes to hold (selected
  // is then not read).
  bool all = false;
  // When the list is still being filled by a scan on another thread: the
  // walk waits for each row to be final and reads the list holding the
  // feed's guard.
  RowFeed* feed = nullptr;
  // The files the command reads (the pack, DATs and whatever else it was
  // given), held by the caller for the call: a row whose output name leads
  // to one of them is refused as an output that cannot be created
  // (kIsAnInput). The pack is never written in any case.
  const InputFiles* inputs = nullptr;
  // With signatures and at least two cores: two images copied at once, on
  // a second thread, with the same files and the same rows told. Off, the
  // walk copies on its own thread alone.
  bool copy_alongside = true;
};

enum class RowResult {
  kWritten,    // copied to its end
  kNoImage,    // the row's image was never found (kPassOver)
  kNoName,     // the naming rule gives the row no name (kPassOver)
  kLeftAlone,  // no_clobber: something is already at the output name
  kRefused,    // the pack did not open for the row, or its output could not be made
};

// How a written file stood against the DATs.
enum class WrittenCheck {
  kNotChecked,  // no DATs, or not a clean file
  kInNoDat,     // no DAT knows the row's image
  kMatches,     // size and every checksum the entry gives agree
  kDiffers,     // mismatches says what differs
};

// What became of one selected row. path is the output's path (".NES" rule
// applied) where one was made up, else the pack's when the pack did not open.
struct RowOutcome {
  int index = 0;  // the row's place in the list, from 0
  RowResult result = RowResult::kWritten;
  std::string path = {};
  // For kRefused, where it failed, each failure naming its file: the pack
  // did not open for the row, or the row's output could not be created.
  Status pack = {};
  Status output = {};
  // For kWritten: the bytes written, the length they were copied towards,
  // and what cut the copy short when fewer (told for clean files only).
  std::int64_t length = 0;
  std::int64_t wanted = 0;
  CopyCut cut = CopyCut::kNone;
  // For kWritten: the check against the DATs, and the entry checked.
  WrittenCheck check = WrittenCheck::kNotChecked;
  std::optional<DatMatch> match = {};
  std::vector<WrittenMismatch> mismatches = {};
};

// Told of each selected row as the walk passes it, in row order, so a front
// end can say what happens while it happens (the window's beep).
class ExtractListener {
 public:
  virtual ~ExtractListener() = default;
  virtual void RowDone(const RowOutcome& outcome) = 0;
};

struct ExtractReport {
  int written = 0;
  // Of the files written, when they were checked against the DATs: how
  // many match, how many differ, and how many rows no DAT knows.
  bool checked = false;
  int verified = 0;
  int mismatched = 0;
  int in_no_dat = 0;
  // Clean files cut short by the next image or the end of the pack.
  int cut_short = 0;
  int refused = 0;     // kNoName and kRefused rows
  int no_image = 0;    // kNoImage rows
  int left_alone = 0;  // kLeftAlone rows
  // The first row that was not written, for a front end that tells one.
  std::optional<RowOutcome> first_refusal;
  // Ok when the walk ran to its end; else the failure that ended it (a
  // pack cut short, a disk full, a DAT's identification that failed, memory
  // that ran out), which names the file it concerns. The rows before it
  // stand.
  Status completion;
  // Where a failure ended the walk, when that was after a row's output was
  // created: the row's place in the list, and what its output holds.
  struct EndedRow {
    int index = 0;
    LeftOutput output;
  };
  std::optional<EndedRow> ended_at;
};

// A walk's report added to the report of the walks before it: the counts
// summed, the first refusal and the first end kept.
void AddReport(ExtractReport& total, ExtractReport part);

// For each selected row, in row order: names its file by request.names
// (identifying the row against request.dats first for NameRule::kDat, and
// for a clean copy with DATs) and extracts its image from the pack
// (ExtractImage, which applies the ".NES" rule) into the folder, then
// checks a clean file against the DATs. Rows not written are told and the
// walk goes on; any other failure ends it, and is the report's completion.
// A folder that cannot be opened or made is the failure, with no row tried
// (as is memory that runs out before the walk is made);
// under RowPolicy::kWindow each selected row is refused instead, as an
// output that cannot be created, as the window tells it row by row. Never
// raises: what listener raises ends the walk as any failure does. A
// pack_file that holds the bytes of an archive's member, bound to
// request.pack_path, is read as it is, on the calling thread alone.
Result<ExtractReport> ExtractRows(const ExtractRequest& request, FileRecord& pack_file,
                                  ExtractListener* listener = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_EXTRACT_ROWS_H_

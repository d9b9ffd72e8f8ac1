// The extract walk's own parts, shared by the two files that make it up:
// extract_rows.cc (each row named, extracted and told) and
// extract_rows_ahead.cc (the walk that copies on a second thread as well).
// Not for the front ends, which call ExtractRows.
#ifndef KESTRIX_EXTRACT_ROW_WALK_H_
#define KESTRIX_EXTRACT_ROW_WALK_H_

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/file_record.h"
#include "common/game_list.h"
#include "common/output_folder.h"
#include "dat/dat_library.h"
#include "extract/copy_alongside.h"
#include "extract/extract_rows.h"
#include "extract/image_extractor.h"
#include "extract/output_names.h"
#include "extract/written_check.h"
#include "ident/image_description.h"

namespace kestrix::row_walk {

// Identifies rows against the DATs, reading the pack through a record of its
// own, opened at the first row that asks.
class RowIdentifier {
 public:
  RowIdentifier(const std::string& pack_path, const DatLibrary& dats)
      : pack_path_(pack_path), dats_(dats) {}

  // Opens the pack at the first call; the failure when it cannot be opened.
  std::optional<Failure> Open() {
    if (pack_.IsOpen()) return std::nullopt;
    pack_.Bind(pack_path_);
    return pack_.OpenForReading();
  }

  // The DAT entry that names the image at offset, cut where next_image
  // starts, if any. The pack must be open.
  std::optional<DatMatch> Identify(std::int32_t offset, std::optional<std::int64_t> next_image) {
    const ImageDescription description =
        DescribeImage(pack_, offset, next_image, {.extra_hashes = {}, .dats = &dats_});
    return description.dat;
  }

 private:
  std::string pack_path_;
  const DatLibrary& dats_;
  FileRecord pack_;
};

// A row named and ready to be extracted.
struct NamedRow {
  int index = 0;
  std::int32_t image_offset = 0;
  std::string name;
  std::optional<DatMatch> match;
};

// A row the walk has gone past but not told yet, while copies run
// alongside: its outcome known, a failure that ends the walk, or its file
// created and its copy handed over or to be made in turn.
struct AheadRow {
  enum class Kind {
    kTold,    // outcome is what becomes of it
    kFailed,  // failure ends the walk here
    kCopy,    // job copies it, on either thread
    kInTurn,  // copied on the walk's thread once every row before it is told
    kWhole,   // extracted as the walk without a second thread does, in turn
  };
  Kind kind = Kind::kTold;
  int index = 0;
  // The naming of the row, when it got that far; the row is made again from
  // it when it is rolled back.
  std::optional<NamedRow> named;
  RowOutcome outcome;
  std::exception_ptr failure;
  FileRecord pack;  // the pack as this row's copy reads it
  std::vector<WrittenMismatch> mismatches;
  std::unique_ptr<ImageExtraction> extraction;
  CopyJob job;
};

// The walk over the rows, with what it has told so far.
class RowWalk {
 public:
  RowWalk(const ExtractRequest& request, FileRecord& pack_file, ExtractListener* listener);

  ExtractReport Run();

 private:
  bool HasRow(int index) const;

  bool IsSelected(int index) const;

  // The list is read holding the feed's guard, if any; the row's texts stay
  // where they are as the list grows.
  std::unique_lock<std::mutex> HoldList() const;

  GameRow RowAt(int index) const;

  // Names the row: its file name, or what becomes of a row that goes no
  // further (no image, no name, no pack for the DATs, no folder).
  std::variant<NamedRow, RowOutcome> Name(int index);

  void Extract(int index);

  os::ExistingName ExistingRule() const;

  // How the row's image is copied; a clean file is read back into
  // mismatches while it is still open, through the descriptor that wrote it.
  ImageCopy CopyFor(const NamedRow& named, std::vector<WrittenMismatch>& mismatches) const;

  void ExtractNamed(const NamedRow& named);

  // Counts and tells what became of a named row.
  void Report(const NamedRow& named, ExtractOutcome outcome,
              std::vector<WrittenMismatch> mismatches);

  // Counts a file written, with its check against the DATs, and tells it.
  void Written(int index, ExtractOutcome outcome, std::optional<DatMatch> match,
               std::vector<WrittenMismatch> mismatches);

  // Counts and tells a row that was not written.
  void Tell(RowOutcome outcome);

  // The walk with a second thread. Outputs are created in row order on this
  // thread and rows are told in row order, as without it; a few copies run
  // ahead of the rows told, on either thread. A row's file is created ahead
  // only when its name was free, so removing it again destroys nothing: a
  // row whose name is taken waits until every row before it is told. When a
  // row ends the walk, the files of the rows after it are removed, and a
  // copy that failed is made again alone (the rows after it may have taken
  // the room it needed), so the walk ends as it would have without them.
  void RunAhead();

  // Copies handed over and not done.
  int CopiesAhead() const;

  // Whether a row waiting behind the others keeps the walk from going on.
  bool Barrier() const;

  bool FrontReady();

  // Takes the row in: named before (a row rolled back) or named now.
  void Prepare(int index, std::optional<NamedRow> named);

  // Creates the row's file and hands its copy over where it can.
  void Begin(AheadRow& ahead);

  // The outcome Report tells for an extraction that ended before its copy.
  RowOutcome ToldOutcome(const NamedRow& named, ExtractOutcome outcome) const;

  // Tells the earliest row, which is ready. Whatever ends the walk there
  // first removes the files of the rows after it.
  void TellFront();

  // Takes back every row not told yet: their copies withdrawn or waited
  // for, their files removed, and the rows kept to be made again.
  void RollBack();

  // A row taken back, to be made again from its naming.
  struct Replay {
    int index = 0;
    std::optional<NamedRow> named;
  };

  // Copies handed over ahead of the rows told: enough to keep both threads
  // copying.
  static constexpr int kCopiesAhead = 3;

  const ExtractRequest& request_;
  FileRecord& pack_file_;
  ExtractListener* listener_;
  OutputNames names_;
  OutputFolder folder_;
  bool checking_;
  std::optional<RowIdentifier> identifier_;
  ExtractReport report_;
  // The rows gone past and not told, in row order, and the rows taken back.
  std::deque<std::unique_ptr<AheadRow>> ahead_;
  std::deque<Replay> replay_;
  // Declared last: gone, with its thread joined, before the rows it copies.
  std::unique_ptr<CopyAlongside> alongside_;
};

}  // namespace kestrix::row_walk

#endif  // KESTRIX_EXTRACT_ROW_WALK_H_

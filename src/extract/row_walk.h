// The extract walk's own parts (ExtractRows), shared by the two files that
// make it up: extract_rows.cc (each row named, extracted and told) and
// row_jobs.cc (the rows as numbered jobs of the work pool: named and
// created when taken, copied as the work, checked and told in row order).
// Not for the front ends, which call ExtractRows.
#ifndef KESTRIX_EXTRACT_ROW_WALK_H_
#define KESTRIX_EXTRACT_ROW_WALK_H_

#include <atomic>
#include <cstdint>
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
#include "common/result.h"
#include "dat/dat_library.h"
#include "extract/extract_rows.h"
#include "extract/image_extraction.h"
#include "extract/image_extractor.h"
#include "extract/output_names.h"
#include "extract/written_check.h"
#include "ident/image_description.h"

namespace kestrix::row_walk {

// Identifies rows against the DATs, reading the pack through a record of its
// own, opened at the first row that asks; or, for a pack whose bytes the
// walk's record holds (an archive's member), through that record, opened
// for each row and closed by Done before the row is copied.
class RowIdentifier {
 public:
  RowIdentifier(const std::string& pack_path, const DatLibrary& dats, FileRecord* held = nullptr)
      : pack_path_(pack_path), dats_(dats), held_(held) {}

  // Opens the pack at the first call; the failure when it cannot be opened.
  std::optional<Failure> Open() {
    if (held_ != nullptr) return held_->OpenForReading();
    if (pack_.IsOpen()) return std::nullopt;
    pack_.Bind(pack_path_);
    return pack_.OpenForReading();
  }

  // After a row is identified.
  void Done() {
    if (held_ != nullptr) held_->Close();
  }

  // The DAT entry that names the image at offset, cut where next_image
  // starts, if any, and the header the DATs give it. The pack must be open.
  struct Identified {
    std::optional<DatMatch> match;
    std::optional<HeaderBytes> dat_header;
  };
  Identified Identify(std::int32_t offset, std::optional<std::int64_t> next_image) {
    ImageDescription description = DescribeImage(held_ != nullptr ? *held_ : pack_, offset,
                                                 next_image, {.extra_hashes = {}, .dats = &dats_});
    return {std::move(description.dat), description.dat_header};
  }

 private:
  std::string pack_path_;
  const DatLibrary& dats_;
  FileRecord* held_;
  FileRecord pack_;
};

// A row named and ready to be extracted.
struct NamedRow {
  int index = 0;
  std::int32_t image_offset = 0;
  std::string name;
  std::optional<DatMatch> match;
  // The header the DATs give the image, if any.
  std::optional<HeaderBytes> dat_header;
};

// One selected row as a job of the walk. It is named, its file created and
// its image measured when it is taken, in row order; its copy is the job's
// work, on either thread, where the copy's extent is known; the rest is done
// when its turn comes to be told, in row order, on the walk's thread.
struct RowJob {
  enum class Step {
    kTell,    // told is what becomes of it: it goes no further
    kFail,    // failure ends the walk at it
    kWhole,   // extracted in its turn, replacing what holds its name
    kInTurn,  // copied in its turn (its extent unknown, or one thread)
    kCopy,    // copied as the job's work
  };
  Step step = Step::kTell;
  int index = 0;
  // The naming of the row, when it got that far; a row taken back is made
  // again from it.
  std::optional<NamedRow> named;
  std::optional<RowOutcome> told;
  std::exception_ptr failure;
  FileRecord pack;  // the pack as this row's copy reads it
  std::vector<WrittenMismatch> mismatches;
  std::unique_ptr<ImageExtraction> extraction;
};

// The walk over the rows, with what it has told so far.
class RowWalk {
 public:
  RowWalk(const ExtractRequest& request, FileRecord& pack_file, ExtractListener* listener);

  Result<ExtractReport> Run();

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

  os::ExistingName ExistingRule() const;

  // How the row's image is copied; a clean file is read back into
  // mismatches while it is still open, through the descriptor that wrote it.
  ImageCopy CopyFor(const NamedRow& named, std::vector<WrittenMismatch>& mismatches) const;

  // Extracts the row at once on this thread, as a walk on one thread does.
  void ExtractNamed(const NamedRow& named);

  // Notes the row at which a failure ends the walk, with what the
  // extraction leaves at its output, unless one was noted already.
  void NoteEnd(int index, const ImageExtraction& extraction);

  // A row refused for the pack that did not open for it.
  RowOutcome PackRefused(int index, Failure failure) const;
  // A row whose output at path was not made: its name taken, or the
  // creation's failure.
  static RowOutcome NotMade(int index, std::string path, Result<Creation> created);

  // Counts and tells what became of a named row whose copy was made.
  void Report(const NamedRow& named, Result<ExtractOutcome> outcome,
              std::vector<WrittenMismatch> mismatches);

  // Counts a file written, with its check against the DATs, and tells it.
  void Written(int index, ExtractOutcome outcome, std::optional<DatMatch> match,
               std::vector<WrittenMismatch> mismatches);

  // Counts and tells a row that was not written.
  void Tell(RowOutcome outcome);

  // The rows as numbered jobs of the work pool, from the next row on, until
  // they end or a row's failure asks for it to be made again alone
  // (RedoAlone).
  void RunJobs();

  // The next row as a job: a row taken back first, else the next selected
  // one; none once the rows have ended.
  std::optional<std::unique_ptr<RowJob>> NextJob();

  // Takes the row in: named before (a row taken back) or named now, its file
  // created and its image measured.
  void Prepare(RowJob& job, std::optional<NamedRow> named);

  // Creates the row's file, and decides where its copy runs.
  void Begin(RowJob& job);

  // Tells the row whose turn it is; a copy that failed asks for the row to
  // be made again alone (RedoAlone).
  void Deliver(std::unique_ptr<RowJob>& job, std::exception_ptr& copy_failure);

  // Takes back a row not told: its file removed, and the row kept to be made
  // again.
  void Withdraw(RowJob& job);

  // Makes a row again alone, once the files of the rows after it are gone,
  // as the walk on one thread would have made it.
  void Redo(RowJob& job);

  // Thrown by a delivery whose copy failed: the rows after it are taken
  // back, then it is made again alone.
  struct RedoAlone {
    std::unique_ptr<RowJob> job;
  };

  // A row taken back, to be made again from its naming.
  struct Replay {
    int index = 0;
    std::optional<NamedRow> named;
  };

  const ExtractRequest& request_;
  FileRecord& pack_file_;
  ExtractListener* listener_;
  OutputNames names_;
  OutputFolder folder_;
  // Why the folder could not be opened or made.
  std::optional<Failure> folder_failure_;
  bool checking_;
  std::optional<RowIdentifier> identifier_;
  ExtractReport report_;
  // 2 where copies run two at a time, else 1.
  int threads_ = 1;
  // The next row to look at, and the rows taken back, which come first.
  int next_row_ = 0;
  bool rows_ended_ = false;
  std::vector<Replay> replay_;
  // The rows taken back in this run of the pool, in row order.
  std::vector<Replay> withdrawn_;
  // Jobs taken and jobs told in this run of the pool: a row taken while
  // every row before it is told is alone, and made as on one thread.
  std::atomic<long> taken_ = 0;
  std::atomic<long> delivered_ = 0;
  // A job that ends the walk was taken: none after it.
  bool stop_taking_ = false;
};

}  // namespace kestrix::row_walk

#endif  // KESTRIX_EXTRACT_ROW_WALK_H_

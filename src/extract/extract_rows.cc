#include "extract/extract_rows.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <variant>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/output_folder.h"
#include "common/platform.h"
#include "common/text.h"
#include "dat/dat_library.h"
#include "extract/copy_alongside.h"
#include "extract/image_extractor.h"
#include "ident/image_description.h"
#include "pack/scan_alongside.h"

namespace kestrix {
namespace {

bool IsRowSelected(const std::vector<bool>& selected, int index) {
  const auto place = static_cast<std::size_t>(index);
  return place < selected.size() && selected[place];
}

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
  RowWalk(const ExtractRequest& request, FileRecord& pack_file, ExtractListener* listener)
      : request_(request),
        pack_file_(pack_file),
        listener_(listener),
        names_(request.names),
        checking_(request.clean && request.dats != nullptr) {
    if ((request.names == NameRule::kDat || checking_) && request.dats != nullptr) {
      identifier_.emplace(request.pack_path, *request.dats);
    }
    report_.checked = checking_;
  }

  ExtractReport Run() {
    report_.folder_failure = folder_.Open(request_.folder, request_.make_folder);
    if (report_.folder_failure && request_.policy == RowPolicy::kPassOver) return report_;
    // Copies run two at a time only where the scan's signatures give their
    // extents, so that a copy touches nothing but its two files.
    if (request_.copy_alongside && request_.signatures != nullptr && !report_.folder_failure) {
      alongside_ = CopyAlongside::Start();
    }
    try {
      if (alongside_) {
        RunAhead();
      } else {
        for (int index = 0; HasRow(index); ++index) {
          if (IsSelected(index)) Extract(index);
        }
      }
    } catch (const Exception& failure) {
      report_.ended_by = failure.failure();
    } catch (const std::bad_alloc&) {
      report_.ended_by = OutOfMemoryFailure();
    }
    return std::move(report_);
  }

 private:
  bool HasRow(int index) const {
    if (request_.feed != nullptr) return request_.feed->WaitForRow(index);
    return index < request_.list.Count();
  }

  bool IsSelected(int index) const {
    return request_.all || IsRowSelected(request_.selected, index);
  }

  // The list is read holding the feed's guard, if any; the row's texts stay
  // where they are as the list grows.
  std::unique_lock<std::mutex> HoldList() const {
    if (request_.feed == nullptr) return {};
    return std::unique_lock(request_.feed->Guard());
  }

  GameRow RowAt(int index) const {
    const std::unique_lock hold = HoldList();
    return request_.list[index];
  }

  // Names the row: its file name, or what becomes of a row that goes no
  // further (no image, no name, no pack for the DATs, no folder).
  std::variant<NamedRow, RowOutcome> Name(int index) {
    const GameRow row = RowAt(index);
    std::int32_t image_offset = row.offset;
    if (request_.policy == RowPolicy::kWindow) {
      // The offset is read back from the cell as the list shows it.
      std::string cell = "$";
      cell += OffsetCell(row);
      image_offset = StrToInt(cell);
    } else if (row.offset == kNoOffset) {
      return RowOutcome{.index = index, .result = RowResult::kNoImage};
    }

    std::optional<DatMatch> match;
    if (identifier_) {
      if (std::optional<Failure> failure = identifier_->Open()) {
        return RowOutcome{.index = index,
                          .result = RowResult::kCannotOpenPack,
                          .path = request_.pack_path,
                          .failure = std::move(failure)};
      }
      std::optional<std::int64_t> next_image;
      {
        const std::unique_lock hold = HoldList();
        next_image = NextListedImage(request_.list, index);
      }
      match = identifier_->Identify(row.offset, next_image);
    }
    std::string name = names_.For(row, index + 1, match ? &match->rom : nullptr);
    if (name.empty() && request_.policy == RowPolicy::kPassOver) {
      return RowOutcome{.index = index, .result = RowResult::kNoName};
    }
    if (report_.folder_failure) {
      Failure failure = *report_.folder_failure;
      failure.path = OutputFileName(folder_.PathOf(name));
      return RowOutcome{.index = index,
                        .result = RowResult::kCannotCreate,
                        .path = failure.path,
                        .failure = std::move(failure)};
    }
    return NamedRow{.index = index,
                    .image_offset = image_offset,
                    .name = std::move(name),
                    .match = std::move(match)};
  }

  void Extract(int index) {
    std::variant<NamedRow, RowOutcome> named = Name(index);
    if (auto* outcome = std::get_if<RowOutcome>(&named)) return Tell(std::move(*outcome));
    ExtractNamed(std::get<NamedRow>(named));
  }

  os::ExistingName ExistingRule() const {
    return request_.no_clobber ? os::ExistingName::kKeep : os::ExistingName::kReplace;
  }

  // How the row's image is copied; a clean file is read back into
  // mismatches while it is still open, through the descriptor that wrote it.
  ImageCopy CopyFor(const NamedRow& named, std::vector<WrittenMismatch>& mismatches) const {
    ImageCopy copy{
        .existing = ExistingRule(), .clean = request_.clean, .signatures = request_.signatures};
    if (checking_ && named.match) {
      copy.read_back = [this, &mismatches, match = *named.match](FileRecord& output) {
        mismatches = CheckWrittenFile(output, request_.dats->EntryOf(match), match.headered);
      };
    }
    return copy;
  }

  void ExtractNamed(const NamedRow& named) {
    std::vector<WrittenMismatch> mismatches;
    ExtractOutcome outcome = ExtractImage(pack_file_, request_.pack_path, folder_, named.name,
                                          named.image_offset, CopyFor(named, mismatches));
    Report(named, std::move(outcome), std::move(mismatches));
  }

  // Counts and tells what became of a named row.
  void Report(const NamedRow& named, ExtractOutcome outcome,
              std::vector<WrittenMismatch> mismatches) {
    const int index = named.index;
    switch (outcome.result) {
      case ExtractResult::kWritten:
        return Written(index, std::move(outcome), named.match, std::move(mismatches));
      case ExtractResult::kNameTaken:
        return Tell({.index = index,
                     .result = RowResult::kLeftAlone,
                     .path = std::move(outcome.output_path)});
      case ExtractResult::kCannotOpenPack:
        return Tell({.index = index,
                     .result = RowResult::kCannotOpenPack,
                     .path = request_.pack_path,
                     .failure = std::move(outcome.failure)});
      case ExtractResult::kCannotCreateFile:
        return Tell({.index = index,
                     .result = RowResult::kCannotCreate,
                     .path = std::move(outcome.output_path),
                     .failure = std::move(outcome.failure)});
    }
  }

  // Counts a file written, with its check against the DATs, and tells it.
  void Written(int index, ExtractOutcome outcome, std::optional<DatMatch> match,
               std::vector<WrittenMismatch> mismatches) {
    ++report_.written;
    RowOutcome row{.index = index,
                   .path = std::move(outcome.output_path),
                   .length = outcome.length,
                   .wanted = outcome.wanted,
                   .cut = request_.clean ? outcome.cut : CopyCut::kNone};
    if (row.cut != CopyCut::kNone) ++report_.cut_short;
    if (checking_) {
      if (!match) {
        row.check = WrittenCheck::kInNoDat;
        ++report_.in_no_dat;
      } else {
        row.mismatches = std::move(mismatches);
        row.check = row.mismatches.empty() ? WrittenCheck::kMatches : WrittenCheck::kDiffers;
        ++(row.mismatches.empty() ? report_.verified : report_.mismatched);
        row.match = std::move(match);
      }
    }
    if (listener_ != nullptr) listener_->RowDone(row);
  }

  // Counts and tells a row that was not written.
  void Tell(RowOutcome outcome) {
    if (outcome.result == RowResult::kNoImage) {
      ++report_.no_image;
    } else if (outcome.result == RowResult::kLeftAlone) {
      ++report_.left_alone;
    } else {
      ++report_.refused;
    }
    if (!report_.first_refusal) report_.first_refusal = outcome;
    if (listener_ != nullptr) listener_->RowDone(outcome);
  }

  // The walk with a second thread. Outputs are created in row order on this
  // thread and rows are told in row order, as without it; a few copies run
  // ahead of the rows told, on either thread. A row's file is created ahead
  // only when its name was free, so removing it again destroys nothing: a
  // row whose name is taken waits until every row before it is told. When a
  // row ends the walk, the files of the rows after it are removed, and a
  // copy that failed is made again alone (the rows after it may have taken
  // the room it needed), so the walk ends as it would have without them.
  void RunAhead() {
    try {
      int next = 0;  // the next row to look at
      bool rows_ended = false;
      for (;;) {
        if (!ahead_.empty() && FrontReady()) {
          TellFront();
          continue;
        }
        if (CopiesAhead() < kCopiesAhead && !Barrier()) {
          if (!replay_.empty()) {
            Replay replay = std::move(replay_.front());
            replay_.pop_front();
            Prepare(replay.index, std::move(replay.named));
            continue;
          }
          while (!rows_ended && HasRow(next) && !IsSelected(next)) ++next;
          if (!rows_ended && HasRow(next)) {
            Prepare(next++, std::nullopt);
            continue;
          }
          rows_ended = true;
        }
        if (ahead_.empty()) return;
        // Nothing to tell or to make: copy what waits, else wait for the
        // earliest row.
        if (!alongside_->RunOne()) alongside_->Finish(ahead_.front()->job);
      }
    } catch (...) {
      // No file stays for a row not told.
      RollBack();
      throw;
    }
  }

  // Copies handed over and not done.
  int CopiesAhead() const {
    int count = 0;
    for (const auto& row : ahead_) {
      if (row->kind == AheadRow::Kind::kCopy && !alongside_->Done(row->job)) ++count;
    }
    return count;
  }

  // Whether a row waiting behind the others keeps the walk from going on.
  bool Barrier() const {
    return !ahead_.empty() && ahead_.back()->kind != AheadRow::Kind::kTold &&
           ahead_.back()->kind != AheadRow::Kind::kCopy;
  }

  bool FrontReady() {
    const AheadRow& front = *ahead_.front();
    return front.kind != AheadRow::Kind::kCopy || alongside_->Done(front.job);
  }

  // Takes the row in: named before (a row rolled back) or named now.
  void Prepare(int index, std::optional<NamedRow> named) {
    auto row = std::make_unique<AheadRow>();
    row->index = index;
    AheadRow& ahead = *row;
    ahead_.push_back(std::move(row));
    try {
      if (!named) {
        std::variant<NamedRow, RowOutcome> naming = Name(index);
        if (auto* outcome = std::get_if<RowOutcome>(&naming)) {
          ahead.outcome = std::move(*outcome);
          return;
        }
        named = std::move(std::get<NamedRow>(naming));
      }
      ahead.named = std::move(named);
      Begin(ahead);
    } catch (...) {
      ahead.kind = AheadRow::Kind::kFailed;
      ahead.failure = std::current_exception();
    }
  }

  // Creates the row's file and hands its copy over where it can.
  void Begin(AheadRow& ahead) {
    const NamedRow& named = *ahead.named;
    // Alone, the row is made as without a second thread.
    const bool alone = ahead_.size() == 1;
    if (!alone && ExistingRule() == os::ExistingName::kReplace) {
      ahead.kind = AheadRow::Kind::kWhole;  // unless its name proves free
    }
    ahead.extraction =
        std::make_unique<ImageExtraction>(ahead.pack, folder_, CopyFor(named, ahead.mismatches));
    std::optional<ExtractOutcome> ended = ahead.extraction->Begin(
        request_.pack_path, named.name, alone ? ExistingRule() : os::ExistingName::kKeep);
    if (ended) {
      ahead.extraction.reset();
      if (ended->result == ExtractResult::kNameTaken && ahead.kind == AheadRow::Kind::kWhole) {
        return;  // made whole in turn, replacing what is there
      }
      ahead.kind = AheadRow::Kind::kTold;
      ahead.outcome = ToldOutcome(named, std::move(*ended));
      return;
    }
    ahead.kind = AheadRow::Kind::kInTurn;
    ahead.extraction->Measure(named.image_offset);
    if (!ahead.extraction->ExtentKnown()) return;
    ahead.kind = AheadRow::Kind::kCopy;
    ahead.job.work = [&extraction = *ahead.extraction] { extraction.Copy(); };
    alongside_->Add(ahead.job);
  }

  // The outcome Report tells for an extraction that ended before its copy.
  RowOutcome ToldOutcome(const NamedRow& named, ExtractOutcome outcome) const {
    switch (outcome.result) {
      case ExtractResult::kNameTaken:
        return {.index = named.index,
                .result = RowResult::kLeftAlone,
                .path = std::move(outcome.output_path)};
      case ExtractResult::kCannotOpenPack:
        return {.index = named.index,
                .result = RowResult::kCannotOpenPack,
                .path = request_.pack_path,
                .failure = std::move(outcome.failure)};
      case ExtractResult::kWritten:
      case ExtractResult::kCannotCreateFile:
        break;
    }
    return {.index = named.index,
            .result = RowResult::kCannotCreate,
            .path = std::move(outcome.output_path),
            .failure = std::move(outcome.failure)};
  }

  // Tells the earliest row, which is ready. Whatever ends the walk there
  // first removes the files of the rows after it.
  void TellFront() {
    std::unique_ptr<AheadRow> front = std::move(ahead_.front());
    ahead_.pop_front();
    try {
      switch (front->kind) {
        case AheadRow::Kind::kTold:
          return Tell(std::move(front->outcome));
        case AheadRow::Kind::kFailed:
          std::rethrow_exception(front->failure);
        case AheadRow::Kind::kWhole:
          return ExtractNamed(*front->named);
        case AheadRow::Kind::kInTurn: {
          BusyCursor busy;
          front->extraction->Copy();
          break;
        }
        case AheadRow::Kind::kCopy:
          if (front->job.failure) {
            // Made again alone, as it would have been made.
            RollBack();
            BusyCursor busy;
            front->extraction->CopyAgain();
          }
          break;
      }
      ExtractOutcome outcome = front->extraction->Finish();
      Report(*front->named, std::move(outcome), std::move(front->mismatches));
    } catch (...) {
      RollBack();
      throw;
    }
  }

  // Takes back every row not told yet: their copies withdrawn or waited
  // for, their files removed, and the rows kept to be made again.
  void RollBack() {
    std::deque<Replay> replays;
    for (auto& row : ahead_) {
      if (row->kind == AheadRow::Kind::kCopy) alongside_->Withdraw(row->job);
      if (row->extraction) row->extraction->Discard();
      replays.push_back({.index = row->index, .named = std::move(row->named)});
    }
    ahead_.clear();
    // Rows taken back before these come first.
    for (Replay& replay : replay_) replays.push_back(std::move(replay));
    replay_ = std::move(replays);
  }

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

}  // namespace

ExtractReport ExtractRows(const ExtractRequest& request, FileRecord& pack_file,
                          ExtractListener* listener) {
  return RowWalk(request, pack_file, listener).Run();
}

}  // namespace kestrix

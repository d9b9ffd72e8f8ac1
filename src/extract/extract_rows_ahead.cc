// The walk that copies on a second thread as well (RowWalk::RunAhead).
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "common/platform.h"
#include "extract/copy_alongside.h"
#include "extract/image_extractor.h"
#include "extract/row_walk.h"

namespace kestrix::row_walk {

// Each pass does the first thing possible: tell the front row if it is ready, else prepare one
// more row, else copy or wait. Telling comes first, so rows are told in list order however their
// copies finish. Rows taken back by RollBack are prepared before new ones, since they lie earlier
// in the list. The walk ends only when nothing is left to prepare and the queue is empty.
void RowWalk::RunAhead() {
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
          // next moves on before Prepare, so a row is picked from the list once; if it is taken
          // back later, it returns through replay_ and not through next.
          Prepare(next++, std::nullopt);
          continue;
        }
        // This stops only the search for new rows. A later RollBack can still fill replay_, which
        // is looked at before this flag.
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

// Finished copies that wait for their turn to be told are not counted. With the front still
// copying and two done behind it, the count is 1.
int RowWalk::CopiesAhead() const {
  int count = 0;
  for (const auto& row : ahead_) {
    if (row->kind == AheadRow::Kind::kCopy && !alongside_->Done(row->job)) ++count;
  }
  return count;
}

// A row that fails, is made whole or is copied in turn does its work in TellFront, so nothing may
// be prepared behind it until then. Looking at the last row is enough, because such a row stops
// the queue from growing.
bool RowWalk::Barrier() const {
  return !ahead_.empty() && ahead_.back()->kind != AheadRow::Kind::kTold &&
         ahead_.back()->kind != AheadRow::Kind::kCopy;
}

bool RowWalk::FrontReady() {
  const AheadRow& front = *ahead_.front();
  return front.kind != AheadRow::Kind::kCopy || alongside_->Done(front.job);
}

// The row is queued before it is named, so that a failure has a row to be kept in. The reference
// stays good because the queue holds pointers. A replayed row brings its name along and is not
// named a second time.
void RowWalk::Prepare(int index, std::optional<NamedRow> named) {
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
    // Kept instead of thrown here: the rows before this one must be told first, and TellFront
    // raises it when the row's turn comes.
    ahead.kind = AheadRow::Kind::kFailed;
    ahead.failure = std::current_exception();
  }
}

void RowWalk::Begin(AheadRow& ahead) {
  const NamedRow& named = *ahead.named;
  // Alone, the row is made as without a second thread.
  const bool alone = ahead_.size() == 1;
  // With other rows ahead, a file must not be replaced early, since a RollBack could not bring it
  // back. The output is therefore created with kKeep. If rows 4 and 5 lead to the same name, row 5
  // finds it taken, stays kWhole and replaces the file once row 4 has been told.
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
  // Without a known extent the copy has to search for the next image as it goes, and that is left
  // for the row's turn in TellFront.
  ahead.kind = AheadRow::Kind::kInTurn;
  ahead.extraction->Measure(named.image_offset);
  if (!ahead.extraction->ExtentKnown()) return;
  ahead.kind = AheadRow::Kind::kCopy;
  // The job refers to the extraction by reference, so it must be done or withdrawn before the row
  // is destroyed.
  ahead.job.work = [&extraction = *ahead.extraction] { extraction.Copy(); };
  alongside_->Add(ahead.job);
}

RowOutcome RowWalk::ToldOutcome(const NamedRow& named, ExtractOutcome outcome) const {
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

// The row leaves the queue first, so a RollBack from here takes back only the rows behind it.
void RowWalk::TellFront() {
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
        // A copy that failed beside others may succeed alone: the RollBack removes the outputs of
        // later rows, which also frees the disk space they took.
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

// Each job is withdrawn before its output is discarded, so no copy still writes to a file being
// removed. With rows 7 and 8 queued and 9 already in replay_, the new order is 7, 8, 9.
void RowWalk::RollBack() {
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

}  // namespace kestrix::row_walk

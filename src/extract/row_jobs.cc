// The extract walk's rows as numbered jobs of the work pool (RowWalk's
// RunJobs): each row named and created when taken, copied as the job's
// work, and finished, checked and told in its turn.
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <variant>

#include "common/errors.h"
#include "common/platform.h"
#include "common/work_pool.h"
#include "extract/image_extraction.h"
#include "extract/image_extractor.h"
#include "extract/row_walk.h"

namespace kestrix::row_walk {

void RowWalk::RunJobs() {
  taken_ = 0;
  delivered_ = 0;
  stop_taking_ = false;
  // Withdrawing and taking back run on the way out, where memory running
  // out would end the program: their room is made now.
  withdrawn_.reserve(replay_.size() + static_cast<std::size_t>(JobsAhead(threads_)));
  // The rows taken back come before those taken back earlier and not made
  // yet, once the pool has stopped.
  struct TakenBack {
    std::vector<Replay>& withdrawn;
    std::vector<Replay>& replay;
    ~TakenBack() {
      for (Replay& later : replay) withdrawn.push_back(std::move(later));
      replay = std::move(withdrawn);
      withdrawn.clear();
    }
  } taken_back{withdrawn_, replay_};
  using Job = std::unique_ptr<RowJob>;
  RunInOrder<Job, std::exception_ptr>(
      threads_, [this] { return NextJob(); },
      [](int, const Job& job) {
        std::exception_ptr failure;
        if (job->step != RowJob::Step::kCopy) return failure;
        try {
          job->extraction->Copy();
        } catch (...) {
          failure = std::current_exception();
        }
        return failure;
      },
      [this](Job& job, std::exception_ptr& copy_failure) {
        Deliver(job, copy_failure);
        ++delivered_;
      },
      CallerRole::kWorksToo, [this](Job& job) { Withdraw(*job); });
}

std::optional<std::unique_ptr<RowJob>> RowWalk::NextJob() {
  if (stop_taking_) return std::nullopt;
  auto job = std::make_unique<RowJob>();
  std::optional<NamedRow> named;
  if (!replay_.empty()) {
    job->index = replay_.front().index;
    named = std::move(replay_.front().named);
    replay_.erase(replay_.begin());
  } else {
    while (!rows_ended_ && HasRow(next_row_) && !IsSelected(next_row_)) ++next_row_;
    if (rows_ended_ || !HasRow(next_row_)) {
      rows_ended_ = true;
      return std::nullopt;
    }
    job->index = next_row_++;
  }
  Prepare(*job, std::move(named));
  ++taken_;
  if (job->step == RowJob::Step::kFail) stop_taking_ = true;
  return job;
}

void RowWalk::Prepare(RowJob& job, std::optional<NamedRow> named) {
  try {
    if (!named) {
      std::variant<NamedRow, RowOutcome> naming = Name(job.index);
      if (auto* outcome = std::get_if<RowOutcome>(&naming)) {
        job.told = std::move(*outcome);
        return;
      }
      named = std::move(std::get<NamedRow>(naming));
    }
    job.named = std::move(named);
    Begin(job);
  } catch (...) {
    job.step = RowJob::Step::kFail;
    job.failure = std::current_exception();
  }
}

void RowWalk::Begin(RowJob& job) {
  const NamedRow& named = *job.named;
  // Alone, with every row before it told, the row is made as on one thread;
  // else its file is made only where its name is free, so that taking it
  // back destroys nothing.
  const bool alone = taken_.load() == delivered_.load();
  // One thread copies through the walk's own record of the pack.
  FileRecord& pack = threads_ > 1 ? job.pack : pack_file_;
  job.extraction = std::make_unique<ImageExtraction>(pack, folder_, CopyFor(named, job.mismatches));
  if (Status opened = job.extraction->Open(request_.pack_path); !opened) {
    job.extraction.reset();
    job.told = PackRefused(named.index, opened.failure());
    return;
  }
  Result<Creation> created =
      job.extraction->Create(named.name, alone ? ExistingRule() : os::ExistingName::kKeep);
  if (!created || *created == Creation::kNameTaken) {
    std::string path = job.extraction->OutputPath();
    job.extraction.reset();
    if (created && !alone && ExistingRule() == os::ExistingName::kReplace) {
      job.step = RowJob::Step::kWhole;  // made in turn, replacing what is there
      return;
    }
    job.told = NotMade(named.index, std::move(path), std::move(created));
    return;
  }
  job.step = RowJob::Step::kInTurn;
  job.extraction->Measure(named.image_offset);
  if (threads_ > 1 && job.extraction->ExtentKnown()) job.step = RowJob::Step::kCopy;
}

void RowWalk::Deliver(std::unique_ptr<RowJob>& job, std::exception_ptr& copy_failure) {
  // A copy made on this thread, in turn, is made again alone when it fails
  // while files of later rows exist (they may have taken the room it
  // needed); one made beside another copy, always.
  const bool later_rows = taken_.load() > delivered_.load() + 1;
  switch (job->step) {
    case RowJob::Step::kTell:
      return Tell(std::move(*job->told));
    case RowJob::Step::kFail:
      if (job->extraction) NoteEnd(job->index, *job->extraction);
      std::rethrow_exception(job->failure);
    case RowJob::Step::kWhole:
      try {
        return ExtractNamed(*job->named);
      } catch (const Exception&) {
        if (!later_rows) throw;
      } catch (const std::bad_alloc&) {
        if (!later_rows) throw;
      }
      throw RedoAlone{std::move(job)};
    case RowJob::Step::kInTurn:
      try {
        BusyCursor busy;
        job->extraction->Copy();
      } catch (...) {
        if (later_rows) throw RedoAlone{std::move(job)};
        NoteEnd(job->index, *job->extraction);
        throw;
      }
      break;
    case RowJob::Step::kCopy:
      if (copy_failure) throw RedoAlone{std::move(job)};
      break;
  }
  std::optional<Result<ExtractOutcome>> outcome;
  try {
    outcome.emplace(job->extraction->Finish());
  } catch (...) {
    NoteEnd(job->index, *job->extraction);
    throw;
  }
  Report(*job->named, std::move(*outcome), std::move(job->mismatches));
}

void RowWalk::Withdraw(RowJob& job) {
  if (job.extraction) job.extraction->Discard();
  withdrawn_.push_back({.index = job.index, .named = std::move(job.named)});
}

void RowWalk::Redo(RowJob& job) {
  // What the first try noted goes: the row is told as made alone.
  report_.ended_at.reset();
  if (job.step == RowJob::Step::kWhole) return ExtractNamed(*job.named);
  std::optional<Result<ExtractOutcome>> outcome;
  try {
    BusyCursor busy;
    job.extraction->CopyAgain();
    outcome.emplace(job.extraction->Finish());
  } catch (...) {
    NoteEnd(job.index, *job.extraction);
    throw;
  }
  Report(*job.named, std::move(*outcome), std::move(job.mismatches));
}

}  // namespace kestrix::row_walk

#include "extract/extract_rows.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <variant>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/platform.h"
#include "common/result.h"
#include "common/text.h"
#include "common/work_pool.h"
#include "extract/image_extraction.h"
#include "extract/image_extractor.h"
#include "extract/row_walk.h"
#include "pack/scan_alongside.h"

namespace kestrix {
namespace row_walk {
namespace {

// Rows past the end of selected count as not selected; a negative index converts to a huge value
// and fails the same test.
bool IsRowSelected(const std::vector<bool>& selected, int index) {
  const auto place = static_cast<std::size_t>(index);
  return place < selected.size() && selected[place];
}

}  // namespace

RowWalk::RowWalk(const ExtractRequest& request, FileRecord& pack_file, ExtractListener* listener)
    : request_(request),
      pack_file_(pack_file),
      listener_(listener),
      names_(request.names),
      checking_(request.clean && request.dats != nullptr) {
  if ((request.names == NameRule::kDat || checking_) && request.dats != nullptr) {
    identifier_.emplace(request.pack_path, *request.dats,
                        pack_file.HoldsItsBytes() ? &pack_file : nullptr);
  }
  report_.checked = checking_;
}

Result<ExtractReport> RowWalk::Run() {
  folder_failure_ = folder_.Open(request_.folder, request_.make_folder);
  if (folder_failure_ && request_.policy == RowPolicy::kPassOver) return *folder_failure_;
  // Copies run two at a time only where the scan's signatures give their
  // extents, so that a copy touches nothing but its two files.
  // A second thread's record of the pack cannot read the bytes of a
  // member that the walk's record holds.
  if (request_.copy_alongside && request_.signatures != nullptr && !folder_failure_ &&
      !pack_file_.HoldsItsBytes() && SecondThreadWorthwhile()) {
    threads_ = 2;
  }
  report_.completion = Capture([&] {
    for (;;) {
      try {
        RunJobs();
        return;
      } catch (RedoAlone& redo) {
        Redo(*redo.job);
      }
    }
  });
  // A folder made for a run that failed before writing a file is not left
  // behind.
  const bool failed = !report_.completion.ok() || report_.refused > 0 || report_.no_image > 0;
  if (failed && report_.written == 0) folder_.RemoveIfMadeAndEmpty();
  return std::move(report_);
}

bool RowWalk::HasRow(int index) const {
  // With a feed the answer comes from WaitForRow, not from the list's present count.
  if (request_.feed != nullptr) return request_.feed->WaitForRow(index);
  return index < request_.list.Count();
}

bool RowWalk::IsSelected(int index) const {
  return request_.all || IsRowSelected(request_.selected, index);
}

std::unique_lock<std::mutex> RowWalk::HoldList() const {
  // A default unique_lock owns no mutex, so without a feed the callers lock nothing.
  if (request_.feed == nullptr) return {};
  return std::unique_lock(request_.feed->Guard());
}

GameRow RowWalk::RowAt(int index) const {
  // The returned GameRow is made before hold is released, so the caller works on its own object
  // without the lock.
  const std::unique_lock hold = HoldList();
  return request_.list[index];
}

std::variant<NamedRow, RowOutcome> RowWalk::Name(int index) {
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
  std::optional<HeaderBytes> dat_header;
  if (identifier_) {
    if (std::optional<Failure> failure = identifier_->Open()) {
      return PackRefused(index, std::move(*failure));
    }
    std::optional<std::int64_t> next_image;
    {
      const std::unique_lock hold = HoldList();
      next_image = NextListedImage(request_.list, index);
    }
    row_walk::RowIdentifier::Identified identified = identifier_->Identify(row.offset, next_image);
    identifier_->Done();
    match = std::move(identified.match);
    dat_header = identified.dat_header;
  }
  std::string name = names_.For(row, index + 1, match ? &match->rom : nullptr);
  if (name.empty() && request_.policy == RowPolicy::kPassOver) {
    return RowOutcome{.index = index, .result = RowResult::kNoName};
  }
  if (folder_failure_) {
    std::string path = OutputFileName(folder_.PathOf(name));
    Failure failure = *folder_failure_;
    failure.path = path;
    return NotMade(index, std::move(path), std::move(failure));
  }
  return NamedRow{.index = index,
                  .image_offset = image_offset,
                  .name = std::move(name),
                  .match = std::move(match),
                  .dat_header = dat_header};
}

os::ExistingName RowWalk::ExistingRule() const {
  return request_.no_clobber ? os::ExistingName::kKeep : os::ExistingName::kReplace;
}

ImageCopy RowWalk::CopyFor(const NamedRow& named, std::vector<WrittenMismatch>& mismatches) const {
  ImageCopy copy{.existing = ExistingRule(),
                 .clean = request_.clean,
                 .signatures = request_.signatures,
                 .inputs = request_.inputs};
  const bool headerless = request_.header == HeaderChoice::kNone;
  if (request_.header == HeaderChoice::kDat) copy.header = named.dat_header;
  copy.headerless = headerless;
  // A headerless file is checked against an entry of the headerless ROM
  // only: a headered entry's checksums cover a header it lacks.
  if (checking_ && named.match && !(headerless && named.match->headered)) {
    // match is captured by value, but mismatches by reference: the vector must live as long as the
    // callback can run. ExtractNamed declares it before the extraction, which is therefore
    // destroyed first.
    copy.read_back = [this, &mismatches, match = *named.match, headerless](FileRecord& output) {
      mismatches = CheckWrittenFile(output, request_.dats->EntryOf(match), match.headered,
                                    headerless ? 0 : kHeaderLength);
    };
  }
  return copy;
}

void RowWalk::ExtractNamed(const NamedRow& named) {
  std::vector<WrittenMismatch> mismatches;
  ImageExtraction extraction(pack_file_, folder_, CopyFor(named, mismatches));
  if (Status opened = extraction.Open(request_.pack_path); !opened) {
    return Tell(PackRefused(named.index, opened.failure()));
  }
  Result<Creation> created = extraction.Create(named.name, ExistingRule());
  if (!created || *created == Creation::kNameTaken) {
    return Tell(NotMade(named.index, extraction.OutputPath(), std::move(created)));
  }
  std::optional<Result<ExtractOutcome>> outcome;
  try {
    extraction.Measure(named.image_offset);
    {
      BusyCursor busy;
      extraction.Copy();
    }
    outcome.emplace(extraction.Finish());
  } catch (...) {
    NoteEnd(named.index, extraction);
    throw;
  }
  Report(named, std::move(*outcome), std::move(mismatches));
}

RowOutcome RowWalk::PackRefused(int index, Failure failure) const {
  return {.index = index,
          .result = RowResult::kRefused,
          .path = request_.pack_path,
          .pack = std::move(failure)};
}

RowOutcome RowWalk::NotMade(int index, std::string path, Result<Creation> created) {
  if (created) return {.index = index, .result = RowResult::kLeftAlone, .path = std::move(path)};
  return {.index = index,
          .result = RowResult::kRefused,
          .path = std::move(path),
          .output = std::move(created.failure())};
}

void RowWalk::NoteEnd(int index, const ImageExtraction& extraction) {
  // The first row to end this way is kept; later calls change nothing.
  if (!report_.ended_at) report_.ended_at = {.index = index, .output = extraction.Left()};
}

void RowWalk::Report(const NamedRow& named, Result<ExtractOutcome> outcome,
                     std::vector<WrittenMismatch> mismatches) {
  if (!outcome) return Tell(NotMade(named.index, outcome.failure().path, outcome.failure()));
  if (outcome->result == ExtractResult::kNameTaken) {
    return Tell(NotMade(named.index, std::move(outcome->output_path), Creation::kNameTaken));
  }
  Written(named.index, std::move(*outcome), named.match, std::move(mismatches));
}

void RowWalk::Written(int index, ExtractOutcome outcome, std::optional<DatMatch> match,
                      std::vector<WrittenMismatch> mismatches) {
  ++report_.written;
  RowOutcome row{.index = index,
                 .path = std::move(outcome.output_path),
                 .length = outcome.length,
                 .wanted = outcome.wanted,
                 .cut = request_.clean ? outcome.cut : CopyCut::kNone};
  // row.cut was set to kNone above unless clean was requested, so only clean extractions can raise
  // this count.
  if (row.cut != CopyCut::kNone) ++report_.cut_short;
  if (checking_) {
    // While checking, a written file raises exactly one of in_no_dat, verified and mismatched.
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

void RowWalk::Tell(RowOutcome outcome) {
  // Whatever is neither a missing image nor a file left alone counts as refused, a row without a
  // name included. Run looks at no_image and refused, but not at left_alone, when it decides
  // whether the run failed.
  if (outcome.result == RowResult::kNoImage) {
    ++report_.no_image;
  } else if (outcome.result == RowResult::kLeftAlone) {
    ++report_.left_alone;
  } else {
    ++report_.refused;
  }
  // The first outcome told here is kept whatever its kind, so it may also be a file left alone or
  // a row without an image.
  if (!report_.first_refusal) report_.first_refusal = outcome;
  if (listener_ != nullptr) listener_->RowDone(outcome);
}

}  // namespace row_walk

std::optional<HeaderChoice> ParseHeaderChoice(std::string_view word) {
  if (word == "dat") return HeaderChoice::kDat;
  if (word == "own") return HeaderChoice::kOwn;
  if (word == "none") return HeaderChoice::kNone;
  return std::nullopt;
}

Result<ExtractReport> ExtractRows(const ExtractRequest& request, FileRecord& pack_file,
                                  ExtractListener* listener) {
  // Making the walk takes memory too.
  return Capture([&] { return row_walk::RowWalk(request, pack_file, listener).Run(); });
}

void AddReport(ExtractReport& total, ExtractReport part) {
  total.written += part.written;
  total.checked = total.checked || part.checked;
  total.verified += part.verified;
  total.mismatched += part.mismatched;
  total.in_no_dat += part.in_no_dat;
  total.cut_short += part.cut_short;
  total.refused += part.refused;
  total.no_image += part.no_image;
  total.left_alone += part.left_alone;
  if (!total.first_refusal) total.first_refusal = std::move(part.first_refusal);
  if (total.completion.ok()) {
    total.completion = std::move(part.completion);
    total.ended_at = std::move(part.ended_at);
  }
}

}  // namespace kestrix

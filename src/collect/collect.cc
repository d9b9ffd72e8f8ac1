#include "collect/collect.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "collect/collect_walk.h"
#include "common/operating_system.h"
#include "common/output_folder.h"
#include "common/text.h"
#include "inputs/input_files.h"

namespace kestrix {

std::string_view CollectOutcomeWord(CollectOutcome outcome) {
  switch (outcome) {
    case CollectOutcome::kNew:
      return "new";
    case CollectOutcome::kAlreadyThere:
      return "already there";
    case CollectOutcome::kDuplicate:
      return "duplicate";
    case CollectOutcome::kNotInDats:
      return "not in the DATs";
    case CollectOutcome::kDiffers:
      return "differs";
    case CollectOutcome::kCannotCreate:
      return "cannot create";
    case CollectOutcome::kNameTaken:
      return "name taken";
    case CollectOutcome::kFailed:
      break;
  }
  return "failed";
}

namespace {

// A folder collect writes into: it must not be one of the inputs, and is
// made when missing.
std::optional<Failure> OpenOutputFolder(OutputFolder& folder, const std::string& path,
                                        const CollectRequest& request, InputFiles& inputs) {
  if (std::optional<Failure> refusal = inputs.RefuseOutput(path)) return refusal;
  std::optional<Failure> failure = folder.Open(path, true);
  if (failure) {
    // A path that opens as no folder may be a file of an input folder,
    // which is refused as the input it is; those files are looked up only
    // now, as a rerun that opens its folder needs none of them.
    for (const std::string& input : request.inputs) inputs.AddFilesIn(input);
    if (std::optional<Failure> refusal = inputs.RefuseOutput(path)) return refusal;
  }
  return failure;
}

// A fixdat among the files collect writes could take the name of one of
// them or lose its own to one; which names those are is known only once the
// inputs are read, so a fixdat in either folder is refused before any work.
std::optional<Failure> RefuseFixdatInFolders(const CollectRequest& request,
                                             const OutputFolder& folder,
                                             const OutputFolder& unknown) {
  for (const std::string& path : FixdatPaths(request.fixdat, request.dats)) {
    const std::string parent = ExtractFilePath(path);
    const std::optional<os::FileIdentity> identity =
        os::IdentityOfPath(parent.empty() ? "." : parent);
    if (!identity) continue;
    if (*identity == folder.Identity() || (unknown.IsOpen() && *identity == unknown.Identity())) {
      return MakeFailure(FailureKind::kInOutputFolder, path);
    }
  }
  return std::nullopt;
}

Result<CollectReport> CollectAll(const CollectRequest& request, CollectObserver& observer) {
  InputFiles inputs;
  inputs.AddAll(request.dat_paths);
  // The files directly inside an input folder are looked up before any
  // work for a fixdat, else only once a file is about to be named
  // (CollectWalk): a rerun that finds everything there names none.
  for (const std::string& path : request.inputs) inputs.AddItself(path);
  if (!request.fixdat.empty()) {
    for (const std::string& path : request.inputs) inputs.AddFilesIn(path);
    if (std::optional<Failure> refusal = inputs.RefuseOutput(request.fixdat)) return *refusal;
  }
  OutputFolder folder;
  if (std::optional<Failure> failure = OpenOutputFolder(folder, request.folder, request, inputs)) {
    return *failure;
  }
  OutputFolder unknown;
  if (!request.unknown_folder.empty()) {
    if (std::optional<Failure> failure =
            OpenOutputFolder(unknown, request.unknown_folder, request, inputs)) {
      return *failure;
    }
  }
  if (!request.fixdat.empty()) {
    if (std::optional<Failure> refusal = RefuseFixdatInFolders(request, folder, unknown)) {
      // The folders made for this run go again: nothing is left of it.
      unknown.RemoveIfMadeAndEmpty();
      folder.RemoveIfMadeAndEmpty();
      return *refusal;
    }
  }

  CollectReport report(request.dats);
  report.counts.resize(request.dats.Dats().size());
  CollectWalk walk(request, observer, report, inputs, folder,
                   unknown.IsOpen() ? &unknown : nullptr);
  walk.Run();
  report.summaries = report.audit.Summaries();
  if (!request.fixdat.empty()) {
    if (report.audit.AllInputsRead()) {
      report.fixdats = WriteFixdats(request.fixdat, report.audit, inputs);
    } else {
      report.fixdat_skipped = true;
    }
  }
  return report;
}

// " (N new, M already there)" and the like: a count and its noun, in the
// singular for one.
std::string Counted(std::size_t count, const char* one, const char* many) {
  return GroupedNumber(static_cast<std::int64_t>(count)) + " " + (count == 1 ? one : many);
}

}  // namespace

Result<CollectReport> Collect(const CollectRequest& request, CollectObserver& observer) {
  return Capture([&] { return CollectAll(request, observer); });
}

std::string CollectSummaryLine(const CollectReport& report, std::size_t dat_index) {
  const AuditSummary& summary = report.summaries[dat_index];
  const CollectCounts& counts = report.counts[dat_index];
  std::string line = report.audit.Dats().Dats()[dat_index].Name();
  line += ": have " + GroupedNumber(static_cast<std::int64_t>(summary.have)) + " of " +
          Counted(summary.games - summary.unavailable, "game", "games");
  line += " (" + GroupedNumber(static_cast<std::int64_t>(counts.added)) + " new, " +
          GroupedNumber(static_cast<std::int64_t>(counts.already_there)) + " already there); ";
  line += Counted(counts.duplicates, "duplicate", "duplicates") + "; ";
  line += Counted(report.not_in_dats, "image is in no DAT", "images are in no DAT") + ".";
  return line;
}

}  // namespace kestrix

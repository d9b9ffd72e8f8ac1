#include "collection/audit_run.h"

#include <utility>

#include "collection/fixdat.h"
#include "common/operating_system.h"
#include "common/whole_file.h"
#include "dat/dat_library.h"
#include "inputs/input_files.h"

namespace kestrix {
namespace {

// The fixdat names the program that writes fixdats: the command line's, so
// that a fixdat is the same bytes whichever front end wrote it.
constexpr const char* kFixdatAuthor = "kestrix-cli";

}  // namespace

AuditReport AuditCollection(const DatLibrary& dats, const std::vector<std::string>& paths,
                            AuditInputs inputs, AuditWatcher& watcher) {
  AuditReport report(dats);
  report.inputs.reserve(paths.size());
  for (const std::string& path : paths) {
    AuditSourceOutcome outcome;
    if (inputs == AuditInputs::kImageFiles) {
      outcome = AuditImageFile(path, report.audit);
    } else {
      ScanHost& host = watcher.PackScan(path);
      outcome = AuditPack(path, report.audit, host,
                          [&](int done, int count) { watcher.RowsAudited(done, count); });
    }
    watcher.InputRead(path, outcome);
    report.inputs.push_back(std::move(outcome));
  }
  report.summaries = report.audit.Summaries();
  return report;
}

std::string AuditSummaryLine(const AuditSummary& summary, std::string_view dat_name) {
  std::string line = "Have " + std::to_string(summary.have) + " of " +
                     std::to_string(summary.games - summary.unavailable) + " games of ";
  line += dat_name;
  if (summary.unavailable > 0) line += "; " + std::to_string(summary.unavailable) + " unavailable";
  return line + ".";
}

std::string FixdatText(const CollectionAudit& audit) {
  return WriteFixdat(audit, os::TodaysDate(), kFixdatAuthor);
}

std::optional<Failure> RefuseFixdatPath(const std::string& path,
                                        const std::vector<std::string>& dat_paths,
                                        const std::vector<std::string>& paths) {
  InputFiles inputs;
  inputs.AddAll(dat_paths);
  inputs.AddAll(paths);
  return inputs.RefuseOutput(path);
}

FixdatWrite WriteFixdatFile(const std::string& path, const std::string& text) {
  WholeFileWrite written = WriteWholeFile(path, text);
  if (!written.failure) return {};
  return {written.cannot_create ? FixdatWriteStatus::kCannotCreate : FixdatWriteStatus::kFailed,
          std::move(written.failure)};
}

}  // namespace kestrix

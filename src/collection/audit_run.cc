#include "collection/audit_run.h"

#include <cstdint>

#include "collection/fixdat.h"
#include "common/errors.h"
#include "common/file_record.h"
#include "common/operating_system.h"
#include "dat/dat_library.h"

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

FixdatWrite WriteFixdatFile(const std::string& path, const std::string& text) {
  FileRecord file;
  file.Bind(path);
  if (std::optional<Failure> failure = file.CreateForWriting()) {
    return {FixdatWriteStatus::kCannotCreate, std::move(failure)};
  }
  try {
    ScopedClose closer(file);
    const auto size = static_cast<std::int64_t>(text.size());
    if (file.Write(text.data(), size) != size) throw EInOutError(FailureKind::kDiskFull, path);
    closer.Close();
  } catch (const Exception& failure) {
    return {FixdatWriteStatus::kFailed, failure.failure()};
  }
  return {};
}

}  // namespace kestrix

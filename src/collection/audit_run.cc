#include "collection/audit_run.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "collection/audit_batch.h"
#include "collection/fixdat.h"
#include "common/file_record.h"
#include "common/operating_system.h"
#include "common/output_folder.h"
#include "common/text.h"
#include "common/whole_file.h"
#include "dat/dat_library.h"
#include "extract/output_names.h"
#include "ident/image_description.h"
#include "inputs/input_files.h"
#include "inputs/input_kind.h"
#include "inputs/input_walk.h"

namespace kestrix {
namespace {

// The fixdat names the program that writes fixdats: the command line's, so
// that a fixdat is the same bytes whichever front end wrote it.
constexpr const char* kFixdatAuthor = "kestrix-cli";

FixdatWrite Written(WholeFileWrite written) {
  if (!written.failure) return FixdatWritten{};
  if (written.cannot_create) return std::move(*written.failure);
  return FixdatWritten{.completion = std::move(*written.failure)};
}

// Loose files and archives read at once: enough to keep the threads busy,
// few enough that the paths held stay small.
constexpr std::size_t kBatch = 256;

}  // namespace

AuditReport AuditCollection(const DatLibrary& dats, const std::vector<std::string>& paths,
                            AuditInputs inputs, AuditWatcher& watcher) {
  AuditReport report(dats);
  const auto told = [&](const std::string& path, AuditSourceResult source) {
    if (source.ok() && source->passed_over) {
      ++report.passed_over;
      return;
    }
    watcher.InputRead(path, source);
    report.inputs.push_back(std::move(source));
  };
  const bool named_are_loose = inputs == AuditInputs::kImageFiles;
  const auto audit_input = [&](const InputFile& input) -> AuditSourceResult {
    if (input.failure) {
      report.audit.InputNotRead();
      return *input.failure;
    }
    const InputRead read = HowToRead(input, named_are_loose);
    if (read == InputRead::kUnknownFile) return AuditOtherFile(*input.file, report.audit);
    if (read == InputRead::kLooseFile) return AuditImageFile(*input.file, report.audit);
    ScanHost& host = watcher.PackScan(input.path);
    return AuditPack(*input.file, report.audit, host,
                     [&](int done, int count) { watcher.RowsAudited(done, count); });
  };
  // An archive that holds a pack is read again here from the pack on, the
  // files before it passed by; so is a file found unread that is a pack.
  const auto read_rest = [&](const BatchInput& archive, std::size_t read_already) {
    std::size_t visits = 0;
    const Status walked = WalkInputs({archive.path}, {}, [&](const InputFile& found) -> Status {
      if (visits++ < read_already) return Status();
      InputFile input = found;
      if (input.archive.empty()) input.named = archive.named;
      told(input.path, audit_input(input));
      return Status();
    });
    if (!walked.ok()) report.audit.InputNotRead();
  };
  const auto tell_read = [&](const BatchInput& input, BatchRead& read) {
    for (BatchRead::Described& described : read.described) {
      if (described.failure) {
        report.audit.InputNotRead();
        told(described.path, std::move(*described.failure));
      } else {
        told(described.path,
             AuditDescribedFile(*described.file, described.path, described.how, report.audit));
      }
    }
    if (read.rest_unread) read_rest(input, read.described.size());
  };
  // Loose files on disk and archives are read a batch at a time on a few
  // threads, and told in the order found.
  std::vector<BatchInput> batch;
  const auto read_batch = [&] {
    ReadBatch(batch, report.audit.Dats(), named_are_loose, tell_read);
    batch.clear();
  };
  const Status walked = WalkInputs(
      paths, {.archives_unopened = true, .found_files_unread = true},
      [&](const InputFile& input) -> Status {
        if (!input.failure && input.unread) {
          batch.push_back({.path = input.path, .unread = true});
        } else if (!input.failure && input.kind == InputKind::kArchive) {
          batch.push_back({.path = input.path, .archive = true, .named = input.named});
        } else if (!input.failure && !input.file->HoldsItsBytes() &&
                   HowToRead(input, named_are_loose) != InputRead::kPack) {
          batch.push_back({.path = input.path,
                           .how = HowToRead(input, named_are_loose) == InputRead::kUnknownFile
                                      ? LooseFile::kHeaderless
                                      : LooseFile::kByName});
        } else {
          read_batch();
          told(input.path, audit_input(input));
          return Status();
        }
        if (batch.size() == kBatch) read_batch();
        return Status();
      });
  read_batch();
  // The visits never end the walk; were one to, the rest went unread.
  if (!walked.ok()) report.audit.InputNotRead();
  report.summaries = report.audit.Summaries();
  return report;
}

Result<AuditReport> AuditPaths(const AuditRequest& request, AuditWatcher& watcher) {
  if (!request.fixdat.empty()) {
    if (std::optional<Failure> refusal =
            RefuseFixdatPath(request.fixdat, request.dat_paths, request.paths)) {
      return std::move(*refusal);
    }
  }
  AuditReport report = AuditCollection(request.dats, request.paths, request.inputs, watcher);
  if (request.fixdat.empty()) return report;
  if (!report.audit.AllInputsRead()) {
    report.fixdat_skipped = true;
    return report;
  }
  InputFiles inputs;
  inputs.AddAll(request.dat_paths);
  inputs.AddAll(request.paths);
  report.fixdats = WriteFixdats(request.fixdat, report.audit, inputs);
  return report;
}

const Failure* FixdatFailure(const FixdatWrite& write) {
  if (!write.ok()) return &write.failure();
  if (!write->completion.ok()) return &write->completion.failure();
  return nullptr;
}

// With 12 games, 2 of them unavailable and 7 had, the line reads "Have 7 of 10 games of NAME; 2
// unavailable."
std::string AuditSummaryLine(const AuditSummary& summary, std::string_view dat_name) {
  std::string line = "Have " + std::to_string(summary.have) + " of " +
                     std::to_string(summary.games - summary.unavailable) + " games of ";
  line += dat_name;
  if (summary.unavailable > 0) line += "; " + std::to_string(summary.unavailable) + " unavailable";
  return line + ".";
}

Result<std::string> FixdatText(const CollectionAudit& audit) {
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
  return Written(WriteWholeFile(path, text));
}

std::vector<std::string> FixdatPaths(const std::string& path, const DatLibrary& dats) {
  if (dats.Dats().size() <= 1) return {path};
  const std::string folder = path.empty() || os::IsPathDelimiter(path.back()) ? path : path + '/';
  std::vector<std::string> paths;
  for (const DatFile& dat : dats.Dats()) {
    paths.push_back(folder + SafeUtf8FileName(dat.Name() + " (fixdat)") + ".dat");
  }
  return paths;
}

Result<std::string> FixdatText(const CollectionAudit& audit, std::size_t dat_index) {
  return WriteFixdat(audit, os::TodaysDate(), kFixdatAuthor, dat_index);
}

std::vector<FixdatWrite> WriteFixdats(const std::string& path, const CollectionAudit& audit,
                                      const InputFiles& inputs) {
  const std::vector<std::string> paths = FixdatPaths(path, audit.Dats());
  std::vector<FixdatWrite> writes;
  if (paths.size() == 1) {
    if (std::optional<Failure> refusal = inputs.RefuseOutput(path)) {
      writes.push_back(std::move(*refusal));
    } else {
      const Result<std::string> text = FixdatText(audit);
      writes.push_back(text.ok() ? WriteFixdatFile(path, *text) : FixdatWrite(text.failure()));
    }
    return writes;
  }
  OutputFolder folder;
  const std::optional<Failure> opened = folder.Open(path, true);
  for (std::size_t d = 0; d < paths.size(); ++d) {
    const std::string name = ExtractFileName(paths[d]);
    if (opened) {
      Failure failure = *opened;
      failure.path = paths[d];
      writes.push_back(std::move(failure));
    } else if (std::optional<Failure> refusal = inputs.RefuseOutputIn(folder, name)) {
      writes.push_back(std::move(*refusal));
    } else {
      const Result<std::string> text = FixdatText(audit, d);
      writes.push_back(text.ok() ? Written(WriteWholeFileIn(folder, name, *text))
                                 : FixdatWrite(text.failure()));
    }
  }
  return writes;
}

}  // namespace kestrix

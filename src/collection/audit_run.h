// One audit of a collection against loaded DATs, made the same way by every
// front end: the inputs read in order into one CollectionAudit, each DAT's
// summary, and the fixdat of what is still lacking.
#ifndef KESTRIX_COLLECTION_AUDIT_RUN_H_
#define KESTRIX_COLLECTION_AUDIT_RUN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collection/audit_sources.h"
#include "collection/collection_audit.h"
#include "common/failure.h"
#include "common/result.h"

namespace kestrix {

class DatLibrary;
class InputFiles;
class ScanHost;

// What the inputs of an audit are.
enum class AuditInputs { kPacks, kImageFiles };

// What an audit tells while it reads its inputs.
class AuditWatcher {
 public:
  virtual ~AuditWatcher() = default;
  // The scan of the pack at path begins; the host returned sees it and must
  // live until InputRead for that path.
  virtual ScanHost& PackScan(const std::string& path) = 0;
  // done of count rows of the pack being read have been looked at.
  virtual void RowsAudited(int /*done*/, int /*count*/) {}
  // The input at path has been read, or source says why not (AuditFailure).
  virtual void InputRead(const std::string& /*path*/, const AuditSourceResult& /*source*/) {}
};

// A fixdat file being written. The failure of its Result is one met before
// anything was written: its text could not be made (WriteLogiqxDat), the
// file could not be created, or its path is refused (kIsAnInput).
struct FixdatWritten {
  // ok when the file took its name; else the failure that came after it
  // was begun. What was at its path is left as it was either way.
  Status completion = {};
};
using FixdatWrite = Result<FixdatWritten>;

// The failure of the write wherever it sits; null when it was written.
const Failure* FixdatFailure(const FixdatWrite& write);

struct AuditReport {
  explicit AuditReport(const DatLibrary& dats) : audit(dats) {}

  CollectionAudit audit;
  // One per file read (a pack, an image, a ROM), or that could not be read,
  // in the order walked (WalkInputs).
  std::vector<AuditSourceResult> inputs;
  // The files found that are neither packs, images nor ROMs a DAT names.
  int passed_over = 0;
  // One per DAT, in the order loaded.
  std::vector<AuditSummary> summaries;
  // The fixdats written (AuditPaths), one per path of FixdatPaths, when
  // asked for and every input was read.
  std::vector<FixdatWrite> fixdats = {};
  bool fixdat_skipped = false;  // asked for, but an input was left unread
};

// An audit as a command asks for it.
struct AuditRequest {
  // The DATs to audit against, held by the caller for the report's life,
  // and the paths they were loaded from, which no fixdat may replace.
  const DatLibrary& dats;
  std::vector<std::string> dat_paths = {};
  // The files, folders and archives to read.
  std::vector<std::string> paths = {};
  AuditInputs inputs = AuditInputs::kPacks;
  // Where the fixdats of the games still missing go (FixdatPaths); none
  // when empty.
  std::string fixdat = {};
};

// Reads every file that paths lead to (WalkInputs: files, folders,
// archives) into an audit of dats, which the caller holds for the report's
// life: a pack (AuditPack), an iNES file or a file named *.unh
// (AuditImageFile; with kImageFiles every named file), anything else
// found as a ROM a DAT may name (AuditOtherFile). Never raises but for
// running out of memory.
AuditReport AuditCollection(const DatLibrary& dats, const std::vector<std::string>& paths,
                            AuditInputs inputs, AuditWatcher& watcher);

// The audit of request: a fixdat whose path leads to one of the inputs or
// DATs (RefuseFixdatPath) is the failure, before any work; then the inputs
// read (AuditCollection) and, when every input was read, the fixdats
// written (WriteFixdats), each whole or not at all. Never raises but for
// running out of memory.
Result<AuditReport> AuditPaths(const AuditRequest& request, AuditWatcher& watcher);

// "Have 37 of 38 games of NAME; 1 unavailable." ("; N unavailable" only
// when there are such games): the games that were never dumped do not count
// among those to have.
std::string AuditSummaryLine(const AuditSummary& summary, std::string_view dat_name);

// The fixdat of audit (WriteFixdat) as Kestrix writes it: today's date as
// its version, "kestrix-cli" as its author; fails as WriteLogiqxDat does.
Result<std::string> FixdatText(const CollectionAudit& audit);

// Whether a fixdat may be written at path for an audit of the inputs at
// paths against the DATs of dat_paths: a kIsAnInput failure naming path
// when path leads to one of them, the files in a folder of DATs included
// (InputFiles); none when it may. Ask before any work, so that nothing is
// read in vain.
std::optional<Failure> RefuseFixdatPath(const std::string& path,
                                        const std::vector<std::string>& dat_paths,
                                        const std::vector<std::string>& paths);

// Writes text as the file at path, whole or not at all (WriteWholeFile): a
// failure leaves what was at path as it was. A fixdat is worth writing
// only when the audit read every input (CollectionAudit::AllInputsRead);
// else the missing games are not known.
FixdatWrite WriteFixdatFile(const std::string& path, const std::string& text);

// Where a fixdat asked for at path goes, one per DAT of dats: path itself
// for one DAT; for several, a file per DAT in the folder path, named after
// the DAT ("NAME (fixdat).dat", NAME made a safe file name).
std::vector<std::string> FixdatPaths(const std::string& path, const DatLibrary& dats);

// The fixdat of the DAT at dat_index alone, as FixdatText writes it.
Result<std::string> FixdatText(const CollectionAudit& audit, std::size_t dat_index);

// Writes the fixdats of audit to FixdatPaths(path), each whole or not at
// all; for several DATs the folder is made when missing (its parent must
// exist). A fixdat whose path leads to one of inputs is refused (kIsAnInput,
// kCannotCreate) and the others are written. One outcome per path.
std::vector<FixdatWrite> WriteFixdats(const std::string& path, const CollectionAudit& audit,
                                      const InputFiles& inputs);

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_AUDIT_RUN_H_

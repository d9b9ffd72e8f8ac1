// Feeds an audit from what the user has: the images of packs, and loose ROM
// files.
#ifndef KESTRIX_COLLECTION_AUDIT_SOURCES_H_
#define KESTRIX_COLLECTION_AUDIT_SOURCES_H_

#include <functional>
#include <string>

#include "common/failure.h"
#include "common/result.h"
#include "ident/image_description.h"

namespace kestrix {

class CollectionAudit;
class FileRecord;
class ScanHost;

// One input the audit looked at. The failure of its Result is one that came
// before anything was read: the file did not open, or a loose file is no
// iNES image (nor a *.unh ROM; kNotAnImage).
struct AuditedSource {
  // A file found that is neither a pack, an image nor a ROM a DAT names.
  bool passed_over = false;
  // ok when every image was looked at; else the failure that ended the
  // reading after what came before it.
  Status completion = {};
};

using AuditSourceResult = Result<AuditedSource>;

// The failure met reading the input, at its start or after a part of it;
// null when there was none.
const Failure* AuditFailure(const AuditSourceResult& source);

// Told how many of a pack's rows have been looked at, of how many.
using RowProgress = std::function<void(int done, int count)>;

// Lists the pack pack_file is bound to (a file on disk, or a member of an
// archive whose bytes the record holds; host sees the scan), describes the
// image of every row against the audit's DATs and marks what each matches
// as found at "PATH row N" (PATH the record's path, N counted from 1 in the
// list). The rows of a scan that
// failed are still looked at. A pack that did not open, or whose reading a
// failure ended, is an input the audit did not read
// (CollectionAudit::InputNotRead). Never raises but for running out of
// memory.
AuditSourceResult AuditPack(FileRecord& pack_file, CollectionAudit& audit, ScanHost& host,
                            const RowProgress& progress = {});

// Describes the loose file the record is bound to (DescribeBoundImageFile:
// an iNES file, or a headerless *.unh ROM) and marks what it matches as
// found at its path. A file that did not open or could not be read is an
// input the audit did not read; one that is no image was read.
AuditSourceResult AuditImageFile(FileRecord& file, CollectionAudit& audit);

// A file found that is neither a pack nor an iNES file: a headerless ROM
// when a DAT names it whole, had at its path; else passed over. Read only
// when some DAT may name a file of its size.
AuditSourceResult AuditOtherFile(FileRecord& file, CollectionAudit& audit);

// The same for a loose file at path already described against the audit's
// DATs, as how says it was read (DescribeLooseFiles).
AuditSourceResult AuditDescribedFile(const Result<FileDescription>& file, const std::string& path,
                                     LooseFile how, CollectionAudit& audit);

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_AUDIT_SOURCES_H_

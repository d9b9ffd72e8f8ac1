#include "collection/audit_sources.h"

#include "collection/collection_audit.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "ident/describe_rows.h"
#include "ident/image_description.h"
#include "pack/list_pack.h"

namespace kestrix {
namespace {

// Tells the audit of an input it could not read.
AuditSourceOutcome Noted(AuditSourceOutcome outcome, CollectionAudit& audit) {
  if (outcome.status == AuditSourceStatus::kCannotOpen ||
      outcome.status == AuditSourceStatus::kFailed) {
    audit.InputNotRead();
  }
  return outcome;
}

AuditSourceOutcome ReadPack(FileRecord& pack_file, CollectionAudit& audit, ScanHost& host,
                            const RowProgress& progress) {
  const std::string path = pack_file.Path();
  GameList list;
  const Result<PackListing> scan = ListBoundPack(pack_file, list, host);
  if (!scan.ok()) return {AuditSourceStatus::kCannotOpen, scan.failure()};
  const DescribeOptions options{.dats = &audit.Dats()};
  const int count = list.Count();
  const Result<DescribedRows> described = DescribeBoundRows(
      pack_file, list, options, [&](int index, const ImageDescription* description) {
        if (description != nullptr) {
          audit.Found(*description, path + " row " + std::to_string(index + 1));
        }
        if (progress) progress(index + 1, count);
      });
  if (!described.ok()) return {AuditSourceStatus::kCannotOpen, described.failure()};
  if (!described->completion.ok()) {
    return {AuditSourceStatus::kFailed, described->completion.failure()};
  }
  if (!scan->completion.ok()) return {AuditSourceStatus::kFailed, scan->completion.failure()};
  return {};
}

AuditSourceOutcome ReadDescription(const Result<FileDescription>& file, const std::string& path,
                                   LooseFile how, CollectionAudit& audit) {
  if (!file.ok() && file.failure().kind == FailureKind::kNotAnImage) {
    if (how == LooseFile::kHeaderless) return {AuditSourceStatus::kPassedOver, std::nullopt};
    return {AuditSourceStatus::kNotAnImage, file.failure()};
  }
  if (!file.ok()) return {AuditSourceStatus::kCannotOpen, file.failure()};
  if (!file->completion.ok()) return {AuditSourceStatus::kFailed, file->completion.failure()};
  audit.Found(file->description, path);
  return {};
}

AuditSourceOutcome ReadImageFile(FileRecord& record, CollectionAudit& audit,
                                 LooseFile how = LooseFile::kByName) {
  FileBytesRoom room;
  const Result<FileDescription> file =
      DescribeBoundImageFile(record, {.dats = &audit.Dats()}, room, how);
  return ReadDescription(file, record.Path(), how, audit);
}

}  // namespace

AuditSourceOutcome AuditPack(FileRecord& pack_file, CollectionAudit& audit, ScanHost& host,
                             const RowProgress& progress) {
  return Noted(ReadPack(pack_file, audit, host, progress), audit);
}

AuditSourceOutcome AuditImageFile(FileRecord& file, CollectionAudit& audit) {
  return Noted(ReadImageFile(file, audit), audit);
}

AuditSourceOutcome AuditOtherFile(FileRecord& file, CollectionAudit& audit) {
  return Noted(ReadImageFile(file, audit, LooseFile::kHeaderless), audit);
}

AuditSourceOutcome AuditDescribedFile(const Result<FileDescription>& file, const std::string& path,
                                      LooseFile how, CollectionAudit& audit) {
  return Noted(ReadDescription(file, path, how, audit), audit);
}

}  // namespace kestrix

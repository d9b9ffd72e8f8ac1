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

AuditSourceOutcome ReadPack(const std::string& path, CollectionAudit& audit, ScanHost& host,
                            const RowProgress& progress) {
  GameList list;
  FileRecord pack_file;
  const ListOutcome scan = ListPack(pack_file, path, list, host);
  if (scan.status == ListStatus::kCannotOpen) {
    return {AuditSourceStatus::kCannotOpen, scan.failure};
  }
  const DescribeOptions options{.dats = &audit.Dats()};
  const int count = list.Count();
  const DescribeOutcome described = DescribeRows(
      pack_file, path, list, options, [&](int index, const ImageDescription* description) {
        if (description != nullptr) {
          audit.Found(*description, path + " row " + std::to_string(index + 1));
        }
        if (progress) progress(index + 1, count);
      });
  if (described.status == DescribeStatus::kCannotOpen) {
    return {AuditSourceStatus::kCannotOpen, described.failure};
  }
  if (described.failure) return {AuditSourceStatus::kFailed, described.failure};
  if (scan.failure) return {AuditSourceStatus::kFailed, scan.failure};
  return {};
}

AuditSourceOutcome ReadImageFile(const std::string& path, CollectionAudit& audit) {
  const FileDescription file = DescribeImageFile(path, {.dats = &audit.Dats()});
  switch (file.status) {
    case FileDescriptionStatus::kDescribed:
      audit.Found(*file.description, path);
      return {};
    case FileDescriptionStatus::kCannotOpen:
      return {AuditSourceStatus::kCannotOpen, file.failure};
    case FileDescriptionStatus::kNotAnImage:
      return {AuditSourceStatus::kNotAnImage, file.failure};
    case FileDescriptionStatus::kFailed:
      break;
  }
  return {AuditSourceStatus::kFailed, file.failure};
}

}  // namespace

AuditSourceOutcome AuditPack(const std::string& path, CollectionAudit& audit, ScanHost& host,
                             const RowProgress& progress) {
  return Noted(ReadPack(path, audit, host, progress), audit);
}

AuditSourceOutcome AuditImageFile(const std::string& path, CollectionAudit& audit) {
  return Noted(ReadImageFile(path, audit), audit);
}

}  // namespace kestrix

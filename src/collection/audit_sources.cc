#include "collection/audit_sources.h"

#include "collection/collection_audit.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "ident/describe_rows.h"
#include "ident/image_description.h"
#include "pack/list_pack.h"

namespace kestrix {
namespace {

// Tells the audit of an input it could not read: one that did not open or
// whose reading a failure ended. A file that is no image was read.
AuditSourceResult Noted(AuditSourceResult source, CollectionAudit& audit) {
  const Failure* failure = AuditFailure(source);
  if (failure != nullptr && failure->kind != FailureKind::kNotAnImage) audit.InputNotRead();
  return source;
}

// An input that was read until failure ended it.
AuditedSource EndedBy(const Failure& failure) { return {.completion = failure}; }

AuditSourceResult ReadPack(FileRecord& pack_file, CollectionAudit& audit, ScanHost& host,
                           const RowProgress& progress) {
  const std::string path = pack_file.Path();
  GameList list;
  const ListOutcome scan = ListBoundPack(pack_file, list, host);
  if (scan.status == ListStatus::kCannotOpen) {
    return *scan.failure;
  }
  const DescribeOptions options{.dats = &audit.Dats()};
  const int count = list.Count();
  const DescribeOutcome described = DescribeBoundRows(
      pack_file, list, options, [&](int index, const ImageDescription* description) {
        if (description != nullptr) {
          audit.Found(*description, path + " row " + std::to_string(index + 1));
        }
        if (progress) progress(index + 1, count);
      });
  if (described.status == DescribeStatus::kCannotOpen) {
    return *described.failure;
  }
  if (described.failure) return EndedBy(*described.failure);
  if (scan.failure) return EndedBy(*scan.failure);
  return AuditedSource{};
}

AuditSourceResult ReadDescription(const FileDescription& file, const std::string& path,
                                  LooseFile how, CollectionAudit& audit) {
  switch (file.status) {
    case FileDescriptionStatus::kDescribed:
      audit.Found(*file.description, path);
      return AuditedSource{};
    case FileDescriptionStatus::kCannotOpen:
      return *file.failure;
    case FileDescriptionStatus::kNotAnImage:
      if (how == LooseFile::kHeaderless) return AuditedSource{.passed_over = true};
      return *file.failure;
    case FileDescriptionStatus::kFailed:
      break;
  }
  return EndedBy(*file.failure);
}

AuditSourceResult ReadImageFile(FileRecord& record, CollectionAudit& audit,
                                LooseFile how = LooseFile::kByName) {
  FileBytesRoom room;
  const FileDescription file = DescribeBoundImageFile(record, {.dats = &audit.Dats()}, room, how);
  return ReadDescription(file, record.Path(), how, audit);
}

}  // namespace

const Failure* AuditFailure(const AuditSourceResult& source) {
  if (!source.ok()) return &source.failure();
  if (!source->completion.ok()) return &source->completion.failure();
  return nullptr;
}

AuditSourceResult AuditPack(FileRecord& pack_file, CollectionAudit& audit, ScanHost& host,
                            const RowProgress& progress) {
  return Noted(ReadPack(pack_file, audit, host, progress), audit);
}

AuditSourceResult AuditImageFile(FileRecord& file, CollectionAudit& audit) {
  return Noted(ReadImageFile(file, audit), audit);
}

AuditSourceResult AuditOtherFile(FileRecord& file, CollectionAudit& audit) {
  return Noted(ReadImageFile(file, audit, LooseFile::kHeaderless), audit);
}

AuditSourceResult AuditDescribedFile(const FileDescription& file, const std::string& path,
                                     LooseFile how, CollectionAudit& audit) {
  return Noted(ReadDescription(file, path, how, audit), audit);
}

}  // namespace kestrix

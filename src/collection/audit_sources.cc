#include "collection/audit_sources.h"

#include "collection/collection_audit.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "ident/describe_pack.h"
#include "ident/image_description.h"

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
  const Result<DescribedPack> described =
      DescribeBoundPack(pack_file, list, host, {.dats = &audit.Dats()},
                        [&](int index, const GameRow&, const ImageDescription* description) {
                          if (description != nullptr) {
                            audit.Found(*description, path + " row " + std::to_string(index + 1));
                          }
                          if (progress) progress(index + 1, list.Count());
                        });
  if (!described.ok()) return described.failure();
  if (!described->rows.ok()) return described->rows.failure();
  if (!described->rows->completion.ok()) return EndedBy(described->rows->completion.failure());
  if (!described->listing.ok()) return EndedBy(described->listing.failure());
  return AuditedSource{};
}

AuditSourceResult ReadDescription(const Result<FileDescription>& file, const std::string& path,
                                  LooseFile how, CollectionAudit& audit) {
  if (!file.ok()) {
    const bool passed_over =
        how == LooseFile::kHeaderless && file.failure().kind == FailureKind::kNotAnImage;
    if (passed_over) return AuditedSource{.passed_over = true};
    return file.failure();
  }
  if (!file->completion.ok()) return EndedBy(file->completion.failure());
  audit.Found(file->description, path);
  return AuditedSource{};
}

AuditSourceResult ReadImageFile(FileRecord& record, CollectionAudit& audit,
                                LooseFile how = LooseFile::kByName) {
  FileBytesRoom room;
  const Result<FileDescription> file =
      DescribeBoundImageFile(record, {.dats = &audit.Dats(), .identify_only = true}, room, how);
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

AuditSourceResult AuditDescribedFile(const Result<FileDescription>& file, const std::string& path,
                                     LooseFile how, CollectionAudit& audit) {
  return Noted(ReadDescription(file, path, how, audit), audit);
}

}  // namespace kestrix

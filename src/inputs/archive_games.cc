#include "inputs/archive_games.h"

#include <memory>
#include <optional>
#include <utility>

#include "archive/archive_reader.h"
#include "common/file_record.h"
#include "inputs/input_kind.h"
#include "inputs/input_walk.h"

namespace kestrix {

bool StartsAsArchive(const std::string& path) {
  FileRecord file;
  file.Bind(path);
  if (file.OpenForReading()) return false;
  ScopedClose closer(file);
  return StartsAsArchive(static_cast<const FileRecord&>(file));
}

Result<ArchiveGames> SurveyArchive(const std::string& path) {
  ArchiveGames games;
  if (os::IsFolder(path) || !StartsAsArchive(path)) return games;
  games.is_archive = true;
  const Status walked = WalkInputs({path}, {}, [&](const InputFile& input) -> Status {
    if (input.failure) return *input.failure;
    // Magic bytes that start no archive after all: the walk hands on the
    // file itself.
    if (input.named) {
      games.is_archive = false;
      return Status();
    }
    if (input.kind == InputKind::kPack) {
      games.packs.push_back(input.path);
    } else if (input.kind == InputKind::kImage) {
      games.images.push_back(input.path);
    } else {
      ++games.passed_over;
    }
    return Status();
  });
  if (!walked.ok()) return walked.failure();
  if (!games.is_archive) return ArchiveGames{};
  return games;
}

Status HoldArchiveMember(const std::string& path, const std::string& member, FileRecord& record) {
  FileRecord archive;
  archive.Bind(path);
  if (std::optional<Failure> failure = archive.OpenForReading()) return std::move(*failure);
  ScopedClose closer(archive);
  Result<std::unique_ptr<ArchiveReader>> reader =
      ArchiveReader::Open(archive, ArchiveFormats::kAny);
  if (!reader.ok()) return reader.failure();
  if (*reader == nullptr) return MakeFailure(FailureKind::kFileNotFound, member);
  for (;;) {
    Result<std::optional<ArchiveMember>> next = (*reader)->Next();
    if (!next.ok()) return next.failure();
    if (!next->has_value()) return MakeFailure(FailureKind::kFileNotFound, member);
    if ((*next)->is_file && MemberPath(path, (*next)->name) == member) {
      if (Status opened = (*reader)->OpenMember(record, kLargestMember); !opened.ok()) {
        return opened;
      }
      record.Close();
      return Status();
    }
  }
}

Status VisitArchiveMembers(const std::string& path, const std::vector<std::string>& members,
                           const ArchiveMemberVisitor& visit) {
  std::size_t next = 0;
  const Status walked = WalkInputs({path}, {}, [&](const InputFile& input) -> Status {
    // The archive itself could not be read on.
    if (input.failure && input.path == path) return *input.failure;
    if (next == members.size() || input.path != members[next]) return Status();
    if (input.failure) return *input.failure;
    return visit(next++, *input.file);
  });
  if (!walked.ok()) return walked;
  if (next < members.size()) return MakeFailure(FailureKind::kFileNotFound, members[next]);
  return Status();
}

}  // namespace kestrix

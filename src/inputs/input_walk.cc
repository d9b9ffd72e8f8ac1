#include "inputs/input_walk.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "archive/archive_reader.h"
#include "common/file_record.h"
#include "common/text.h"

namespace kestrix {
namespace {

class InputWalk {
 public:
  InputWalk(const InputWalkOptions& options, const InputVisitor& visit)
      : options_(options), visit_(visit) {}

  Status Named(const std::string& path) {
    if (os::IsFolder(path)) return Folder(path);
    return File(path, true);
  }

 private:
  // Returns the visitor's answer, not the failure itself, so an unreadable file ends the walk only
  // if the visitor says so.
  Status Failed(const std::string& path, Failure failure, bool named) {
    return visit_({.path = path, .failure = std::move(failure), .named = named});
  }

  Status Folder(const std::string& path) {
    const std::optional<os::FileIdentity> identity = os::IdentityOfPath(path);
    if (identity && std::find(options_.skip_folders.begin(), options_.skip_folders.end(),
                              *identity) != options_.skip_folders.end()) {
      return Status();
    }
    const os::FolderListing listing = os::ListFolder(path);
    if (listing.failure) return Failed(path, *listing.failure, false);
    const std::string folder = path.ends_with('/') ? path : path + '/';
    for (const os::FolderEntry& entry : listing.entries) {
      Status walked;
      if (entry.kind == os::EntryKind::kFolder) {
        if (entry.is_link) continue;
        walked = Folder(folder + entry.name);
      } else if (entry.kind == os::EntryKind::kFile) {
        walked = File(folder + entry.name, false, entry.version);
      }
      if (!walked.ok()) return walked;
    }
    return Status();
  }

  Status File(const std::string& path, bool named, std::optional<os::FileVersion> version = {}) {
    FileRecord file;
    file.Bind(path);
    if (!named && options_.found_files_unread) {
      return visit_({.path = path, .file = &file, .version = version, .unread = true});
    }
    if (version && options_.known_kind) {
      if (const std::optional<InputKind> known = options_.known_kind(*version);
          known && *known != InputKind::kArchive) {
        return visit_(
            {.path = path, .kind = *known, .file = &file, .named = named, .version = version});
      }
    }
    if (std::optional<Failure> failure = file.OpenForReading()) {
      return Failed(path, std::move(*failure), named);
    }
    version = file.OpenedVersion();
    InputKind kind = KindOfFile(file);
    if (kind == InputKind::kArchive && options_.archives_unopened) {
      file.Close();
      return visit_(
          {.path = path, .kind = kind, .file = &file, .named = named, .version = version});
    }
    if (kind == InputKind::kArchive) {
      Result<std::unique_ptr<ArchiveReader>> reader =
          ArchiveReader::Open(file, ArchiveFormats::kAny);
      if (!reader.ok()) return Failed(path, reader.failure(), named);
      if (*reader != nullptr) return Members(**reader);
      kind = InputKind::kOther;  // magic bytes that start no archive after all
    }
    if (named && kind == InputKind::kOther) kind = InputKind::kPack;
    file.Close();
    return visit_({.path = path, .kind = kind, .file = &file, .named = named, .version = version});
  }

  Status Members(ArchiveReader& reader) {
    FileRecord member;
    for (;;) {
      Result<std::optional<ArchiveMember>> next = reader.Next();
      if (!next.ok()) return Failed(reader.Path(), next.failure(), false);
      if (!next->has_value()) return Status();
      if (!(*next)->is_file) continue;
      const std::string path = MemberPath(reader.Path(), (*next)->name);
      if (const Status opened = reader.OpenMember(member, kLargestMember); !opened.ok()) {
        // A damaged archive has nothing more to give.
        if (opened.failure().kind == FailureKind::kBadArchive) {
          return Failed(reader.Path(), opened.failure(), false);
        }
        if (const Status told = Failed(path, opened.failure(), false); !told.ok()) return told;
        continue;
      }
      InputKind kind = KindOfFile(member);
      // Archives are opened one level deep only.
      if (kind == InputKind::kArchive) kind = InputKind::kOther;
      member.Close();
      if (const Status visited = visit_({.path = path,
                                         .kind = kind,
                                         .file = &member,
                                         .archive = reader.Path(),
                                         .member = (*next)->name});
          !visited.ok()) {
        return visited;
      }
    }
  }

  const InputWalkOptions& options_;
  const InputVisitor& visit_;
};

}  // namespace

Status WalkInputs(const std::vector<std::string>& paths, const InputWalkOptions& options,
                  const InputVisitor& visit) {
  InputWalk walk(options, visit);
  for (const std::string& path : paths) {
    if (const Status walked = walk.Named(path); !walked.ok()) return walked;
  }
  return Status();
}

InputRead HowToRead(const InputFile& input, bool named_are_loose) {
  if (input.kind == InputKind::kOther) return InputRead::kUnknownFile;
  // A named headerless ROM arrives here as kPack, since File turns a named kOther into that, and
  // its name then makes it loose. The same file found in a folder can still be kOther and has
  // returned above.
  if (input.kind == InputKind::kImage ||
      (input.named && (named_are_loose || IsHeaderlessName(input.path)))) {
    return InputRead::kLooseFile;
  }
  return InputRead::kPack;
}

std::string PassedOverText(int count) {
  return std::to_string(count) +
         (count == 1 ? " file is neither a pack nor a ROM" : " files are neither packs nor ROMs");
}

}  // namespace kestrix

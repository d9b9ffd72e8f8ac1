#include "inputs/input_files.h"

#include "common/output_folder.h"

namespace kestrix {

void InputFiles::Add(const std::string& path) {
  AddItself(path);
  AddFilesIn(path);
}

void InputFiles::AddItself(const std::string& path) {
  if (const std::optional<os::FileIdentity> identity = os::IdentityOfPath(path)) {
    identities_.insert(*identity);
  }
}

void InputFiles::AddFilesIn(const std::string& path) {
  if (!os::IsFolder(path)) return;
  // The listing looked each entry up, through its links.
  for (const os::FolderEntry& entry : os::ListFolder(path).entries) {
    if (entry.kind == os::EntryKind::kFile && entry.version) {
      identities_.insert(entry.version->identity);
    }
  }
}

void InputFiles::AddAll(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) Add(path);
}

void InputFiles::AddFile(const os::FileIdentity& identity) { identities_.insert(identity); }

bool InputFiles::Holds(const os::FileIdentity& identity) const {
  return identities_.contains(identity);
}

std::optional<Failure> InputFiles::RefuseOutput(const std::string& path) const {
  const std::optional<os::FileIdentity> identity = os::IdentityOfPath(path);
  if (!identity || !Holds(*identity)) return std::nullopt;
  return MakeFailure(FailureKind::kIsAnInput, path);
}

std::optional<Failure> InputFiles::RefuseOutputIn(const OutputFolder& folder,
                                                  const std::string& name) const {
  // Looked up through the folder's open handle; the path serves only to word the failure.
  const std::optional<os::FileIdentity> identity = os::IdentityIn(folder.Handle(), name);
  if (!identity || !Holds(*identity)) return std::nullopt;
  return MakeFailure(FailureKind::kIsAnInput, folder.PathOf(name));
}

}  // namespace kestrix

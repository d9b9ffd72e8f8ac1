/*
 * Gathers the device and inode pair of each input and tells whether an output would land on one of
 * them. Add and AddAll fill one sorted vector that the refusal checks search, so inputs have to be
 * added before outputs are tested.
 */
#include "inputs/input_files.h"

#include <algorithm>
#include <tuple>

#include "common/output_folder.h"

namespace kestrix {
namespace {

// Insertion and search must share this order, device first and then inode, or the binary search
// misses entries.
bool Before(const os::FileIdentity& a, const os::FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

}  // namespace

void InputFiles::Add(const std::string& path) {
  const std::optional<os::FileIdentity> identity = os::IdentityOfPath(path);
  if (!identity) return;
  AddIdentity(*identity);
  if (!os::IsFolder(path)) return;
  const std::string prefix = os::IsPathDelimiter(path.back()) ? path : path + '/';
  for (const os::FolderEntry& entry : os::ListFolder(path).entries) {
    if (entry.kind != os::EntryKind::kFile) continue;
    if (const std::optional<os::FileIdentity> inside = os::IdentityOfPath(prefix + entry.name)) {
      AddIdentity(*inside);
    }
  }
}

void InputFiles::AddAll(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) Add(path);
}

void InputFiles::AddIdentity(const os::FileIdentity& identity) {
  const auto place = std::lower_bound(identities_.begin(), identities_.end(), identity, Before);
  // Inserting at the lower bound keeps the order, and a file reached by two names is held once.
  if (place == identities_.end() || *place != identity) identities_.insert(place, identity);
}

bool InputFiles::Holds(const os::FileIdentity& identity) const {
  return std::binary_search(identities_.begin(), identities_.end(), identity, Before);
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

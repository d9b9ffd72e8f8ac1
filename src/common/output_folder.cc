/*
 * Keeps a folder open by handle and remembers the identity seen at opening, which a later removal
 * hands over along with the path.
 */
#include "common/output_folder.h"

namespace kestrix {

OutputFolder::~OutputFolder() {
  if (IsOpen()) os::CloseFileQuietly(handle_);
}

std::optional<Failure> OutputFolder::Open(const std::string& path, bool make_missing) {
  if (IsOpen()) os::CloseFileQuietly(handle_);
  handle_ = os::kNoFile;
  made_ = false;
  path_ = path.empty() ? "." : path;
  prefix_ = path;
  // An empty path keeps an empty prefix: adding '/' would turn "a.bin" into "/a.bin", at the root.
  if (!prefix_.empty() && !os::IsPathDelimiter(prefix_.back())) prefix_ += '/';
  os::OpenedFile opened = os::OpenFolder(path_, make_missing);
  if (opened.failure) {
    opened.failure->path = path;
    return opened.failure;
  }
  handle_ = opened.handle;
  made_ = opened.made;
  identity_ = opened.identity;
  return std::nullopt;
}

void OutputFolder::RemoveIfMadeAndEmpty() {
  if (IsOpen() && made_) os::RemoveEmptyFolder(path_, identity_);
}

}  // namespace kestrix

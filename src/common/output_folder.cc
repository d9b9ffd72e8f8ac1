#include "common/output_folder.h"

namespace kestrix {

OutputFolder::~OutputFolder() {
  if (IsOpen()) os::CloseFileQuietly(handle_);
}

std::optional<Failure> OutputFolder::Open(const std::string& path, bool make_missing) {
  if (IsOpen()) os::CloseFileQuietly(handle_);
  handle_ = os::kNoFile;
  prefix_ = path;
  if (!prefix_.empty() && !os::IsPathDelimiter(prefix_.back())) prefix_ += '/';
  os::OpenedFile opened = os::OpenFolder(path.empty() ? "." : path, make_missing);
  if (opened.failure) {
    opened.failure->path = path;
    return opened.failure;
  }
  handle_ = opened.handle;
  return std::nullopt;
}

}  // namespace kestrix

// The folder an extraction writes into, held open for the whole run so that
// every file is created inside the folder that was opened: swapping the
// folder's path for a link while the run goes on changes nothing.
#ifndef KESTRIX_COMMON_OUTPUT_FOLDER_H_
#define KESTRIX_COMMON_OUTPUT_FOLDER_H_

#include <optional>
#include <string>

#include "common/failure.h"
#include "common/operating_system.h"

namespace kestrix {

class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Opens the folder at path ("" is the current folder), making it first
  // when make_missing is set and it is missing (its parent must exist). A
  // folder held before is let go.
  std::optional<Failure> Open(const std::string& path, bool make_missing = false);

  bool IsOpen() const { return handle_ != os::kNoFile; }
  // Whether Open made the folder.
  bool Made() const { return made_; }
  // Takes away the folder that Open made, when nothing is in it and its path
  // still leads to it; it stays open until let go.
  void RemoveIfMadeAndEmpty();
  os::FileHandle Handle() const { return handle_; }
  // The path it was opened by, ending in a delimiter ("" for the current
  // folder): what messages name a file inside it by.
  const std::string& Prefix() const { return prefix_; }
  std::string PathOf(const std::string& name) const { return prefix_ + name; }
  // Which folder is open.
  const os::FileIdentity& Identity() const { return identity_; }

 private:
  os::FileHandle handle_ = os::kNoFile;
  std::string prefix_;
  // The path it was opened by, whether Open made it, and which folder it is.
  std::string path_;
  bool made_ = false;
  os::FileIdentity identity_;
};

}  // namespace kestrix

#endif  // KESTRIX_COMMON_OUTPUT_FOLDER_H_

// The files a command reads, known by which file each one is rather than by
// the name it was given, so that nothing the command writes can replace one
// of them: not through a link, another spelling of its path or another hard
// link to it.
#ifndef KESTRIX_INPUTS_INPUT_FILES_H_
#define KESTRIX_INPUTS_INPUT_FILES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/failure.h"
#include "common/operating_system.h"

namespace kestrix {

class OutputFolder;

class InputFiles {
 public:
  // Adds the file that path leads to, through links; for a folder, every
  // file directly inside it as well, which is what a folder given as an
  // input holds. A path that leads nowhere adds nothing (reading it will
  // tell why).
  void Add(const std::string& path);
  void AddAll(const std::vector<std::string>& paths);
  // Add in two steps, for a command that needs the files inside a folder
  // only once it is about to write one: the file or folder path leads to,
  // itself; and every file directly inside the folder at path (nothing for
  // a file, or a path that leads nowhere).
  void AddItself(const std::string& path);
  void AddFilesIn(const std::string& path);
  // Adds a file already known by which file it is (a walk looked it up).
  void AddFile(const os::FileIdentity& identity);

  bool Empty() const { return identities_.empty(); }
  bool Holds(const os::FileIdentity& identity) const;

  // Whether the command may write the file at path: a kIsAnInput failure
  // naming path when path leads to one of the inputs, else none (for a
  // path that leads nowhere too).
  std::optional<Failure> RefuseOutput(const std::string& path) const;

  // The same for the file name (one name, no delimiter) inside the open
  // folder, named in the failure as folder.PathOf(name).
  std::optional<Failure> RefuseOutputIn(const OutputFolder& folder, const std::string& name) const;

 private:
  struct IdentityHash {
    std::size_t operator()(const os::FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.inode * 0x9e3779b97f4a7c15ULL ^ identity.device);
    }
  };
  // Every input of a large folder is added one by one while the command
  // runs, and looked up before each file is named.
  std::unordered_set<os::FileIdentity, IdentityHash> identities_;
};

}  // namespace kestrix

#endif  // KESTRIX_INPUTS_INPUT_FILES_H_

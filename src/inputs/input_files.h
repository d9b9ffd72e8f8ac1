// The files a command reads, known by which file each one is rather than by
// the name it was given, so that nothing the command writes can replace one
// of them: not through a link, another spelling of its path or another hard
// link to it.
#ifndef KESTRIX_INPUTS_INPUT_FILES_H_
#define KESTRIX_INPUTS_INPUT_FILES_H_

#include <optional>
#include <string>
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
  void AddIdentity(const os::FileIdentity& identity);

  // Sorted, each once.
  std::vector<os::FileIdentity> identities_;
};

}  // namespace kestrix

#endif  // KESTRIX_INPUTS_INPUT_FILES_H_

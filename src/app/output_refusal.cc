#include "app/output_refusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/operating_system.h"

namespace kestrix::app {
namespace {

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int OutputRefusalCode(const std::string& output_path, const std::string& pack_path) {
  if (output_path.empty()) return kFileNotFound;
  if (output_path.size() >= PATH_MAX) return kInvalidFilename;
  const std::size_t slash = output_path.rfind('/');
  std::string folder = ".";
  if (slash == 0) folder = "/";
  if (slash != std::string::npos && slash > 0) folder = output_path.substr(0, slash);
  const std::string name = slash == std::string::npos ? output_path : output_path.substr(slash + 1);
  if (name.empty()) return kFileAccessDenied;  // the path names a folder

  const Descriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() < 0 && errno != EACCES) return os::IoCodeFromErrno(errno);
  // A folder that cannot be read may still take new files; ask the path.
  struct stat entry;
  const int found = folder_fd.get() >= 0
                        ? ::fstatat(folder_fd.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW)
                        : ::lstat(output_path.c_str(), &entry);
  if (found != 0 && errno != ENOENT) return os::IoCodeFromErrno(errno);
  if (found == 0) {
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return kFileAccessDenied;
    struct stat target;
    struct stat pack;
    if (::stat(output_path.c_str(), &target) == 0 && ::stat(pack_path.c_str(), &pack) == 0 &&
        SameFile(target, pack)) {
      return kFileAccessDenied;
    }
    if (S_ISREG(entry.st_mode) && ::access(output_path.c_str(), W_OK) != 0 && errno != ENOENT) {
      return os::IoCodeFromErrno(errno);
    }
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return os::IoCodeFromErrno(errno);
  return 0;
}

int ReadRefusalCode(const std::string& path) {
  FileRecord file;
  file.Bind(path);
  const int code = file.OpenForReading();
  if (code == 0) file.Close();
  return code;
}

}  // namespace kestrix::app

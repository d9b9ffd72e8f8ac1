// The POSIX side of operating_system.h for the environment and the files
// Kestrix keeps for the user alone (its cache).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/operating_system.h"
#include "common/stat_posix.h"

namespace kestrix::os {
namespace {

OpenedFile RefusedByErrno(int err, const std::string& path) {
  return {.failure = FailureFromErrno(err, path)};
}

// Makes the folder at path and each missing one above it, 0700 each: 0 when
// it is there (made or not), else the system's error number.
int MakePrivateFolders(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ENOENT;
  if (const int err = MakePrivateFolders(path.substr(0, slash)); err != 0) return err;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

OpenedFile OpenPrivateFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return RefusedByErrno(EINVAL, path);
  if (const int err = MakePrivateFolders(path); err != 0) return RefusedByErrno(err, path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return RefusedByErrno(errno, path);
  FileIdentity identity;
  if (const int err = IdentityOfOpened(fd, identity); err != 0) return RefusedByErrno(err, path);
  return {.handle = fd, .identity = identity};
}

OpenedFile CreatePrivateTemporaryIn(FileHandle folder, const std::string& stem, std::string& name) {
  const std::string start = "." + stem + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = start + std::to_string(attempt);
    const int fd =
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return {.handle = fd};
    if (errno != EEXIST) return RefusedByErrno(errno, name);
  }
  return RefusedByErrno(EEXIST, name);
}

std::optional<FileVersion> VersionIn(FileHandle folder, const std::string& name) {
  struct stat info;
  if (name.empty() || ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return VersionOf(info);
}

}  // namespace kestrix::os

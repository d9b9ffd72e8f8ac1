// What a stat record says of a file, as the platform layer's values: read
// in one place by every POSIX source file of this folder. Not for use
// outside common/.
#ifndef KESTRIX_COMMON_STAT_POSIX_H_
#define KESTRIX_COMMON_STAT_POSIX_H_

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/operating_system.h"

namespace kestrix::os {

inline FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The identity of the file fd was just opened on: 0, with identity set;
// else the system's error number, and fd is closed.
inline int IdentityOfOpened(int fd, FileIdentity& identity) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  identity = IdentityOf(info);
  return 0;
}

inline std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

inline FileVersion VersionOf(const struct stat& info) {
  return {.identity = IdentityOf(info),
          .size = info.st_size,
          .modified_ns = Nanoseconds(info.st_mtim),
          .changed_ns = Nanoseconds(info.st_ctim)};
}

}  // namespace kestrix::os

#endif  // KESTRIX_COMMON_STAT_POSIX_H_

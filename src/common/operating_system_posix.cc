// The POSIX side of operating_system.h: every system call Kestrix makes.
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <memory>

#include "common/errors.h"
#include "common/operating_system.h"

namespace kestrix::os {
namespace {

// The code of the table for an errno value, 0 when the table has none.
int TableCodeForErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kFileAccessDenied;
    case ENOSPC:
    case EFBIG:  // a file-size limit is a disk that is full for this file
      return kDiskFull;
    default:
      return 0;
  }
}

// Paths of this many bytes or more are refused, as the system refuses them.
#ifdef PATH_MAX
constexpr std::size_t kPathMax = PATH_MAX;
#else
constexpr std::size_t kPathMax = 4096;
#endif

// The output's folder is opened only to create, inspect and remove names in
// it; no read access is needed for that where O_PATH exists.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Rounds of "remove what holds the name, create anew" before giving up on a
// name that something else keeps taking.
constexpr int kCreateAttempts = 8;

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Whether the entry name of the folder, whose own status is entry, is the
// file avoid or a symbolic link that leads to it.
bool LeadsTo(int folder_fd, const std::string& name, const struct stat& entry,
             const FileIdentity& avoid) {
  struct stat target = entry;
  if (S_ISLNK(entry.st_mode) && ::fstatat(folder_fd, name.c_str(), &target, 0) != 0) return false;
  return IdentityOf(target) == avoid;
}

[[noreturn]] void ThrowErrno() { throw IoErrorFromErrno(errno); }

// Makes the call again while a signal interrupts it before it did anything.
template <typename Call>
ssize_t RetriedOnInterrupt(Call call) {
  ssize_t result = 0;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

OpenedFile Refused(int code) { return {.code = code}; }

// Creates name in the folder: O_EXCL and O_NOFOLLOW never open what is
// already there. A regular file or a link at the name is removed, unopened,
// and the creation tried again.
OpenedFile CreateIn(int folder_fd, const std::string& name,
                    const std::optional<FileIdentity>& avoid) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const int fd =
        ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat info;
      if (::fstat(fd, &info) != 0) {
        const int code = IoCodeFromErrno(errno);
        ::close(fd);
        return Refused(code);
      }
      return {.handle = fd, .identity = IdentityOf(info)};
    }
    if (errno != EEXIST) return Refused(IoCodeFromErrno(errno));

    // Something holds the name. Only a regular file or a link is made way
    // for, and never the avoided file; whatever stands there is removed
    // without being opened, so the next round creates a file of our own.
    struct stat entry;
    if (::fstatat(folder_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return Refused(IoCodeFromErrno(errno));
    }
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return Refused(kFileAccessDenied);
    if (avoid && LeadsTo(folder_fd, name, entry, *avoid)) return Refused(kFileAccessDenied);
    // A file that the user may not write stays, as an open for writing
    // would have refused it.
    if (S_ISREG(entry.st_mode) && ::faccessat(folder_fd, name.c_str(), W_OK, AT_EACCESS) != 0 &&
        errno != ENOENT) {
      return Refused(IoCodeFromErrno(errno));
    }
    if (::unlinkat(folder_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      return Refused(IoCodeFromErrno(errno));
    }
  }
  return Refused(kFileAccessDenied);  // the name was taken again each time
}

}  // namespace

int IoCodeFromErrno(int err) {
  const int code = TableCodeForErrno(err);
  return code != 0 ? code : err;
}

EInOutError IoErrorFromErrno(int err) {
  const int code = TableCodeForErrno(err);
  return code != 0 ? EInOutError(code) : EInOutError::SystemError(err);
}

OpenedFile OpenRegularFileForReading(const std::string& path) {
  // Without O_NONBLOCK the open itself would wait on a FIFO or device.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Refused(IoCodeFromErrno(errno));
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Refused(kFileAccessDenied);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return {.handle = fd, .identity = IdentityOf(info), .size = info.st_size};
}

OpenedFile CreateNewFile(const std::string& path, std::optional<FileIdentity> avoid) {
  if (path.empty()) return Refused(kFileNotFound);
  if (path.size() >= kPathMax) return Refused(kInvalidFilename);
  const std::size_t slash = path.rfind('/');
  std::string folder = ".";
  if (slash == 0) folder = "/";
  if (slash != std::string::npos && slash > 0) folder = path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Refused(kFileAccessDenied);  // the path names a folder

  const int folder_fd = ::open(folder.c_str(), kFolderFlags);
  if (folder_fd < 0) return Refused(IoCodeFromErrno(errno));
  const OpenedFile created = CreateIn(folder_fd, name, avoid);
  ::close(folder_fd);
  return created;
}

std::int64_t ReadAt(FileHandle file, std::int64_t offset, void* buffer, std::int64_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = RetriedOnInterrupt([&] {
      return ::pread(file, out + done, static_cast<std::size_t>(count - done),
                     static_cast<off_t>(offset + done));
    });
    if (got < 0) ThrowErrno();
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::int64_t WriteAt(FileHandle file, std::int64_t offset, const void* buffer, std::int64_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t put = RetriedOnInterrupt([&] {
      return ::pwrite(file, in + done, static_cast<std::size_t>(count - done),
                      static_cast<off_t>(offset + done));
    });
    if (put < 0 && done == 0) ThrowErrno();
    if (put <= 0) break;  // what was written stands; the caller sees the short count
    done += put;
  }
  return done;
}

namespace {

// The largest piece asked of the kernel in one call, so that a copy cut
// short is seen soon and no call runs for long.
constexpr std::int64_t kCopyPiece = 16 * 1024 * 1024;
// The buffer of the last way, reads and writes.
constexpr std::int64_t kCopyBuffer = 1024 * 1024;

// The errors that say a way of copying does not apply to these two files
// (another file system, a kind of file or a kernel without it), not that the
// copy failed.
bool WayRefused(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
         err == ENOTSUP;
}

enum class CopyWay { kCopyFileRange, kSendfile, kReadWrite };

// Copies with one way from outcome.copied on; false when the way is refused
// before it copied anything, so that the next way takes over.
bool CopyWith(CopyWay way, FileHandle from, std::int64_t from_offset, FileHandle to,
              std::int64_t to_offset, std::int64_t count, CopyOutcome& outcome) {
  std::unique_ptr<unsigned char[]> buffer;
  bool copied_any = false;
  while (outcome.copied < count) {
    const std::int64_t want = std::min(count - outcome.copied, kCopyPiece);
    off_t in = static_cast<off_t>(from_offset + outcome.copied);
    off_t out = static_cast<off_t>(to_offset + outcome.copied);
    ssize_t done = 0;
    switch (way) {
      case CopyWay::kCopyFileRange:
        done = RetriedOnInterrupt([&] {
          return ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(want), 0);
        });
        break;
      case CopyWay::kSendfile:
        // sendfile writes at the output's own offset.
        if (::lseek(to, out, SEEK_SET) < 0) {
          done = -1;
          break;
        }
        done = RetriedOnInterrupt(
            [&] { return ::sendfile(to, from, &in, static_cast<std::size_t>(want)); });
        break;
      case CopyWay::kReadWrite: {
        if (!buffer) buffer = std::make_unique_for_overwrite<unsigned char[]>(kCopyBuffer);
        const std::int64_t piece = std::min(want, kCopyBuffer);
        done = RetriedOnInterrupt(
            [&] { return ::pread(from, buffer.get(), static_cast<std::size_t>(piece), in); });
        if (done > 0) {
          ssize_t written = 0;
          while (written < done) {
            const ssize_t put = RetriedOnInterrupt([&] {
              return ::pwrite(to, buffer.get() + written, static_cast<std::size_t>(done - written),
                              out + written);
            });
            if (put < 0) {
              outcome.copied += written;
              outcome.error = errno;
              return true;
            }
            if (put == 0) {  // no room left, and no error said why
              outcome.copied += written;
              outcome.error = ENOSPC;
              return true;
            }
            written += put;
          }
        }
        break;
      }
    }
    if (done < 0) {
      if (!copied_any && WayRefused(errno)) return false;
      outcome.error = errno;
      return true;
    }
    if (done == 0) return true;  // from ended
    outcome.copied += done;
    copied_any = true;
  }
  return true;
}

}  // namespace

CopyOutcome CopyBetweenFiles(FileHandle from, std::int64_t from_offset, FileHandle to,
                             std::int64_t to_offset, std::int64_t count) noexcept {
  // A refused way costs one call; each copy tries them in order.
  CopyOutcome outcome;
  for (const CopyWay way : {CopyWay::kCopyFileRange, CopyWay::kSendfile, CopyWay::kReadWrite}) {
    if (CopyWith(way, from, from_offset, to, to_offset, count, outcome)) return outcome;
  }
  return outcome;
}

void AdviseSequentialReading(FileHandle file) noexcept {
  ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void CloseFile(FileHandle file) {
  // After EINTR the descriptor is closed all the same on Linux.
  if (::close(file) != 0 && errno != EINTR) ThrowErrno();
}

void CloseFileQuietly(FileHandle file) noexcept { ::close(file); }

bool IsTerminal(int descriptor) { return ::isatty(descriptor) != 0; }

bool IsPathDelimiter(char c) { return c == '/'; }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace kestrix::os

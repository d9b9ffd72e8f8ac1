#include "common/file_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "common/errors.h"

namespace kestrix {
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

// The read-ahead starts small after a jump, so that a few bytes read there
// (an image's two counts, say) cost little, and doubles with every refill
// while the reads run on. At its largest it makes a scan cost few system
// calls and still stays in the processor's cache while the signature search
// runs over it. Reads of at least the largest size bypass it.
constexpr std::int64_t kReadAheadMin = 4 * 1024;
constexpr std::int64_t kReadAheadMax = 256 * 1024;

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

// Whether the entry name of the folder, whose own status is entry, is file's
// file or a symbolic link that leads to it.
bool LeadsTo(int folder_fd, const std::string& name, const struct stat& entry,
             const FileRecord& file) {
  struct stat target = entry;
  if (S_ISLNK(entry.st_mode) && ::fstatat(folder_fd, name.c_str(), &target, 0) != 0) return false;
  return file.IsFile(static_cast<std::uint64_t>(target.st_dev),
                     static_cast<std::uint64_t>(target.st_ino));
}

[[noreturn]] void ThrowErrno() { throw IoErrorFromErrno(errno); }

// Opens for reading without blocking on a FIFO or device, then refuses
// anything that is not a regular file. info receives the open file's status.
int OpenRegular(const std::string& path, int& fd, struct stat& info) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return IoCodeFromErrno(errno);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fd = -1;
    return kFileAccessDenied;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return 0;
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

FileRecord::~FileRecord() { CloseQuietly(); }

void FileRecord::Bind(const std::string& path) {
  CloseQuietly();
  path_ = path;
}

int FileRecord::OpenForReading() {
  CloseQuietly();
  struct stat info;
  if (const int code = OpenRegular(path_, fd_, info); code != 0) return code;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  inode_ = static_cast<std::uint64_t>(info.st_ino);
  size_ = info.st_size;
  return 0;
}

int FileRecord::CreateForWriting(const FileRecord* avoid) {
  CloseQuietly();
  if (path_.empty()) return kFileNotFound;
  if (path_.size() >= kPathMax) return kInvalidFilename;
  const std::size_t slash = path_.rfind('/');
  std::string folder = ".";
  if (slash == 0) folder = "/";
  if (slash != std::string::npos && slash > 0) folder = path_.substr(0, slash);
  const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  if (name.empty()) return kFileAccessDenied;  // the path names a folder

  const int folder_fd = ::open(folder.c_str(), kFolderFlags);
  if (folder_fd < 0) return IoCodeFromErrno(errno);
  const int code = CreateIn(folder_fd, name, avoid);
  ::close(folder_fd);
  return code;
}

int FileRecord::CreateIn(int folder_fd, const std::string& name, const FileRecord* avoid) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const int fd =
        ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat info;
      if (::fstat(fd, &info) != 0) {
        const int code = IoCodeFromErrno(errno);
        ::close(fd);
        return code;
      }
      fd_ = fd;
      device_ = static_cast<std::uint64_t>(info.st_dev);
      inode_ = static_cast<std::uint64_t>(info.st_ino);
      return 0;
    }
    if (errno != EEXIST) return IoCodeFromErrno(errno);

    // Something holds the name. Only a regular file or a link is made way
    // for, and never the avoided file; whatever stands there is removed
    // without being opened, so the next round creates a file of our own.
    struct stat entry;
    if (::fstatat(folder_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return IoCodeFromErrno(errno);
    }
    if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return kFileAccessDenied;
    if (avoid != nullptr && LeadsTo(folder_fd, name, entry, *avoid)) return kFileAccessDenied;
    // A file that the user may not write stays, as an open for writing
    // would have refused it.
    if (S_ISREG(entry.st_mode) && ::faccessat(folder_fd, name.c_str(), W_OK, AT_EACCESS) != 0 &&
        errno != ENOENT) {
      return IoCodeFromErrno(errno);
    }
    if (::unlinkat(folder_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      return IoCodeFromErrno(errno);
    }
  }
  return kFileAccessDenied;  // the name was taken again each time
}

void FileRecord::CheckOpen() const {
  if (fd_ < 0) throw EInOutError(kFileNotOpen);
}

std::int64_t FileRecord::ReadAt(std::int64_t offset, unsigned char* buffer, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, buffer + done, static_cast<std::size_t>(count - done),
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::int64_t FileRecord::Read(void* buffer, std::int64_t count) {
  CheckOpen();
  auto* out = static_cast<unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t want = count - done;
    const std::int64_t buffer_end = buffer_start_ + buffer_length_;
    if (position_ >= buffer_start_ && position_ < buffer_end) {
      const std::int64_t take = std::min(want, buffer_end - position_);
      std::memcpy(out + done, buffer_.data() + (position_ - buffer_start_),
                  static_cast<std::size_t>(take));
      position_ += take;
      done += take;
      continue;
    }
    // Large reads and jumps away from the read-ahead go straight to the file,
    // so a title lookup far ahead does not throw away the scan's buffer.
    const bool sequential = position_ == buffer_end || position_ == last_read_end_;
    if (want >= kReadAheadMax || !sequential) {
      const std::int64_t got = ReadAt(position_, out + done, want);
      position_ += got;
      done += got;
      break;
    }
    // Reads that run on from a direct read start the read-ahead again at its
    // smallest; reads that run on from the read-ahead keep it growing.
    if (position_ != buffer_end) read_ahead_ = kReadAheadMin;
    buffer_.resize(static_cast<std::size_t>(kReadAheadMax));
    buffer_start_ = position_;
    buffer_length_ = ReadAt(position_, buffer_.data(), read_ahead_);
    read_ahead_ = std::min(read_ahead_ * 2, kReadAheadMax);
    if (buffer_length_ == 0) break;
  }
  last_read_end_ = position_;
  return done;
}

void FileRecord::ReadFull(void* buffer, std::int64_t count) {
  if (Read(buffer, count) < count) throw EInOutError(kReadBeyondEndOfFile);
}

std::int64_t FileRecord::Write(const void* buffer, std::int64_t count) {
  CheckOpen();
  // Whatever is buffered no longer matches the file once it is written to.
  buffer_length_ = 0;
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd_, in + done, static_cast<std::size_t>(count - done),
                                 static_cast<off_t>(position_ + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      if (done > 0) break;  // what was written stands; the caller sees the short count
      ThrowErrno();
    }
    if (put == 0) break;
    done += put;
  }
  position_ += done;
  size_ = std::max(size_, position_);
  return done;
}

void FileRecord::Seek(std::int64_t position) {
  CheckOpen();
  if (position < 0) throw EInOutError(kNegativeSeek);
  position_ = position;
}

std::int64_t FileRecord::Position() const {
  CheckOpen();
  return position_;
}

std::int64_t FileRecord::Size() const {
  CheckOpen();
  return size_;
}

bool FileRecord::AtEnd() const {
  CheckOpen();
  return position_ >= size_;
}

void FileRecord::Close() {
  CheckOpen();
  const int fd = fd_;
  fd_ = -1;
  buffer_length_ = 0;
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno();
}

void FileRecord::CloseQuietly() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  position_ = 0;
  size_ = 0;
  buffer_start_ = 0;
  buffer_length_ = 0;
  last_read_end_ = 0;
  read_ahead_ = kReadAheadMin;
}

bool FileRecord::IsFile(std::uint64_t device, std::uint64_t inode) const {
  return fd_ >= 0 && device_ == device && inode_ == inode;
}

ScopedClose::~ScopedClose() {
  if (!file_.IsOpen()) return;
  try {
    file_.Close();
  } catch (const EInOutError&) {
  }
}

}  // namespace kestrix

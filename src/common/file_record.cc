#include "common/file_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

[[noreturn]] void ThrowErrno() { throw IoErrorFromErrno(errno); }

// Opens without blocking on a FIFO or device, then refuses anything that is
// not a regular file. info receives the open file's status.
int OpenRegular(const std::string& path, int flags, int& fd, struct stat& info) {
  fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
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
  if (const int code = OpenRegular(path_, O_RDONLY, fd_, info); code != 0) return code;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  inode_ = static_cast<std::uint64_t>(info.st_ino);
  size_ = info.st_size;
  return 0;
}

int FileRecord::CreateForWriting(const FileRecord* avoid) {
  CloseQuietly();
  // Not O_TRUNC: the file is emptied only once it is known not to be avoid's.
  struct stat info;
  if (const int code = OpenRegular(path_, O_RDWR | O_CREAT, fd_, info); code != 0) return code;
  device_ = static_cast<std::uint64_t>(info.st_dev);
  inode_ = static_cast<std::uint64_t>(info.st_ino);
  if (avoid != nullptr && SameFileAs(*avoid)) {
    CloseQuietly();
    return kFileAccessDenied;
  }
  // A file that is already empty (a new one, as a rule) is left alone: on
  // some file systems emptying a file makes its close flush it to disk.
  if (info.st_size != 0 && ::ftruncate(fd_, 0) != 0) {
    const int code = IoCodeFromErrno(errno);
    CloseQuietly();
    return code;
  }
  return 0;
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

bool FileRecord::SameFileAs(const FileRecord& other) const {
  if (fd_ < 0 || other.fd_ < 0) return false;
  return device_ == other.device_ && inode_ == other.inode_;
}

ScopedClose::~ScopedClose() {
  if (!file_.IsOpen()) return;
  try {
    file_.Close();
  } catch (const EInOutError&) {
  }
}

}  // namespace kestrix

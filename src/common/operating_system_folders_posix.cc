// The POSIX side of operating_system.h for folders walked, files read as a
// stream, unnamed files and the date.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "common/operating_system.h"
#include "common/stat_posix.h"

namespace kestrix::os {
namespace {

// Deleter for the unique_ptr in ListFolder, which calls it only for a non-null pointer. closedir
// also closes the descriptor that fdopendir took over.
struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

}  // namespace

OpenedFile OpenForStreamReading(const std::string& path) {
  // A FIFO opened without O_NONBLOCK waits for its writer, as a reader of a
  // stream should; a device is refused before it is opened.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {.failure = FailureFromErrno(errno, path)};
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    return {.failure = MakeFailure(FailureKind::kFileAccessDenied, path)};
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {.failure = FailureFromErrno(errno, path)};
  if (::fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))) {
    ::close(fd);
    return {.failure = MakeFailure(FailureKind::kFileAccessDenied, path)};
  }
  const bool regular = S_ISREG(info.st_mode);
  return {.handle = fd,
          .identity = IdentityOf(info),
          .size = regular ? static_cast<std::int64_t>(info.st_size) : -1,
          .version = regular ? VersionOf(info) : FileVersion{}};
}

// Makes one read that succeeds, so count may be less than asked for, as when a pipe holds only
// part of it. A count of 0 without an error means the end of the stream, or that 0 bytes were
// asked for.
Transfer ReadNext(FileHandle file, void* buffer, std::int64_t count) {
  ssize_t got = 0;
  do {
    got = ::read(file, buffer, static_cast<std::size_t>(count));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return {.count = 0, .error = errno};
  return {.count = got};
}

OpenedFile CreateUnnamedFile() {
  const char* from_environment = std::getenv("TMPDIR");
  const std::string folder =
      from_environment != nullptr && *from_environment != '\0' ? from_environment : "/tmp";
#ifdef O_TMPFILE
  // With O_TMPFILE, O_EXCL keeps the file from being linked to a name later.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return {.handle = fd};
  // File systems without unnamed files make a named one and remove its name.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return {.failure = FailureFromErrno(errno, folder)};
  }
#endif
  std::string name = folder + "/kestrix-XXXXXX";
  // mkostemp writes the chosen name over the X's in place, so name then holds what unlink has to
  // remove.
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return {.failure = FailureFromErrno(errno, folder)};
  ::unlink(name.c_str());
  return {.handle = named};
}

FolderListing ListFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {.failure = FailureFromErrno(errno, path)};
  const std::unique_ptr<DIR, CloseFolder> folder(::fdopendir(fd));
  if (!folder) {
    const int err = errno;
    ::close(fd);
    return {.failure = FailureFromErrno(err, path)};
  }
  FolderListing listing;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) {
      if (errno != 0) return {.failure = FailureFromErrno(errno, path)};
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry listed{.name = name};
    struct stat info;
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
    listed.is_link = S_ISLNK(info.st_mode);
    if (!listed.is_link) {
      listed.kind = KindOf(info.st_mode);
      listed.version = VersionOf(info);
    } else if (::fstatat(fd, name.c_str(), &info, 0) == 0) {
      listed.kind = KindOf(info.st_mode);
      listed.version = VersionOf(info);
    }
    listing.entries.push_back(std::move(listed));
  }
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return listing;
}

// stat follows links, so a link to a folder counts as one; a path that can't be examined gives
// false.
bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string TodaysDate() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  ::localtime_r(&now, &local);
  // A date such as 2024-03-09 takes 10 characters and the terminator, 11 of the 16.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace kestrix::os

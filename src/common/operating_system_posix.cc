// The POSIX side of operating_system.h: every system call Kestrix makes.
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "common/operating_system.h"
#include "common/read_buffer.h"
#include "common/stat_posix.h"

namespace kestrix::os {
namespace {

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

// Whether the entry name of the folder, whose own status is entry, is the
// file avoid or a symbolic link that leads to it.
bool LeadsTo(int folder_fd, const std::string& name, const struct stat& entry,
             const FileIdentity& avoid) {
  struct stat target = entry;
  if (S_ISLNK(entry.st_mode) && ::fstatat(folder_fd, name.c_str(), &target, 0) != 0) return false;
  return IdentityOf(target) == avoid;
}

// Makes the call again while a signal interrupts it before it did anything.
template <typename Call>
ssize_t RetriedOnInterrupt(Call call) {
  ssize_t result = 0;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

OpenedFile Refused(FailureKind kind, const std::string& path) {
  return {.failure = MakeFailure(kind, path)};
}

OpenedFile RefusedByErrno(int err, const std::string& path) {
  return {.failure = FailureFromErrno(err, path)};
}

}  // namespace

FailureKind FailureKindForErrno(int err) {
  switch (err) {
    case ENOENT:
      return FailureKind::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return FailureKind::kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return FailureKind::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FailureKind::kFileAccessDenied;
    case ENOSPC:
    case EFBIG:  // a file-size limit is a disk that is full for this file
      return FailureKind::kDiskFull;
    default:
      return FailureKind::kSystem;
  }
}

bool MeansNotAFolder(const Failure& failure) { return failure.system_code == ENOTDIR; }

std::string SystemErrorText(int err) { return std::strerror(err); }

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::optional<FileVersion> VersionOfPath(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return VersionOf(info);
}

std::optional<FileIdentity> IdentityIn(FileHandle folder, const std::string& name) {
  struct stat info;
  if (name.empty() || ::fstatat(folder, name.c_str(), &info, 0) != 0) return std::nullopt;
  return IdentityOf(info);
}

OpenedFile OpenRegularFileForReading(const std::string& path) {
  // Without O_NONBLOCK the open itself would wait on a FIFO or device.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return RefusedByErrno(errno, path);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Refused(FailureKind::kFileAccessDenied, path);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return {
      .handle = fd, .identity = IdentityOf(info), .size = info.st_size, .version = VersionOf(info)};
}

OpenedFile OpenFolder(const std::string& path, bool make_missing) {
  if (path.size() >= kPathMax) return Refused(FailureKind::kInvalidFilename, path);
  bool made = false;
  if (make_missing) {
    made = ::mkdir(path.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) return RefusedByErrno(errno, path);
  }
  // A folder made here that cannot be used is not left behind.
  const auto refused = [&](int err) {
    if (made) ::rmdir(path.c_str());
    return RefusedByErrno(err, path);
  };
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) return refused(errno);
  FileIdentity identity;
  if (const int err = IdentityOfOpened(fd, identity); err != 0) return refused(err);
  return {.handle = fd, .identity = identity, .made = made};
}

int RemoveEmptyFolder(const std::string& path, const FileIdentity& identity) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(info.st_mode) || IdentityOf(info) != identity) return 0;
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

namespace {

// Whether what stands at the name of the folder (entry: its own status) may
// be made way for: only a regular file or a link, never the avoided file or
// a link to it, and no regular file that the user may not write, as an open
// for writing would have refused it. The failure when it may not.
std::optional<Failure> RefusalOfTaken(FileHandle folder, const std::string& name,
                                      const struct stat& entry, const std::string& path,
                                      std::optional<FileIdentity> avoid) {
  if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
    return MakeFailure(FailureKind::kFileAccessDenied, path);
  }
  if (avoid && LeadsTo(folder, name, entry, *avoid)) {
    return MakeFailure(FailureKind::kFileAccessDenied, path);
  }
  if (S_ISREG(entry.st_mode) && ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 &&
      errno != ENOENT) {
    return FailureFromErrno(errno, path);
  }
  return std::nullopt;
}

}  // namespace

OpenedFile CreateFileIn(FileHandle folder, const std::string& name, const std::string& path,
                        std::optional<FileIdentity> avoid, ExistingName existing) {
  if (name.empty()) return Refused(FailureKind::kFileAccessDenied, path);  // names the folder
  if (path.size() >= kPathMax) return Refused(FailureKind::kInvalidFilename, path);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const int fd =
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FileIdentity identity;
      if (const int err = IdentityOfOpened(fd, identity); err != 0)
        return RefusedByErrno(err, path);
      return {.handle = fd, .identity = identity};
    }
    if (errno != EEXIST) return RefusedByErrno(errno, path);
    if (existing == ExistingName::kKeep) return {.name_taken = true};

    // Something holds the name. Only a regular file or a link is made way
    // for, and never the avoided file; whatever stands there is removed
    // without being opened, so the next round creates a file of our own.
    struct stat entry;
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return RefusedByErrno(errno, path);
    }
    if (std::optional<Failure> refused = RefusalOfTaken(folder, name, entry, path, avoid)) {
      return {.failure = std::move(refused)};
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      return RefusedByErrno(errno, path);
    }
  }
  // The name was taken again each time.
  return Refused(FailureKind::kFileAccessDenied, path);
}

OpenedFile CheckNameIn(FileHandle folder, const std::string& name, const std::string& path,
                       std::optional<FileIdentity> avoid, ExistingName existing) {
  if (name.empty()) return Refused(FailureKind::kFileAccessDenied, path);  // names the folder
  if (path.size() >= kPathMax) return Refused(FailureKind::kInvalidFilename, path);
  struct stat entry;
  if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return RefusedByErrno(errno, path);
  }
  if (existing == ExistingName::kKeep) return {.name_taken = true};
  return {.failure = RefusalOfTaken(folder, name, entry, path, avoid)};
}

OpenedFile MoveFileIn(FileHandle folder, const std::string& from, const std::string& to,
                      const std::string& path, std::optional<FileIdentity> avoid,
                      ExistingName existing) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // A file system without the flag is checked first and moved onto.
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return RefusedByErrno(errno, path);
  OpenedFile checked = CheckNameIn(folder, to, path, avoid, existing);
  if (checked.failure || checked.name_taken) return checked;
  if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0) return RefusedByErrno(errno, path);
  return {};
}

OpenedFile CreateNewFile(const std::string& path, std::optional<FileIdentity> avoid) {
  if (path.empty()) return Refused(FailureKind::kFileNotFound, path);
  if (path.size() >= kPathMax) return Refused(FailureKind::kInvalidFilename, path);
  const std::size_t slash = path.rfind('/');
  std::string folder = ".";
  if (slash == 0) folder = "/";
  if (slash != std::string::npos && slash > 0) folder = path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Refused(FailureKind::kFileAccessDenied, path);  // names a folder

  const int folder_fd = ::open(folder.c_str(), kFolderFlags);
  if (folder_fd < 0) return RefusedByErrno(errno, path);
  const OpenedFile created = CreateFileIn(folder_fd, name, path, avoid, ExistingName::kReplace);
  ::close(folder_fd);
  return created;
}

Transfer ReadAt(FileHandle file, std::int64_t offset, void* buffer, std::int64_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  Transfer transfer;
  while (transfer.count < count) {
    const ssize_t got = RetriedOnInterrupt([&] {
      return ::pread(file, out + transfer.count, static_cast<std::size_t>(count - transfer.count),
                     static_cast<off_t>(offset + transfer.count));
    });
    if (got < 0) transfer.error = errno;
    if (got <= 0) break;
    transfer.count += got;
  }
  return transfer;
}

Transfer WriteAt(FileHandle file, std::int64_t offset, const void* buffer, std::int64_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  Transfer transfer;
  while (transfer.count < count) {
    const ssize_t put = RetriedOnInterrupt([&] {
      return ::pwrite(file, in + transfer.count, static_cast<std::size_t>(count - transfer.count),
                      static_cast<off_t>(offset + transfer.count));
    });
    // What was written stands; a failure after some bytes shows as a short
    // count, as a full disk does.
    if (put < 0 && transfer.count == 0) transfer.error = errno;
    if (put <= 0) break;
    transfer.count += put;
  }
  return transfer;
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

// Copies with one way from outcome.count on; false when the way is refused
// before it copied anything, so that the next way takes over.
bool CopyWith(CopyWay way, FileHandle from, std::int64_t from_offset, FileHandle to,
              std::int64_t to_offset, std::int64_t count, Transfer& outcome) {
  ReadBuffer buffer;
  bool copied_any = false;
  while (outcome.count < count) {
    const std::int64_t want = std::min(count - outcome.count, kCopyPiece);
    off_t in = static_cast<off_t>(from_offset + outcome.count);
    off_t out = static_cast<off_t>(to_offset + outcome.count);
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
        if (!buffer) buffer = ReadBuffer(kCopyBuffer);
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
              outcome.count += written;
              outcome.error = errno;
              return true;
            }
            if (put == 0) {  // no room left, and no error said why
              outcome.count += written;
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
    outcome.count += done;
    copied_any = true;
  }
  return true;
}

}  // namespace

Transfer CopyBetweenFiles(FileHandle from, std::int64_t from_offset, FileHandle to,
                          std::int64_t to_offset, std::int64_t count) noexcept {
  // A refused way costs one call; each copy tries them in order.
  Transfer outcome;
  for (const CopyWay way : {CopyWay::kCopyFileRange, CopyWay::kSendfile, CopyWay::kReadWrite}) {
    if (CopyWith(way, from, from_offset, to, to_offset, count, outcome)) return outcome;
  }
  return outcome;
}

namespace {

// The pairs of file systems between which copy_file_range was refused. An
// extract writes every image between the same two, so a few places are
// plenty; a pair that finds no free place is simply not remembered.
class RefusedPairs {
 public:
  bool Holds(const DevicePair& devices) const noexcept {
    const int count = count_.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
      if (pairs_[static_cast<std::size_t>(i)] == devices) return true;
    }
    return false;
  }

  void Add(const DevicePair& devices) noexcept {
    const std::lock_guard hold(adding_);
    if (Holds(devices)) return;
    const int count = count_.load(std::memory_order_relaxed);
    if (count == kPlaces) return;
    pairs_[static_cast<std::size_t>(count)] = devices;
    count_.store(count + 1, std::memory_order_release);
  }

 private:
  static constexpr int kPlaces = 8;
  // Places below count_ are written once, before count_ grows past them.
  std::array<DevicePair, kPlaces> pairs_ = {};
  std::atomic<int> count_ = 0;
  std::mutex adding_;
};

RefusedPairs& RefusedCopyFileRange() {
  static RefusedPairs pairs;
  return pairs;
}

}  // namespace

Transfer CopyBetweenFiles(FileHandle from, std::int64_t from_offset, FileHandle to,
                          std::int64_t to_offset, std::int64_t count, DevicePair devices) noexcept {
  Transfer outcome;
  if (!RefusedCopyFileRange().Holds(devices)) {
    if (CopyWith(CopyWay::kCopyFileRange, from, from_offset, to, to_offset, count, outcome)) {
      return outcome;
    }
    // Only the refusal between two file systems is the pair's own; other
    // refusals may say something of these two files alone.
    if (errno == EXDEV) RefusedCopyFileRange().Add(devices);
  }
  for (const CopyWay way : {CopyWay::kSendfile, CopyWay::kReadWrite}) {
    if (CopyWith(way, from, from_offset, to, to_offset, count, outcome)) return outcome;
  }
  return outcome;
}

int TruncateFile(FileHandle file, std::int64_t length) {
  if (RetriedOnInterrupt([&] { return ::ftruncate(file, static_cast<off_t>(length)); }) != 0) {
    return errno;
  }
  return 0;
}

std::optional<Failure> MayReplaceIn(FileHandle folder, const std::string& name,
                                    const std::string& path) {
  if (name.empty()) return MakeFailure(FailureKind::kFileAccessDenied, path);  // names the folder
  if (path.size() >= kPathMax) return MakeFailure(FailureKind::kInvalidFilename, path);
  struct stat entry;
  if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FailureFromErrno(errno, path);
  }
  if (S_ISLNK(entry.st_mode)) return std::nullopt;
  if (!S_ISREG(entry.st_mode)) return MakeFailure(FailureKind::kFileAccessDenied, path);
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return FailureFromErrno(errno, path);
  }
  return std::nullopt;
}

int RenameIn(FileHandle folder, const std::string& from, const std::string& to) {
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

int RemoveFileIn(FileHandle folder, const std::string& name, const FileIdentity& identity) {
  struct stat entry;
  if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (!S_ISREG(entry.st_mode) || IdentityOf(entry) != identity) return 0;
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
  return 0;
}

void AdviseSequentialReading(FileHandle file) noexcept {
  ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void AdviseHugePages(void* memory, std::size_t size) noexcept {
  // madvise takes whole pages: the pages wholly inside the range.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(memory) + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

int WriteToDescriptor(int descriptor, const void* buffer, std::int64_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t put = RetriedOnInterrupt(
        [&] { return ::write(descriptor, in, static_cast<std::size_t>(count)); });
    if (put < 0) return errno;
    if (put == 0) return EIO;
    in += put;
    count -= put;
  }
  return 0;
}

int CloseFile(FileHandle file) {
  // After EINTR the descriptor is closed all the same on Linux.
  if (::close(file) != 0 && errno != EINTR) return errno;
  return 0;
}

void CloseFileQuietly(FileHandle file) noexcept { ::close(file); }

int UsableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  }
  return std::max(1, CPU_COUNT(&allowed));
}

struct Thread::Running {
  std::thread thread;
};

Thread::Thread() = default;
Thread::~Thread() { Join(); }
Thread::Thread(Thread&&) noexcept = default;
Thread& Thread::operator=(Thread&& other) noexcept {
  Join();
  running_ = std::move(other.running_);
  return *this;
}

bool Thread::Start(std::function<void()> body) noexcept {
  if (running_) return false;
  try {
    auto running = std::make_unique<Running>();
    running->thread = std::thread(std::move(body));
    running_ = std::move(running);
    return true;
  } catch (...) {
    // std::system_error when the system gives no thread, std::bad_alloc.
    return false;
  }
}

void Thread::Join() noexcept {
  if (!running_) return;
  if (running_->thread.joinable()) running_->thread.join();
  running_.reset();
}

SharedLibrary LoadSharedLibrary(const char* soname) {
  SharedLibrary library;
  library.handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) {
    const char* why = ::dlerror();
    library.error = why != nullptr ? why : soname;
    // The loader gives words, not a number: these are its words for a
    // mapping or an allocation that the system refused for want of memory.
    for (const char* words :
         {"failed to map segment", "cannot map zero-fill pages", "cannot allocate",
          "Cannot allocate memory", "out of memory", "cannot create shared object descriptor"}) {
      if (library.error.find(words) != std::string::npos) library.out_of_memory = true;
    }
  }
  return library;
}

void* SharedLibraryFunction(void* library, const char* name) { return ::dlsym(library, name); }

bool IsTerminal(int descriptor) { return ::isatty(descriptor) != 0; }

bool IsPathDelimiter(char c) { return c == '/'; }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void KeepFreedBuffersForReuse() {
#if defined(__GLIBC__)
  // glibc maps every block above 128 KiB on its own, until a block that
  // large is freed, and gives back the heap's top beyond 128 KiB: a run
  // that frees no large block early (a DAT read back from the cache, used
  // in place) then maps, faults in and unmaps each archive member's bytes
  // anew, 57,000 page faults and a sixth of the time of an audit of 3,000
  // zipped ROMs. Fixed thresholds keep such blocks in the heap; 32 MiB is
  // the largest glibc takes for mapping.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace kestrix::os

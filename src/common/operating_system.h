// What Kestrix asks of the operating system: files opened, read, written and
// closed by position, folders opened to create files in, the error numbers
// it reports, the terminal check, the path delimiters and the file-size
// signal. Everything here has one definition per system, in
// operating_system_posix.cc for POSIX; a port to another system adds its own
// file and builds that one instead. Nothing here raises: a failure comes
// back as a value.
#ifndef KESTRIX_COMMON_OPERATING_SYSTEM_H_
#define KESTRIX_COMMON_OPERATING_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"

namespace kestrix::os {

// The system's handle of an open file or folder: a descriptor on POSIX.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// What tells one file from another, whatever names lead to it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file as it stood at one moment: which file, how long, and when its bytes
// and its status last changed, in nanoseconds. A file whose version is the
// same is taken to hold the same bytes.
struct FileVersion {
  FileIdentity identity = {};
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileVersion&) const = default;
};

// How an opening went: no failure and the open file, or the failure (naming
// the path) and no file.
struct OpenedFile {
  std::optional<Failure> failure = {};
  FileHandle handle = kNoFile;
  FileIdentity identity = {};
  std::int64_t size = 0;
  // The file's version when it was opened (identity and size as above).
  FileVersion version = {};
  // For a creation that keeps what is there: the name was taken, and
  // nothing was opened or changed.
  bool name_taken = false;
  // For a folder opened with make_missing: it was missing and made.
  bool made = false;
};

// How a read or write went: count bytes moved, and the system's error
// number when it failed after those (0 when it did not).
struct Transfer {
  std::int64_t count = 0;
  int error = 0;
};

// The failure kind of the message table for the system's error number err
// (ENOENT; ENOTDIR, ENAMETOOLONG; EMFILE, ENFILE; EACCES, EPERM, EROFS,
// EISDIR; ENOSPC, EFBIG), else FailureKind::kSystem.
FailureKind FailureKindForErrno(int err);

// Whether the failure says a path that should be a folder is something else.
bool MeansNotAFolder(const Failure& failure);

// The system's own words for its error number err ("No space left on
// device").
std::string SystemErrorText(int err);

// Which file path leads to, through every link; none when it leads
// nowhere (or cannot be looked up).
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// Which file the entry name (one name, no delimiter) of the open folder
// leads to, through every link; none when it leads nowhere.
std::optional<FileIdentity> IdentityIn(FileHandle folder, const std::string& name);

// Opens the existing file for reading only. Anything but a regular file is
// refused (kFileAccessDenied), and a FIFO or device is refused without
// waiting on it.
OpenedFile OpenRegularFileForReading(const std::string& path);

// Opens the folder at path to create files in (OpenedFile::size is 0). With
// make_missing, a missing folder is made first (its parent must exist), and
// taken away again when it then cannot be opened. Anything but a folder at
// path is refused.
OpenedFile OpenFolder(const std::string& path, bool make_missing);

// Removes the folder at path when it is empty and still the folder identity;
// anything else is left as it is. The system's error number when the
// removal failed (ENOTEMPTY for a folder with something in it), else 0.
int RemoveEmptyFolder(const std::string& path, const FileIdentity& identity);

// Opens the file at path for reading from its start to its end: a regular
// file, or a FIFO, which is read as it comes (ReadNext) and has no size
// (OpenedFile::size is -1, and the version is a regular file's only).
// Anything else is refused (kFileAccessDenied).
OpenedFile OpenForStreamReading(const std::string& path);

// Reads up to count bytes from the file's own position on, which it moves:
// for a FIFO, which cannot be read at an offset.
Transfer ReadNext(FileHandle file, void* buffer, std::int64_t count);

// A new file without a name, for reading and writing, in the system's folder
// for temporary files ($TMPDIR, else /tmp): gone, with its bytes, once
// closed, whatever way the program ends.
OpenedFile CreateUnnamedFile();

// What an entry of a folder is. A symbolic link is what it leads to (kOther
// when it leads nowhere) and says it is a link, so that a walk can keep to
// the tree it walks.
enum class EntryKind { kFile, kFolder, kOther };
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
  bool is_link = false;
  // The version of what the entry leads to, as the listing looked it up;
  // none for a link that leads nowhere.
  std::optional<FileVersion> version = {};
};

// The entries of the folder at path ("." and ".." left out), sorted by
// their names' bytes; the failure names path.
struct FolderListing {
  std::optional<Failure> failure = {};
  std::vector<FolderEntry> entries = {};
};
FolderListing ListFolder(const std::string& path);

// Whether path leads to a folder.
bool IsFolder(const std::string& path);

// The value of the environment variable name; none when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// Opens the folder at path (an absolute path) for files only the user may
// read: missing, it is made, and each missing folder above it, with
// permissions 0700. Anything but a folder at path is refused.
OpenedFile OpenPrivateFolder(const std::string& path);

// Creates a new regular file in the open folder, readable and writable by
// the user alone (0600), under a name no entry holds that begins with a dot
// and stem; name receives it.
OpenedFile CreatePrivateTemporaryIn(FileHandle folder, const std::string& stem, std::string& name);

// The version of the regular file name (one name, no delimiter) of the open
// folder, looked up without opening it and never through a symbolic link;
// none for anything else or nothing there.
std::optional<FileVersion> VersionIn(FileHandle folder, const std::string& name);

// The version of the regular file at path, through links as opening it
// goes, looked up without opening it; none for anything else or nothing
// there.
std::optional<FileVersion> VersionOfPath(const std::string& path);

// Today's date in local time, as "2024-05-31".
std::string TodaysDate();

// How a creation treats a name that is already taken.
enum class ExistingName {
  // A regular file or a symbolic link (dangling or not) at the name is
  // removed, never opened, and the creation tried again, so nothing is
  // written through a link or into a file that has other names. Refused,
  // and left as they are: a folder, FIFO, socket or device at the name; a
  // regular file the user may not write; the avoided file or a link to it.
  kReplace,
  // Whatever is at the name stays as it is, untouched and unopened: the
  // result says the name was taken.
  kKeep,
};

// Creates a new, empty regular file called name (one name, no delimiter) in
// the open folder, for reading and writing, with the permissions a plain
// creation gives (0666 less the umask); path is the name the failures give
// it. A name that is avoid's file, or a link leading to it, is refused
// (kFileAccessDenied).
OpenedFile CreateFileIn(FileHandle folder, const std::string& name, const std::string& path,
                        std::optional<FileIdentity> avoid, ExistingName existing);

// Whether CreateFileIn would make name in the open folder under the rule
// existing, without making, opening or removing anything: the failure it
// would give (path naming the file), or name_taken with kKeep. For a file
// written under another name first and moved to name when whole.
OpenedFile CheckNameIn(FileHandle folder, const std::string& name, const std::string& path,
                       std::optional<FileIdentity> avoid, ExistingName existing);

// Gives the file at from (one name in the open folder) the name to, in one
// step, so that to never leads to a part of it. Whatever stands at to is
// treated as CheckNameIn tells: a regular file or a link is replaced by the
// move (kReplace) or kept (kKeep: name_taken, nothing moved), anything else
// refused with its failure. The failure names path.
OpenedFile MoveFileIn(FileHandle folder, const std::string& from, const std::string& to,
                      const std::string& path, std::optional<FileIdentity> avoid,
                      ExistingName existing);

// As CreateFileIn, in the folder part of path, which is opened for the call.
// Paths of PATH_MAX bytes or more are refused as invalid.
OpenedFile CreateNewFile(const std::string& path, std::optional<FileIdentity> avoid);

// Reads up to count bytes from offset on; fewer only at the end of the file
// or on an error.
Transfer ReadAt(FileHandle file, std::int64_t offset, void* buffer, std::int64_t count);

// Writes count bytes from offset on; fewer when the system ran out of room
// (no error) or failed (its error).
Transfer WriteAt(FileHandle file, std::int64_t offset, const void* buffer, std::int64_t count);

// Copies count bytes from offset from_offset of the file from to offset
// to_offset of the file to, inside the system, without passing them through
// this program's memory where it can: copy_file_range, refused between two
// file systems, then sendfile, then reads and writes of 1 MiB. Fewer bytes
// are copied only when from ends first (it may have been cut while it was
// copied) or an error stops the copy, whose number the result gives. Never
// raises; moves neither file's
// position as a file record sees it (to's own offset is used by sendfile).
Transfer CopyBetweenFiles(FileHandle from, std::int64_t from_offset, FileHandle to,
                          std::int64_t to_offset, std::int64_t count) noexcept;

// The file systems two files lie on (FileIdentity::device of each).
struct DevicePair {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  bool operator==(const DevicePair&) const = default;
};

// As above, for files on the devices given: once copy_file_range has been
// refused between two file systems, later copies between the same two, for
// the rest of the process, start with sendfile and spare the refused call.
Transfer CopyBetweenFiles(FileHandle from, std::int64_t from_offset, FileHandle to,
                          std::int64_t to_offset, std::int64_t count, DevicePair devices) noexcept;

// Cuts the file to length bytes; the system's error number when it failed,
// else 0.
int TruncateFile(FileHandle file, std::int64_t length);

// Whether a file of the folder's own may take the place of the entry name
// (one name, no delimiter) of the open folder, by the rules a creation that
// replaces follows (ExistingName::kReplace): none when nothing is there, or
// a symbolic link, or a regular file the user may write; else the failure,
// naming path. Nothing is changed.
std::optional<Failure> MayReplaceIn(FileHandle folder, const std::string& name,
                                    const std::string& path);

// Gives the entry from of the open folder the name to, in one step that
// replaces whatever entry to was (a link itself, never what it leads to).
// The system's error number when it failed, else 0.
int RenameIn(FileHandle folder, const std::string& from, const std::string& to);

// Removes the entry name (one name, no delimiter) of the open folder when it
// is still the file identity, as a creation made it; anything else at the
// name, or nothing, is left as it is. The system's error number when the
// removal failed, else 0.
int RemoveFileIn(FileHandle folder, const std::string& name, const FileIdentity& identity);

// Tells the system that the file will be read from start to end, so that it
// reads ahead further; a hint only, whose failure changes nothing.
void AdviseSequentialReading(FileHandle file) noexcept;
// Asks for the memory to be backed by huge pages where the system gives
// them on request: fewer page faults for a large buffer filled at once.
void AdviseHugePages(void* memory, std::size_t size) noexcept;

// Writes count bytes to the descriptor at its own position (standard output,
// say), a piece at a time as the system takes them; the system's error
// number when it failed, else 0.
int WriteToDescriptor(int descriptor, const void* buffer, std::int64_t count);

// Closes the file; the system's error number when closing failed, else 0.
int CloseFile(FileHandle file);
// Closes the file and ignores any failure.
void CloseFileQuietly(FileHandle file) noexcept;

// How many processors this process may run on (its affinity, as taskset
// sets it); at least 1.
int UsableProcessors();

// A thread of the process that runs one function; it is waited for when it
// goes. Only the work pool (work_pool.h) starts threads.
class Thread {
 public:
  Thread();
  ~Thread();
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;

  // Runs body on a new thread; false, with body never run, when the system
  // gives none (a cap on the address space leaves no room for its stack) or
  // one runs already.
  bool Start(std::function<void()> body) noexcept;
  // Waits for body to end; at once when none was started.
  void Join() noexcept;

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

// A shared library loaded while the program runs: its handle, or null and
// the system's words for why it could not be loaded, and whether that was
// for want of memory (its segments could not be mapped, say, under a limit
// on the process's memory).
struct SharedLibrary {
  void* handle = nullptr;
  std::string error = {};
  bool out_of_memory = false;
};

// Loads the shared library called soname, binding all its functions at
// once, or finds it loaded already; it stays loaded.
SharedLibrary LoadSharedLibrary(const char* soname);

// The address of the function called name in a loaded library; null when it
// has none.
void* SharedLibraryFunction(void* library, const char* name);

// Whether the descriptor (0 standard input, 1 standard output, 2 standard
// error) is a terminal.
bool IsTerminal(int descriptor);

// Whether c separates folders in a path: "/" on POSIX; "\", "/" and ":" on
// Windows.
bool IsPathDelimiter(char c);

// Makes a write past a file-size limit (ulimit -f) fail, so that it reads as
// "Disk full", instead of ending the program; a no-op where the system has
// no such signal.
void IgnoreFileSizeSignal();

// Has the allocator keep freed blocks of up to 32 MiB for reuse rather than
// map each on its own and unmap it when freed; a no-op where the allocator
// cannot be told so.
void KeepFreedBuffersForReuse();

}  // namespace kestrix::os

#endif  // KESTRIX_COMMON_OPERATING_SYSTEM_H_

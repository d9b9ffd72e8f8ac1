// What Kestrix asks of the operating system: files opened, read, written and
// closed by position, the error numbers it reports, the terminal check, the
// path delimiters and the file-size signal. Everything here has one
// definition per system, in operating_system_posix.cc for POSIX; a port to
// another system adds its own file and builds that one instead.
#ifndef KESTRIX_COMMON_OPERATING_SYSTEM_H_
#define KESTRIX_COMMON_OPERATING_SYSTEM_H_

#include <cstdint>
#include <optional>
#include <string>

#include "common/errors.h"

namespace kestrix::os {

// The system's handle of an open file: a file descriptor on POSIX.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

// What tells one file from another, whatever names lead to it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// How an opening went: code 0 and the open file, or an I/O error code and
// no file.
struct OpenedFile {
  int code = 0;
  FileHandle handle = kNoFile;
  FileIdentity identity = {};
  std::int64_t size = 0;
};

// The I/O error for an error number of the system (errno on POSIX): the
// table's code and message where the table maps it (ENOENT 2; ENOTDIR,
// ENAMETOOLONG 3; EMFILE, ENFILE 4; EACCES, EPERM, EROFS, EISDIR 5; ENOSPC,
// EFBIG 101), else a system error that reads "I/O error N" with the number.
EInOutError IoErrorFromErrno(int err);
// Its code alone, for the openings that return a code.
int IoCodeFromErrno(int err);

// Opens the existing file for reading only. Anything but a regular file is
// refused (5), and a FIFO or device is refused without waiting on it.
OpenedFile OpenRegularFileForReading(const std::string& path);

// Creates a new, empty regular file for reading and writing, with the
// permissions a plain creation gives (0666 less the umask); see
// FileRecord::CreateForWriting for what stands at the name and what is
// refused. A name that is the file avoid, or a link leading to it, is
// refused (5).
OpenedFile CreateNewFile(const std::string& path, std::optional<FileIdentity> avoid);

// Reads up to count bytes from offset on; fewer only at the end of the file.
// Raises the system's error.
std::int64_t ReadAt(FileHandle file, std::int64_t offset, void* buffer, std::int64_t count);

// Writes count bytes from offset on and returns how many the system took,
// fewer only when it ran out of room. Raises the system's error when it took
// none.
std::int64_t WriteAt(FileHandle file, std::int64_t offset, const void* buffer, std::int64_t count);

// How a copy between two files went: the bytes copied, and the system's
// error number when an error stopped it (0 when none did).
struct CopyOutcome {
  std::int64_t copied = 0;
  int error = 0;
};

// Copies count bytes from offset from_offset of the file from to offset
// to_offset of the file to, inside the system, without passing them through
// this program's memory where it can: copy_file_range, refused between two
// file systems, then sendfile, then reads and writes of 1 MiB. Fewer bytes
// are copied only when from ends first (it may have been cut while it was
// copied) or an error stops the copy. Never raises; moves neither file's
// position as a file record sees it (to's own offset is used by sendfile).
CopyOutcome CopyBetweenFiles(FileHandle from, std::int64_t from_offset, FileHandle to,
                             std::int64_t to_offset, std::int64_t count) noexcept;

// Tells the system that the file will be read from start to end, so that it
// reads ahead further; a hint only, whose failure changes nothing.
void AdviseSequentialReading(FileHandle file) noexcept;

// Closes the file; raises the system's error when closing failed.
void CloseFile(FileHandle file);
// Closes the file and ignores any failure.
void CloseFileQuietly(FileHandle file) noexcept;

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

}  // namespace kestrix::os

#endif  // KESTRIX_COMMON_OPERATING_SYSTEM_H_

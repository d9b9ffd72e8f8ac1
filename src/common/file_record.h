// The file record: one file, bound to a path, opened and closed by the
// command that uses it, with positions and counts in bytes.
//
// Bind names the file; OpenForReading and the creations open it and never
// raise: they return the failure, if any, and the command decides what it
// means. Every other operation raises EInOutError with a Failure that names
// the record's path: the system's error as it reported it, kFileNotOpen when
// the record is not open, kReadBeyondEndOfFile for a full read that comes up
// short, kNegativeSeek for a negative seek. The system calls themselves are
// in operating_system.h.
#ifndef KESTRIX_COMMON_FILE_RECORD_H_
#define KESTRIX_COMMON_FILE_RECORD_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/operating_system.h"
#include "common/read_buffer.h"
#include "common/result.h"

namespace kestrix {

class OutputFolder;

// What a creation inside a folder made: the file, or nothing, the name being
// taken and kept as it was (os::ExistingName::kKeep).
enum class Creation { kCreated, kNameTaken };

class FileRecord {
 public:
  FileRecord() = default;
  virtual ~FileRecord();
  FileRecord(const FileRecord&) = delete;
  FileRecord& operator=(const FileRecord&) = delete;

  // Makes this a closed record for path. A file still open is closed, and
  // bytes the record held (HoldInMemory, HoldFile) are let go.
  void Bind(const std::string& path);
  const std::string& Path() const { return path_; }

  // Opens the existing file for reading only, at position 0. Anything but a
  // regular file is refused.
  std::optional<Failure> OpenForReading();

  // Makes the record's file the bytes of contents, held in memory, for
  // whatever path it is bound to: every later OpenForReading opens over them
  // and cannot fail, and the path only names the file in failures. An open
  // record reads contents as they are at each read, as a file changed in
  // place is read: Size stays what it was at the opening, and reads past the
  // end of contents come up short. Read, Seek, Size, AtEnd, Position and
  // Close behave, and raise, as for a file opened for reading; a Write raises
  // the error writing to such a file gives; CopyTo writes the bytes into
  // output, whose write errors it raises naming output. Creations still make
  // files on disk. contents must outlive every use of the record. For tests
  // and fuzzing, which spare the disk this way.
  void ServeFromMemory(std::span<const unsigned char> contents);

  // As ServeFromMemory, for bytes the record keeps until it is bound again:
  // the bytes of an archive's member, which no file holds.
  void HoldInMemory(std::vector<unsigned char> contents);

  // The same for file, an open file of size bytes that the record takes over
  // (the unnamed file that holds a large member): every OpenForReading until
  // the record is bound again reads it, as a file opened for reading, and
  // closing the record leaves it open for the next opening.
  void HoldFile(os::FileHandle file, std::int64_t size);

  // Whether the record reads bytes it holds (HoldInMemory, HoldFile) rather
  // than the file its path names: another record bound to the path would
  // not read them.
  bool HoldsItsBytes() const { return holds_bytes_ || held_file_ != os::kNoFile; }

  // Opens the file for reading from its start to its end, a FIFO too
  // (os::OpenForStreamReading): only Read, Close and Size (-1 for a FIFO)
  // apply, and the bytes are read as they come.
  std::optional<Failure> OpenForStreaming();

  // Creates a new, empty regular file for reading and writing, at position 0,
  // with the permissions a plain creation gives (0666 less the umask).
  //
  // The file is always new and always the path's own: the path's folder is
  // opened, and the last name is created in it with O_CREAT | O_EXCL |
  // O_NOFOLLOW, which never opens anything that is already there. When the
  // name is taken by a regular file or a symbolic link (dangling or not),
  // that entry is removed, never opened, and the creation is tried again, so
  // nothing is written through a link or into a file that has other names.
  // Refused, and left as they are: a folder, FIFO, socket or device at the
  // name; a regular file the user may not write; and, when avoid is open, a
  // name that is avoid's file or a link leading to it. Paths of PATH_MAX
  // bytes or more are refused as invalid.
  std::optional<Failure> CreateForWriting(const FileRecord* avoid = nullptr);

  // The same for the file name (one name, no delimiter) inside the folder
  // held open, which is never looked up by its path again; the record is
  // bound to the folder's path joined with name. With os::ExistingName::kKeep
  // a name already taken is left as it is and told, never replaced.
  Result<Creation> CreateInFolder(const OutputFolder& folder, const std::string& name,
                                  const FileRecord* avoid, os::ExistingName existing);

  // The same for a file written whole before it takes name: it is created
  // under a temporary name that no file holds (a dot, name and a number) in
  // the folder, which temporary receives, and moved to name when complete
  // (os::MoveFileIn). The record is bound to the path of name, the one its
  // failures give.
  std::optional<Failure> CreateTemporaryInFolder(const OutputFolder& folder,
                                                 const std::string& name, std::string& temporary);

  bool IsOpen() const { return file_ != os::kNoFile || open_over_memory_; }

  // The version the file had when OpenForReading opened it; none for a
  // record that is closed, open over memory or created.
  const std::optional<os::FileVersion>& OpenedVersion() const { return version_; }

  // Reads up to count bytes from the position straight into buffer, never
  // through the read-ahead: for a file's bytes read once in one piece, which
  // the read-ahead would only copy twice. Returns how many it got (0 at or
  // past the end) and leaves the read-ahead as it was.
  std::int64_t ReadUnbuffered(void* buffer, std::int64_t count);
  // Reads count bytes; fewer raises the I/O error 100.
  void ReadFull(void* buffer, std::int64_t count);
  // Reads up to count bytes; returns how many it got (0 at or past the end).
  // Virtual so that tests can stand in a file that changes while it is read.
  virtual std::int64_t Read(void* buffer, std::int64_t count);
  // Reads up to count bytes from offset on without moving the position or
  // touching the read-ahead, so that a second thread may read the open file
  // while this one uses it; the record must stay open meanwhile. Never
  // raises: a failure comes back as the system's error number.
  os::Transfer ReadShared(std::int64_t offset, void* buffer, std::int64_t count) const;
  // Writes count bytes; returns how many the system took, which is fewer
  // only when it ran out of room.
  std::int64_t Write(const void* buffer, std::int64_t count);
  // Copies count bytes from this file's position to output's position,
  // inside the system where it can (os::CopyBetweenFiles), and moves both
  // positions on by the bytes copied, which it returns: fewer only when this
  // file ends first. An error that stops the copy raises it, naming output
  // when it says the disk is full, else this file. Virtual so that tests can
  // stand in a file that changes while it is copied.
  virtual std::int64_t CopyTo(FileRecord& output, std::int64_t count);

  // Cuts the file to nothing and puts the position at 0.
  void Truncate();

  // Which file is open (for a record open on disk).
  const os::FileIdentity& Identity() const { return identity_; }

  // Tells the system the file will be read through from start to end (a
  // hint; nothing happens when the record is not open).
  void AdviseSequential();

  // Past the end is allowed; a negative position raises 131.
  void Seek(std::int64_t position);
  std::int64_t Position() const;
  std::int64_t Size() const;
  // Position at or beyond the size.
  bool AtEnd() const;

  // Closes the file; raises when the system reports a failure.
  void Close();

 private:
  void CheckOpen() const;
  void CloseQuietly() noexcept;
  // Lets go of the bytes or the file the record keeps.
  void ReleaseHeld() noexcept;
  // Takes over a file just opened; returns the opening's failure.
  std::optional<Failure> Adopt(const os::OpenedFile& opened);
  [[noreturn]] void RaiseSystemError(int err) const;
  std::int64_t ReadFromMemory(void* buffer, std::int64_t count);
  // Reads as they come the bytes of a file opened for streaming.
  std::int64_t ReadStream(void* buffer, std::int64_t count);
  os::Transfer ReadSharedFromMemory(std::int64_t offset, void* buffer, std::int64_t count) const;
  std::int64_t CopyFromMemory(FileRecord& output, std::int64_t count);
  // The open file of record, to be kept from being replaced; none when
  // record is null or closed, or open over memory.
  static std::optional<os::FileIdentity> IdentityOf(const FileRecord* record);

  std::string path_;
  os::FileHandle file_ = os::kNoFile;
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
  // Which file is open, so that a creation can refuse to replace it.
  os::FileIdentity identity_;
  std::optional<os::FileVersion> version_;
  // Read-ahead for the many small sequential reads of a scan; it holds the
  // file's bytes from buffer_start_ for buffer_length_ bytes. Made on the
  // first read that needs it, as large as the file needs, and kept.
  ReadBuffer buffer_;
  std::int64_t buffer_capacity_ = 0;
  std::int64_t buffer_start_ = 0;
  std::int64_t buffer_length_ = 0;
  // Where the latest read ended: a read that goes on from there is sequential.
  std::int64_t last_read_end_ = 0;
  // How many bytes the next refill of the read-ahead asks for; it starts at
  // the smallest size.
  std::int64_t read_ahead_ = 4 * 1024;
  // The file's bytes when they are served from memory (ServeFromMemory), and
  // whether the record is open over them.
  std::optional<std::span<const unsigned char>> memory_;
  bool open_over_memory_ = false;
  // The bytes memory_ views when the record keeps them (HoldInMemory).
  std::vector<unsigned char> held_;
  bool holds_bytes_ = false;
  // The file the record keeps (HoldFile), and its size.
  os::FileHandle held_file_ = os::kNoFile;
  std::int64_t held_file_size_ = 0;
  // Whether the open file is read as a stream (OpenForStreaming).
  bool streaming_ = false;
};

// Closes a file record on every way out of a scope. On the normal path call
// Close() so that a failing close is reported; on the way out of an error the
// error already on its way is the one to report, so the closing is quiet.
class ScopedClose {
 public:
  explicit ScopedClose(FileRecord& file) : file_(file) {}
  ~ScopedClose();
  ScopedClose(const ScopedClose&) = delete;
  ScopedClose& operator=(const ScopedClose&) = delete;

  void Close() { file_.Close(); }

 private:
  FileRecord& file_;
};

}  // namespace kestrix

#endif  // KESTRIX_COMMON_FILE_RECORD_H_

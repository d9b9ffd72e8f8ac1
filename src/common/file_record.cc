#include "common/file_record.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "common/errors.h"
#include "common/output_folder.h"

namespace kestrix {
namespace {

// The read-ahead starts small after a jump, so that a few bytes read there
// (an image's two counts, say) cost little, and doubles with every refill
// while the reads run on. At its largest it makes a scan cost few system
// calls and still stays in the processor's cache while the signature search
// runs over it. Reads of at least the largest size bypass it.
constexpr std::int64_t kReadAheadMin = 4 * 1024;
constexpr std::int64_t kReadAheadMax = 256 * 1024;

}  // namespace

FileRecord::~FileRecord() {
  // Closing must come first: it leaves a held handle alone only while held_file_ still names it.
  // The other way round, file_ would keep the released handle and it would be closed twice.
  CloseQuietly();
  ReleaseHeld();
}

void FileRecord::Bind(const std::string& path) {
  CloseQuietly();
  ReleaseHeld();
  path_ = path;
}

void FileRecord::ReleaseHeld() noexcept {
  if (holds_bytes_) {
    memory_.reset();
    held_ = {};
    holds_bytes_ = false;
  }
  if (held_file_ != os::kNoFile) os::CloseFileQuietly(held_file_);
  held_file_ = os::kNoFile;
}

// Takes over the handle of a successful opening. With neither handle nor failure the record stays
// closed and no failure is returned, which is why CreateInFolder passes name_taken on beside it.
std::optional<Failure> FileRecord::Adopt(const os::OpenedFile& opened) {
  if (opened.failure || opened.handle == os::kNoFile) return opened.failure;
  file_ = opened.handle;
  identity_ = opened.identity;
  size_ = opened.size;
  return std::nullopt;
}

// The sources are tried in a fixed order: memory, then the held handle, then the path. Only the
// path sets version_ and identity_; the held handle is borrowed, so closing the record does not
// close it.
std::optional<Failure> FileRecord::OpenForReading() {
  CloseQuietly();
  if (memory_) {
    open_over_memory_ = true;
    size_ = static_cast<std::int64_t>(memory_->size());
    return std::nullopt;
  }
  if (held_file_ != os::kNoFile) {
    file_ = held_file_;
    size_ = held_file_size_;
    return std::nullopt;
  }
  const os::OpenedFile opened = os::OpenRegularFileForReading(path_);
  if (!opened.failure) version_ = opened.version;
  return Adopt(opened);
}

// The record owns the handle from here on and closes it in ReleaseHeld. It is not open yet;
// OpenForReading makes the handle current.
void FileRecord::HoldFile(os::FileHandle file, std::int64_t size) {
  CloseQuietly();
  ReleaseHeld();
  memory_.reset();
  held_file_ = file;
  held_file_size_ = size;
}

std::optional<Failure> FileRecord::OpenForStreaming() {
  CloseQuietly();
  if (memory_) return OpenForReading();
  const std::optional<Failure> failure = Adopt(os::OpenForStreamReading(path_));
  // Set only after Adopt succeeded, since CloseQuietly has just cleared it; from then on Read
  // takes the streaming way.
  streaming_ = !failure;
  return failure;
}

// Closing does not clear identity_, so it can be left over from an earlier opening. Null or closed
// records, and those open over memory or the held handle, therefore give no identity.
std::optional<os::FileIdentity> FileRecord::IdentityOf(const FileRecord* record) {
  if (record == nullptr || !record->IsOpen() || record->open_over_memory_ ||
      record->file_ == record->held_file_) {
    return std::nullopt;
  }
  return record->identity_;
}

std::optional<Failure> FileRecord::CreateForWriting(const FileRecord* avoid) {
  CloseQuietly();
  return Adopt(os::CreateNewFile(path_, IdentityOf(avoid)));
}

Result<Creation> FileRecord::CreateInFolder(const OutputFolder& folder, const std::string& name,
                                            const FileRecord* avoid, os::ExistingName existing) {
  Bind(folder.PathOf(name));
  const os::OpenedFile opened =
      os::CreateFileIn(folder.Handle(), name, path_, IdentityOf(avoid), existing);
  if (std::optional<Failure> failure = Adopt(opened)) return std::move(*failure);
  return opened.name_taken ? Creation::kNameTaken : Creation::kCreated;
}

// Creates a hidden file beside the final name: for "a.nes" it tries ".a.nes.1.part", then
// ".a.nes.2.part" if that is taken. The record stays bound to the final name, so errors name that
// one, and temporary tells the caller what the file is really called.
std::optional<Failure> FileRecord::CreateTemporaryInFolder(const OutputFolder& folder,
                                                           const std::string& name,
                                                           std::string& temporary) {
  // Short enough beside any name the system takes.
  constexpr std::size_t kNamePart = 200;
  constexpr int kAttempts = 1000;
  Bind(folder.PathOf(name));
  std::string stem(1, '.');
  stem += std::string_view(name).substr(0, kNamePart);
  stem += '.';
  for (int number = 1; number <= kAttempts; ++number) {
    temporary = stem;
    temporary += std::to_string(number);
    temporary += ".part";
    const os::OpenedFile opened =
        os::CreateFileIn(folder.Handle(), temporary, path_, std::nullopt, os::ExistingName::kKeep);
    // Only a taken name leads to another attempt; success and any other failure both end the
    // search.
    if (!opened.name_taken) return Adopt(opened);
  }
  return MakeFailure(FailureKind::kFileAccessDenied, path_);
}

void FileRecord::CheckOpen() const {
  if (!IsOpen()) throw EInOutError(FailureKind::kFileNotOpen, path_);
}

void FileRecord::RaiseSystemError(int err) const {
  throw EInOutError(FailureFromErrno(err, path_));
}

// Leaves the position and the read-ahead as they are and hands an error back in the result instead
// of throwing. The caller sees to it that the record is open.
os::Transfer FileRecord::ReadShared(std::int64_t offset, void* buffer, std::int64_t count) const {
  if (open_over_memory_) return ReadSharedFromMemory(offset, buffer, count);
  return os::ReadAt(file_, offset, buffer, count);
}

std::int64_t FileRecord::Read(void* buffer, std::int64_t count) {
  CheckOpen();
  if (open_over_memory_) return ReadFromMemory(buffer, count);
  if (streaming_) return ReadStream(buffer, count);
  auto* out = static_cast<unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t want = count - done;
    const std::int64_t buffer_end = buffer_start_ + buffer_length_;
    if (position_ >= buffer_start_ && position_ < buffer_end) {
      const std::int64_t take = std::min(want, buffer_end - position_);
      std::memcpy(out + done, buffer_.get() + (position_ - buffer_start_),
                  static_cast<std::size_t>(take));
      position_ += take;
      done += take;
      continue;
    }
    // Large reads and jumps away from the read-ahead go straight to the file,
    // so a title lookup far ahead does not throw away the scan's buffer.
    const bool sequential = position_ == buffer_end || position_ == last_read_end_;
    if (want >= kReadAheadMax || !sequential) {
      const os::Transfer got = os::ReadAt(file_, position_, out + done, want);
      if (got.error != 0) RaiseSystemError(got.error);
      position_ += got.count;
      done += got.count;
      break;
    }
    // Reads that run on from a direct read start the read-ahead again at its
    // smallest; reads that run on from the read-ahead keep it growing.
    if (position_ != buffer_end) read_ahead_ = kReadAheadMin;
    // No larger than the file needs: a small file's read-ahead stays off the
    // pages a large one would map.
    const std::int64_t wanted_capacity = std::clamp(size_, kReadAheadMin, kReadAheadMax);
    if (buffer_capacity_ < wanted_capacity) {
      buffer_ = ReadBuffer(static_cast<std::size_t>(wanted_capacity));
      buffer_capacity_ = wanted_capacity;
    }
    buffer_start_ = position_;
    const os::Transfer got =
        os::ReadAt(file_, position_, buffer_.get(), std::min(read_ahead_, buffer_capacity_));
    if (got.error != 0) RaiseSystemError(got.error);
    buffer_length_ = got.count;
    read_ahead_ = std::min(read_ahead_ * 2, kReadAheadMax);
    if (buffer_length_ == 0) break;
  }
  last_read_end_ = position_;
  return done;
}

// Reads on from wherever the handle stands; position_ only counts the bytes and does not choose
// them. One call may bring less than asked, so it repeats until count is reached or a call brings
// nothing.
std::int64_t FileRecord::ReadStream(void* buffer, std::int64_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const os::Transfer got = os::ReadNext(file_, out + done, count - done);
    if (got.error != 0) RaiseSystemError(got.error);
    if (got.count == 0) break;
    done += got.count;
  }
  position_ += done;
  return done;
}

// Reads at the position in a single call and leaves the read-ahead's contents alone. A negative
// count reads nothing. Setting last_read_end_ lets a following Read count as running on.
std::int64_t FileRecord::ReadUnbuffered(void* buffer, std::int64_t count) {
  CheckOpen();
  const os::Transfer got = ReadShared(position_, buffer, std::max<std::int64_t>(count, 0));
  if (got.error != 0) RaiseSystemError(got.error);
  position_ += got.count;
  last_read_end_ = position_;
  return got.count;
}

void FileRecord::ReadFull(void* buffer, std::int64_t count) {
  // The position has already moved past the bytes that were there when this is thrown.
  if (Read(buffer, count) < count) throw EInOutError(FailureKind::kReadBeyondEndOfFile, path_);
}

std::int64_t FileRecord::Write(const void* buffer, std::int64_t count) {
  CheckOpen();
  // Whatever is buffered no longer matches the file once it is written to.
  buffer_length_ = 0;
  // A single call, which may move fewer bytes than asked; the caller compares the result with
  // count.
  const os::Transfer done = os::WriteAt(file_, position_, buffer, count);
  if (done.error != 0) RaiseSystemError(done.error);
  position_ += done.count;
  // Grows only when the write passes the end: with size 100, 50 bytes written at 80 make it 130,
  // while 50 at 10 leave it at 100.
  size_ = std::max(size_, position_);
  return done.count;
}

std::int64_t FileRecord::CopyTo(FileRecord& output, std::int64_t count) {
  CheckOpen();
  output.CheckOpen();
  if (open_over_memory_) return CopyFromMemory(output, count);
  // The copy writes to output without going through Write, so its read-ahead is dropped here.
  output.buffer_length_ = 0;
  const os::Transfer done =
      os::CopyBetweenFiles(file_, position_, output.file_, output.position_, count,
                           {.from = identity_.device, .to = output.identity_.device});
  // Both positions move before the error is looked at, so they show how far a failed copy came.
  position_ += done.count;
  output.position_ += done.count;
  output.size_ = std::max(output.size_, output.position_);
  if (done.error != 0) {
    // A full disk concerns the file written, so the error names output's path; other errors name
    // this record's.
    if (os::FailureKindForErrno(done.error) == FailureKind::kDiskFull) {
      output.RaiseSystemError(done.error);
    }
    RaiseSystemError(done.error);
  }
  return done.count;
}

void FileRecord::Truncate() {
  CheckOpen();
  buffer_length_ = 0;
  // A record open over memory has no file to cut: the error a write gives.
  if (const int err = os::TruncateFile(file_, 0); err != 0) RaiseSystemError(err);
  // Reached only when the file was really cut; after a failure position and size stand as before.
  position_ = 0;
  size_ = 0;
}

void FileRecord::AdviseSequential() {
  if (IsOpen()) os::AdviseSequentialReading(file_);
}

void FileRecord::Seek(std::int64_t position) {
  CheckOpen();
  if (position < 0) throw EInOutError(FailureKind::kNegativeSeek, path_);
  // No system call is made and the read-ahead is kept, so seeking back into it costs no new read.
  // A position past the end is accepted.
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
  // Goes by the size noted at opening and raised by writes; the system is not asked again.
  return position_ >= size_;
}

void FileRecord::Close() {
  CheckOpen();
  // Nothing of the record's source is closed here, so there is no error to report.
  if (open_over_memory_ || file_ == held_file_) return CloseQuietly();
  const os::FileHandle file = file_;
  // Cleared before the handle is closed, so that when the error is raised the record already
  // counts as closed and its destructor does not close the handle again.
  file_ = os::kNoFile;
  version_.reset();
  buffer_length_ = 0;
  if (const int err = os::CloseFile(file); err != 0) RaiseSystemError(err);
}

// Puts the reading state back to its start, which is why the openings call it first. The buffer's
// memory stays for the next file, and a held handle stays open until ReleaseHeld.
void FileRecord::CloseQuietly() noexcept {
  version_.reset();
  streaming_ = false;
  if (file_ != os::kNoFile && file_ != held_file_) os::CloseFileQuietly(file_);
  file_ = os::kNoFile;
  open_over_memory_ = false;
  position_ = 0;
  size_ = 0;
  buffer_start_ = 0;
  buffer_length_ = 0;
  last_read_end_ = 0;
  read_ahead_ = kReadAheadMin;
}

// An exception leaving a destructor would end the program, so a failed close is dropped here. Code
// that must know whether the close succeeded calls Close itself first; this then finds the record
// closed and does nothing.
ScopedClose::~ScopedClose() {
  if (!file_.IsOpen()) return;
  try {
    file_.Close();
  } catch (const EInOutError&) {
  }
}

}  // namespace kestrix

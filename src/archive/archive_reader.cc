#include "archive/archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "archive/libarchive_functions.h"
#include "common/file_record.h"
#include "common/operating_system.h"

namespace kestrix {

// The archive's bytes are read in pieces this large.
constexpr std::size_t kPieceSize = 256 * 1024;

struct ArchiveCallbacks {
  // A count of 0 tells libarchive that the bytes have ended. The piece handed out is the reader's
  // own buffer, which the next call overwrites.
  static la_ssize_t Read(archive* /*reader*/, void* data, const void** piece) {
    auto& self = *static_cast<ArchiveReader*>(data);
    const os::Transfer got = self.source_.ReadShared(self.offset_, self.piece_.data(),
                                                     static_cast<std::int64_t>(self.piece_.size()));
    if (got.error != 0) {
      self.read_error_ = got.error;
      return ARCHIVE_FATAL;
    }
    self.offset_ += got.count;
    *piece = self.piece_.data();
    return static_cast<la_ssize_t>(got.count);
  }

  static la_int64_t Seek(archive* /*reader*/, void* data, la_int64_t offset, int whence) {
    auto& self = *static_cast<ArchiveReader*>(data);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = self.offset_;
    if (whence == SEEK_END) base = self.size_;
    // For a size of 1000, SEEK_END with -22 gives 978, and SEEK_CUR with 50 from 980 gives 1030,
    // which is cut to 1000. A target before the start is refused.
    const std::int64_t target = base + offset;
    if (target < 0) return ARCHIVE_FATAL;
    self.offset_ = std::min(target, self.size_);
    return self.offset_;
  }

  static la_int64_t Skip(archive* /*reader*/, void* data, la_int64_t request) {
    auto& self = *static_cast<ArchiveReader*>(data);
    // At offset 900 of 1000, a request for 300 skips 100, and the count given back tells
    // libarchive so.
    const std::int64_t skipped = std::clamp<std::int64_t>(request, 0, self.size_ - self.offset_);
    self.offset_ += skipped;
    return skipped;
  }
};

std::string MemberPath(const std::string& archive_path, const std::string& member) {
  return archive_path + "/" + member;
}

ArchiveReader::ArchiveReader(const FileRecord& source, std::string path)
    : source_(source), path_(std::move(path)), piece_(kPieceSize) {}

ArchiveReader::~ArchiveReader() {
  if (reader_ != nullptr) Libarchive().archive_read_free(reader_);
}

Failure ArchiveReader::Broken() const {
  if (read_error_ != 0) return FailureFromErrno(read_error_, path_);
  // libarchive tells memory it could not get ("Out of memory for ZIP
  // decompression") by ENOMEM: no fault of the archive, and told as every
  // other memory that ran out is.
  if (Libarchive().archive_errno(reader_) == ENOMEM) return {.kind = FailureKind::kOutOfMemory};
  const char* words = Libarchive().archive_error_string(reader_);
  return {.kind = FailureKind::kBadArchive,
          .path = path_,
          .member = member_,
          .detail = words != nullptr ? words : "damaged archive"};
}

Result<std::unique_ptr<ArchiveReader>> ArchiveReader::Open(const FileRecord& source,
                                                           ArchiveFormats formats) {
  return Capture([&]() -> Result<std::unique_ptr<ArchiveReader>> {
    const LibarchiveFunctions& la = Libarchive();
    std::unique_ptr<ArchiveReader> self(new ArchiveReader(source, source.Path()));
    self->size_ = source.Size();
    self->reader_ = la.archive_read_new();
    if (self->reader_ == nullptr) return OutOfMemoryFailure();
    archive* const reader = self->reader_;
    if (formats == ArchiveFormats::kZip) {
      la.archive_read_support_format_zip(reader);
    } else {
      la.archive_read_support_filter_all(reader);
      la.archive_read_support_format_all(reader);
      // A lone compressed file is read as an archive of one member.
      la.archive_read_support_format_raw(reader);
    }
    // The callbacks get the object's own address, which stays the same when the unique_ptr is
    // handed on to the caller.
    la.archive_read_set_callback_data(reader, self.get());
    la.archive_read_set_read_callback(reader, ArchiveCallbacks::Read);
    la.archive_read_set_seek_callback(reader, ArchiveCallbacks::Seek);
    la.archive_read_set_skip_callback(reader, ArchiveCallbacks::Skip);
    if (la.archive_read_open1(reader) != ARCHIVE_OK) {
      if (self->read_error_ != 0 || formats == ArchiveFormats::kZip) return self->Broken();
      return std::unique_ptr<ArchiveReader>();
    }
    // The format is known once the first header is read.
    Result<std::optional<ArchiveMember>> first = self->Next();
    const int format = la.archive_format(reader);
    // The raw format accepts plain bytes too. A text file comes out as raw with no filter and is
    // no archive, while a lone gzip file is raw with a filter and is kept.
    const bool plain = (format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW &&
                       la.archive_filter_code(reader, 0) == ARCHIVE_FILTER_NONE;
    if (!first.ok()) return first.failure();
    if (formats == ArchiveFormats::kAny &&
        (plain || (format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_EMPTY)) {
      return std::unique_ptr<ArchiveReader>();
    }
    self->first_ = std::move(*first);
    self->first_pending_ = true;
    return self;
  });
}

Result<std::optional<ArchiveMember>> ArchiveReader::Next() {
  // Open's own call finds nothing pending and reads the header; the caller's first call takes what
  // it left. member_ still names that member, as no other header has been read since.
  if (first_pending_) {
    first_pending_ = false;
    return std::move(first_);
  }
  return Capture([&]() -> Result<std::optional<ArchiveMember>> {
    const LibarchiveFunctions& la = Libarchive();
    archive_entry* entry = nullptr;
    // A damaged header must not be blamed on the member before it.
    member_.clear();
    const int status = la.archive_read_next_header(reader_, &entry);
    if (status == ARCHIVE_EOF) return std::optional<ArchiveMember>();
    // A warning still leaves a usable entry, so just the statuses worse than ARCHIVE_WARN fail.
    if (status < ARCHIVE_WARN) return Broken();
    const char* name = la.archive_entry_pathname(entry);
    ArchiveMember member{.name = name != nullptr ? name : "",
                         .is_file = la.archive_entry_filetype(entry) == AE_IFREG};
    // A lone compressed file has no name inside: it is "data".
    if (member.name.empty()) member.name = "data";
    if (la.archive_entry_size_is_set(entry)) member.size = la.archive_entry_size(entry);
    member_ = member.name;
    return std::optional<ArchiveMember>(std::move(member));
  });
}

Result<std::int64_t> ArchiveReader::Read(void* buffer, std::int64_t count) {
  return Capture([&]() -> Result<std::int64_t> {
    const la_ssize_t got =
        Libarchive().archive_read_data(reader_, buffer, static_cast<std::size_t>(count));
    if (got < 0) return Broken();
    return static_cast<std::int64_t>(got);
  });
}

Status ArchiveReader::OpenMember(FileRecord& record, std::int64_t limit) {
  const std::string path = MemberPath(path_, member_);
  record.Bind(path);
  std::vector<unsigned char> bytes;
  os::FileHandle spill = os::kNoFile;
  std::int64_t total = 0;
  const auto fail = [&](Failure failure) -> Status {
    if (spill != os::kNoFile) os::CloseFileQuietly(spill);
    return failure;
  };
  const Status read = Capture([&]() -> Status {
    std::vector<unsigned char> piece(kPieceSize);
    for (;;) {
      const Result<std::int64_t> got = Read(piece.data(), static_cast<std::int64_t>(piece.size()));
      if (!got.ok()) return got.failure();
      if (*got == 0) return Status();
      if (total + *got > limit) {
        return Failure{.kind = FailureKind::kFileTooLarge, .path = path};
      }
      if (spill == os::kNoFile && total + *got > kMemberInMemoryLimit) {
        const os::OpenedFile unnamed = os::CreateUnnamedFile();
        if (unnamed.failure) return *unnamed.failure;
        spill = unnamed.handle;
        const os::Transfer moved =
            os::WriteAt(spill, 0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        if (moved.error != 0) return FailureFromErrno(moved.error, path);
        if (moved.count < total) return MakeFailure(FailureKind::kDiskFull, path);
        bytes = {};
      }
      if (spill != os::kNoFile) {
        const os::Transfer moved = os::WriteAt(spill, total, piece.data(), *got);
        if (moved.error != 0) return FailureFromErrno(moved.error, path);
        if (moved.count < *got) return MakeFailure(FailureKind::kDiskFull, path);
      } else {
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + *got);
      }
      total += *got;
    }
  });
  if (!read.ok()) return fail(read.failure());
  if (spill != os::kNoFile) {
    record.HoldFile(spill, total);
  } else {
    record.HoldInMemory(std::move(bytes));
  }
  if (std::optional<Failure> failure = record.OpenForReading()) return *failure;
  return Status();
}

}  // namespace kestrix

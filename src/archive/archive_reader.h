// An archive read member by member, through libarchive, from the bytes of a
// file record: a file on disk or bytes in memory. Zip, 7z, tar and its
// compressed forms, and a lone file compressed with gzip, xz, zstd or bzip2
// are recognised by their bytes, never by their names.
#ifndef KESTRIX_ARCHIVE_ARCHIVE_READER_H_
#define KESTRIX_ARCHIVE_ARCHIVE_READER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

struct archive;

namespace kestrix {

class FileRecord;

// A member larger than this is held in an unnamed temporary file rather
// than in memory.
inline constexpr std::int64_t kMemberInMemoryLimit = std::int64_t{64} << 20;

// The formats an archive may have.
enum class ArchiveFormats {
  kZip,  // zip alone
  kAny,  // whatever libarchive reads
};

struct ArchiveMember {
  std::string name;  // as the archive names it
  // A regular file; folders, links and devices are not.
  bool is_file = true;
  // The size the archive gives, where it gives one.
  std::optional<std::int64_t> size = {};
};

// "ARCHIVE/MEMBER": how messages name a member.
std::string MemberPath(const std::string& archive_path, const std::string& member);

class ArchiveReader {
 public:
  // Starts reading the archive whose bytes source (open for reading, and
  // kept open while the reader lives) holds. A value of null when they are
  // no archive of formats; kAny takes a file that is neither archived nor
  // compressed for no archive. The failure, naming source's path, when the
  // bytes cannot be read or libarchive cannot be loaded.
  static Result<std::unique_ptr<ArchiveReader>> Open(const FileRecord& source,
                                                     ArchiveFormats formats);

  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The next member, or none after the last. A damaged archive is a
  // kBadArchive failure naming it.
  Result<std::optional<ArchiveMember>> Next();

  // Reads up to count bytes of the member Next gave last; 0 at its end.
  Result<std::int64_t> Read(void* buffer, std::int64_t count);

  // Makes record's file the whole member Next gave last: record is bound to
  // MemberPath and opened for reading over the bytes, held in memory up to
  // kMemberInMemoryLimit, else in an unnamed temporary file. A member of
  // more than limit bytes is refused (kFileTooLarge) without being read to
  // its end.
  Status OpenMember(FileRecord& record, std::int64_t limit);

  // The archive's path, as source is bound to it.
  const std::string& Path() const { return path_; }

 private:
  ArchiveReader(const FileRecord& source, std::string path);
  Failure Broken() const;
  // libarchive's callbacks, which read the archive's bytes from source_.
  friend struct ArchiveCallbacks;

  const FileRecord& source_;
  std::string path_;
  archive* reader_ = nullptr;
  std::int64_t offset_ = 0;
  std::int64_t size_ = 0;
  // The system's error number of the last read that failed, for its words.
  int read_error_ = 0;
  std::vector<unsigned char> piece_;
  // The member Next gave last, and the first, read ahead by Open to tell
  // the format.
  std::string member_;
  std::optional<ArchiveMember> first_;
  bool first_pending_ = false;
};

}  // namespace kestrix

#endif  // KESTRIX_ARCHIVE_ARCHIVE_READER_H_

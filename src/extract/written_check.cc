#include "extract/written_check.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_record.h"

namespace kestrix {
namespace {

void Compare(std::vector<WrittenMismatch>& mismatches, const char* what,
             const std::optional<std::string>& file, std::string_view entry) {
  if (entry.empty()) return;
  const std::string value = file.value_or("");
  if (value != entry) mismatches.push_back({what, value, std::string(entry)});
}

}  // namespace

std::vector<WrittenMismatch> CompareWithEntry(const RomHashes& file, const DatRom& entry,
                                              bool headered) {
  std::vector<WrittenMismatch> mismatches;
  // With a 16-byte header, a file of 40976 bytes counts as 40976 when headered, else as 40960.
  const std::int64_t size = headered ? file.length : file.length - file.header_length;
  if (entry.size >= 0 && size != entry.size) {
    mismatches.push_back({"size", std::to_string(size), std::to_string(entry.size)});
  }
  Compare(mismatches, "crc32", headered ? file.crc32_headered : file.crc32, entry.crc32);
  Compare(mismatches, "md5", headered ? file.md5_headered : file.md5, entry.md5);
  Compare(mismatches, "sha1", headered ? file.sha1_headered : file.sha1, entry.sha1);
  Compare(mismatches, "sha256", headered ? file.sha256_headered : file.sha256, entry.sha256);
  return mismatches;
}

std::vector<WrittenMismatch> CheckWrittenFile(FileRecord& file, const DatRom& entry, bool headered,
                                              int header_length) {
  // Only the checksums the entry gives are made.
  HashSelection wanted;
  if (headered) {
    wanted.md5_headered = !entry.md5.empty();
    wanted.sha1_headered = !entry.sha1.empty();
    wanted.sha256_headered = !entry.sha256.empty();
  } else {
    wanted.md5 = !entry.md5.empty();
    wanted.sha256 = !entry.sha256.empty();
  }
  RomDigest digest(wanted, header_length);
  std::vector<unsigned char> block(256 * 1024);
  file.Seek(0);
  for (;;) {
    const std::int64_t got = file.Read(block.data(), static_cast<std::int64_t>(block.size()));
    if (got == 0) break;
    // A read may fill only part of the block; what an earlier read left after those bytes must
    // stay out of the digest.
    digest.Update(std::span<const unsigned char>(block.data(), static_cast<std::size_t>(got)));
  }
  return CompareWithEntry(digest.Finish(), entry, headered);
}

}  // namespace kestrix

// Archives built in a test, with libarchive's writer: DATs and ROMs packed
// the way they are downloaded.
#ifndef KESTRIX_TESTS_SUPPORT_ZIP_ARCHIVE_H_
#define KESTRIX_TESTS_SUPPORT_ZIP_ARCHIVE_H_

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack_builder/pack_builder.h"

namespace kestrix::testing {

struct ZipMember {
  std::string name;
  std::string bytes;
  // Whether the member's size is given to the writer before its bytes.
  bool size_known = true;
  // Written as this many copies of bytes, so a large member need not be
  // held whole.
  std::size_t repeat = 1;
};

// Writes an archive of members to path in libarchive's format called format
// ("zip", "7zip", "pax", "raw" for a lone compressed file), compressed with
// its filter called filter ("gzip", "xz", "zstd"; none when empty).
inline void WriteArchive(const std::string& path, const std::string& format,
                         const std::string& filter, const std::vector<ZipMember>& members) {
  struct FreeWriter {
    void operator()(archive* writer) const { archive_write_free(writer); }
  };
  const std::unique_ptr<archive, FreeWriter> writer(archive_write_new());
  if (archive_write_set_format_by_name(writer.get(), format.c_str()) != ARCHIVE_OK ||
      (!filter.empty() &&
       archive_write_add_filter_by_name(writer.get(), filter.c_str()) != ARCHIVE_OK)) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
  if (format == "zip") archive_write_zip_set_compression_deflate(writer.get());
  if (archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
  for (const ZipMember& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    if (member.size_known) {
      archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size() * member.repeat));
    } else {
      archive_entry_unset_size(entry);
    }
    archive_write_header(writer.get(), entry);
    for (std::size_t i = 0; i < member.repeat; ++i) {
      archive_write_data(writer.get(), member.bytes.data(), member.bytes.size());
    }
    archive_entry_free(entry);
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer.get()));
  }
}

// Writes a zip archive of members, deflated, to path.
inline void WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
  WriteArchive(path, "zip", "", members);
}

// Makes the archive at path claim, in its central directory, that member
// inflates to claimed bytes: a bomb that hides how large it is.
inline void ClaimSize(const std::string& path, const std::string& member, std::uint32_t claimed) {
  Bytes bytes = ReadWholeFile(path);
  const std::string signature = "PK\x01\x02";
  for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (!std::equal(signature.begin(), signature.end(), bytes.begin() + at)) continue;
    const std::size_t name_length = bytes[at + 28] | bytes[at + 29] << 8;
    if (std::string(bytes.begin() + at + 46, bytes.begin() + at + 46 + name_length) != member) {
      continue;
    }
    for (int i = 0; i < 4; ++i) bytes[at + 24 + i] = static_cast<unsigned char>(claimed >> (8 * i));
    WriteFile(path, bytes);
    return;
  }
  throw std::runtime_error("no member " + member);
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_ZIP_ARCHIVE_H_

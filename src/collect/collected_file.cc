#include "collect/collected_file.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/output_folder.h"
#include "extract/written_check.h"

namespace kestrix {

std::string_view HeaderWrittenWord(HeaderWritten header) {
  switch (header) {
    case HeaderWritten::kDat:
      return "dat";
    case HeaderWritten::kOwn:
      return "own";
    case HeaderWritten::kNone:
      break;
  }
  return "none";
}

CollectedFile MakeCollectedFile(const ImageDescription& description,
                                std::span<const unsigned char> rom, HeaderChoice choice,
                                const DatRom* entry, const DatMatch* match) {
  const int own_length = description.headerless ? 0 : kHeaderLength;
  const std::size_t length = std::min(rom.size(), static_cast<std::size_t>(std::max<std::int64_t>(
                                                      description.hashes.length, own_length)));
  const std::size_t body_start = std::min(length, static_cast<std::size_t>(own_length));
  const std::span<const unsigned char> body = rom.subspan(body_start, length - body_start);

  std::optional<HeaderBytes> header;
  HeaderWritten written = HeaderWritten::kNone;
  if (choice == HeaderChoice::kDat && entry != nullptr && description.dat_header) {
    header = *description.dat_header;
    written = HeaderWritten::kDat;
  } else if (choice != HeaderChoice::kNone && own_length > 0) {
    header.emplace();
    std::copy_n(rom.begin(), std::min(rom.size(), header->size()), header->begin());
    written = HeaderWritten::kOwn;
  }

  CollectedFile file;
  file.header = written;
  if (description.hashes.header_length == own_length &&
      static_cast<std::int64_t>(body.size()) == description.hashes.length - own_length) {
    file.body_sha1 = description.hashes.sha1;
  }
  file.header_length = header ? kHeaderLength : 0;
  file.bytes.resize(static_cast<std::size_t>(file.header_length) + body.size());
  if (header) std::copy(header->begin(), header->end(), file.bytes.begin());
  std::copy(body.begin(), body.end(),
            file.bytes.begin() + static_cast<std::ptrdiff_t>(file.header_length));

  // The header the entry's checksums cover: the DAT's own, else the one the
  // image was matched with.
  std::optional<HeaderBytes> entry_header = description.dat_header;
  if (!entry_header && own_length > 0 && !description.found_with_dat_header) {
    entry_header = description.header;
  }
  const bool entry_form =
      entry != nullptr && match != nullptr &&
      (match->headered ? header && entry_header && *header == *entry_header : true);
  // The bytes the description hashed: the ROM as it came, its own header
  // first unless it has none.
  const bool whole_as_described =
      body.size() + static_cast<std::size_t>(own_length) == length &&
      static_cast<std::int64_t>(length) == description.hashes.length &&
      (own_length == 0 ? file.header_length == 0
                       : header && std::equal(header->begin(), header->end(), rom.begin()));
  if (entry_form) {
    file.expected = OwnedDatRom::CopyOf(*entry);
    file.headered_check = match->headered;
    // The size, the CRC-32 and the strongest checksum the entry gives tell
    // the file; a weaker one beside SHA-1 would only cost another pass.
    if (!file.expected.sha1.empty()) {
      file.expected.md5.clear();
      file.expected.sha256.clear();
    }
    // The checksums of the part the check covers, as the description made
    // them: of every byte when headered, else of those after the header.
    // Those the check compares are the ones to know, not an MD5 beside the
    // SHA-1 that the description never made.
    const bool part_as_described =
        match->headered
            ? whole_as_described && description.hashes.sha1_headered
            : static_cast<std::int64_t>(body.size()) == description.hashes.length - own_length;
    file.checksums_known =
        part_as_described && !entry->sha1.empty() &&
        CompareWithEntry(description.hashes, file.expected.View(), match->headered).empty();
  } else {
    file.expected = OwnedDatRom{.name = entry != nullptr ? std::string(entry->name) : std::string(),
                                .size = static_cast<std::int64_t>(body.size()),
                                .crc32 = description.hashes.crc32,
                                .sha1 = description.hashes.sha1};
    file.headered_check = false;
    file.checksums_known =
        static_cast<std::int64_t>(body.size()) == description.hashes.length - own_length;
  }
  return file;
}

bool ReadsBackAs(FileRecord& file, std::span<const unsigned char> bytes) {
  // One byte more than bytes: a file that runs on is told too.
  std::vector<unsigned char> block(std::min<std::size_t>(bytes.size(), 256 * 1024) + 1);
  std::size_t at = 0;
  for (;;) {
    const os::Transfer got = file.ReadShared(static_cast<std::int64_t>(at), block.data(),
                                             static_cast<std::int64_t>(block.size()));
    if (got.error != 0) throw EInOutError(FailureFromErrno(got.error, file.Path()));
    const auto count = static_cast<std::size_t>(got.count);
    if (count == 0) return at == bytes.size();
    if (count > bytes.size() - at || std::memcmp(block.data(), bytes.data() + at, count) != 0) {
      return false;
    }
    at += count;
  }
}

bool FolderHoldsExactly(const OutputFolder& folder, const std::string& name,
                        std::span<const unsigned char> bytes) {
  FileRecord file;
  file.Bind(folder.PathOf(name));
  if (file.OpenForReading()) return false;
  try {
    ScopedClose closer(file);
    if (file.Size() != static_cast<std::int64_t>(bytes.size())) return false;
    std::vector<unsigned char> block(std::min<std::size_t>(bytes.size(), 256 * 1024));
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::int64_t got =
          file.ReadUnbuffered(block.data(), static_cast<std::int64_t>(block.size()));
      const auto count = static_cast<std::size_t>(got);
      if (got <= 0 || count > bytes.size() - at ||
          std::memcmp(block.data(), bytes.data() + at, count) != 0) {
        return false;
      }
      at += count;
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace kestrix

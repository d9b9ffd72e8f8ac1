#include "dat/dat_sources.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "archive/archive_reader.h"
#include "common/file_record.h"
#include "common/operating_system.h"
#include "common/result.h"
#include "dat/dat_cache.h"
#include "dat/dat_loader.h"

namespace kestrix {
namespace {

// A DAT's text is read in pieces this large.
constexpr std::int64_t kPieceSize = 256 * 1024;

// A DAT names its first game long before this far into its text; text that
// holds none by then is refused rather than read on.
constexpr std::int64_t kGamelessLimit = std::int64_t{64} << 20;

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EndsWithAny(std::string_view name, std::initializer_list<std::string_view> endings) {
  const std::string lower = LowerCase(name);
  return std::any_of(endings.begin(), endings.end(),
                     [&](std::string_view ending) { return lower.ends_with(ending); });
}

Failure BadDat(const std::string& path, std::string detail, std::string member = {}) {
  return {.kind = FailureKind::kBadDat,
          .path = path,
          .member = std::move(member),
          .detail = std::move(detail)};
}

std::string MiB(std::int64_t limit) {
  return limit % (1024 * 1024) == 0 ? std::to_string(limit / (1024 * 1024)) + " MiB"
                                    : std::to_string(limit) + " bytes";
}

std::string TooLarge(std::int64_t limit) { return "larger than " + MiB(limit) + "; not read"; }

bool LooksLikeZip(std::string_view bytes) {
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
         bytes.starts_with("PK\x07\x08");
}

// Where a DAT's text comes from, a piece at a time: up to count bytes into
// buffer, 0 at its end.
using ReadPiece = std::function<Result<std::int64_t>(char* buffer, std::int64_t count)>;

// Reads and parses one DAT's text, named path (and member, inside an
// archive), as it comes. too_long words the failure of a text longer than
// limit.
Result<DatFile> ReadDat(const ReadPiece& read, const std::string& path, const std::string& member,
                        std::int64_t limit, const std::string& too_long) {
  Result<DatFile> dat = Capture([&]() -> Result<DatFile> {
    DatStream stream(member.empty() ? path : member);
    std::vector<char> piece(kPieceSize);
    std::int64_t total = 0;
    for (;;) {
      const Result<std::int64_t> got = read(piece.data(), kPieceSize);
      if (!got.ok()) return got.failure();
      if (*got == 0) break;
      total += *got;
      // A bomb is stopped here, however small its compressed form.
      if (total > limit) return BadDat(path, too_long, member);
      stream.Feed(std::string_view(piece.data(), static_cast<std::size_t>(*got)));
      if (total > kGamelessLimit && stream.GameCount() == 0) {
        return BadDat(path, "no game in its first " + MiB(kGamelessLimit) + "; refused", member);
      }
    }
    return stream.Finish();
  });
  if (!dat.ok() && dat.failure().kind == FailureKind::kBadDat) {
    dat.failure().path = path;
    dat.failure().member = member;
  }
  return dat;
}

void Keep(Result<DatFile> dat, DatSourceLoad& load) {
  if (dat.ok()) {
    load.dats.push_back(std::move(*dat));
  } else {
    load.failures.push_back(std::move(dat.failure()));
  }
}

void LoadArchive(const FileRecord& file, std::int64_t limit, DatSourceLoad& load) {
  const std::string& path = file.Path();
  Result<std::unique_ptr<ArchiveReader>> opened = ArchiveReader::Open(file, ArchiveFormats::kZip);
  const auto broken = [&](Failure failure) {
    // A damaged archive of DATs is a DAT that cannot be read.
    if (failure.kind == FailureKind::kBadArchive) failure.kind = FailureKind::kBadDat;
    load.failures.push_back(std::move(failure));
  };
  if (!opened.ok()) return broken(opened.failure());
  ArchiveReader& reader = **opened;
  bool any = false;
  for (;;) {
    Result<std::optional<ArchiveMember>> next = reader.Next();
    if (!next.ok()) return broken(next.failure());
    if (!next->has_value()) break;
    const ArchiveMember& member = **next;
    if (!member.is_file || !EndsWithAny(member.name, {".dat", ".xml"})) continue;
    any = true;
    if (member.size && *member.size > limit) {
      load.failures.push_back(BadDat(path, TooLarge(limit), member.name));
      continue;
    }
    Result<DatFile> dat =
        ReadDat([&](char* buffer, std::int64_t count) { return reader.Read(buffer, count); }, path,
                member.name, limit, "inflates beyond " + MiB(limit) + "; refused");
    if (!dat.ok() && dat.failure().kind == FailureKind::kBadArchive) {
      return broken(dat.failure());
    }
    Keep(std::move(dat), load);
  }
  if (!any) load.failures.push_back(MakeFailure(FailureKind::kNoDatInArchive, path));
}

// The bytes of a FIFO, read whole (up to the limit) so that they can be
// looked at more than once.
Status HoldStream(FileRecord& file, std::int64_t limit) {
  return Capture([&]() -> Status {
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> piece(kPieceSize);
    for (;;) {
      const std::int64_t got = file.Read(piece.data(), kPieceSize);
      if (got == 0) break;
      if (static_cast<std::int64_t>(bytes.size()) + got > limit) {
        return BadDat(file.Path(), TooLarge(limit));
      }
      bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
    }
    file.HoldInMemory(std::move(bytes));
    if (std::optional<Failure> failure = file.OpenForReading()) return *failure;
    return Status();
  });
}

// A DAT file or a zip archive of them.
void LoadFile(const std::string& path, std::int64_t limit, DatSourceLoad& load) {
  FileRecord file;
  file.Bind(path);
  if (std::optional<Failure> failure = file.OpenForStreaming()) {
    load.failures.push_back(std::move(*failure));
    return;
  }
  if (file.Size() < 0) {
    if (Status held = HoldStream(file, limit); !held.ok()) {
      load.failures.push_back(held.failure());
      return;
    }
  } else if (file.Size() > limit) {
    load.failures.push_back(BadDat(path, TooLarge(limit)));
    return;
  }
  // A file on disk loaded before, unchanged since, is read back from the
  // cache; one loaded now is kept there when all of it could be read.
  const std::optional<os::FileVersion> version =
      file.HoldsItsBytes() ? std::nullopt : file.OpenedVersion();
  if (version) {
    if (std::optional<std::vector<DatFile>> cached = ReadCachedDats(*version, path, limit)) {
      for (DatFile& dat : *cached) load.dats.push_back(std::move(dat));
      return;
    }
  }
  DatSourceLoad own;
  char start[4] = {};
  const os::Transfer peeked = file.ReadShared(0, start, sizeof start);
  if (LooksLikeZip(std::string_view(start, static_cast<std::size_t>(peeked.count))) ||
      EndsWithAny(path, {".zip"})) {
    LoadArchive(file, limit, own);
  } else {
    Keep(ReadDat(
             [&](char* buffer, std::int64_t count) {
               return Capture([&] { return file.Read(buffer, count); });
             },
             path, {}, limit, TooLarge(limit)),
         own);
  }
  if (version && own.failures.empty()) CacheDats(*version, path, limit, own.dats);
  for (DatFile& dat : own.dats) load.dats.push_back(std::move(dat));
  for (Failure& failure : own.failures) load.failures.push_back(std::move(failure));
}

void LoadFolder(const std::string& path, std::int64_t limit, DatSourceLoad& load) {
  const os::FolderListing listing = os::ListFolder(path);
  if (listing.failure) {
    load.failures.push_back(*listing.failure);
    return;
  }
  const std::string folder = path.ends_with('/') ? path : path + '/';
  bool any = false;
  for (const os::FolderEntry& entry : listing.entries) {
    if (entry.kind != os::EntryKind::kFile || !EndsWithAny(entry.name, {".dat", ".xml", ".zip"})) {
      continue;
    }
    any = true;
    LoadFile(folder + entry.name, limit, load);
  }
  if (!any) load.failures.push_back(BadDat(path, "no DAT file in the folder"));
}

}  // namespace

DatSourceLoad LoadDatSource(const std::string& path, std::int64_t size_limit) {
  DatSourceLoad load;
  if (os::IsFolder(path)) {
    LoadFolder(path, size_limit, load);
  } else {
    LoadFile(path, size_limit, load);
  }
  return load;
}

}  // namespace kestrix

#include "dat/dat_sources.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "common/errors.h"
#include "dat/dat_loader.h"
#include "dat/libarchive_functions.h"

namespace kestrix {
namespace {

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, CloseStream>;

struct FreeArchive {
  void operator()(archive* reader) const { Libarchive().archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, FreeArchive>;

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

// The whole of the file at path, a FIFO too, up to the size limit.
std::string ReadInput(const std::string& path, std::int64_t limit, DatSourceLoad& load,
                      bool& read) {
  read = false;
  errno = 0;
  const Stream stream(std::fopen(path.c_str(), "rb"));
  if (!stream) {
    load.failures.push_back(FailureFromErrno(errno != 0 ? errno : EIO, path));
    return {};
  }
  // Room for a regular file's bytes up front (a hint: its size may change),
  // so that the text is not copied again each time it grows.
  std::string text;
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path, size_error);
  if (!size_error) {
    text.reserve(static_cast<std::size_t>(
        std::min<std::uintmax_t>(size, static_cast<std::uintmax_t>(limit)) + 1));
  }
  char piece[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(piece, 1, sizeof piece, stream.get());
    text.append(piece, got);
    if (static_cast<std::int64_t>(text.size()) > limit) {
      load.failures.push_back(BadDat(path, TooLarge(limit)));
      return {};
    }
    if (got < sizeof piece) break;
  }
  if (std::ferror(stream.get())) {
    load.failures.push_back(FailureFromErrno(errno != 0 ? errno : EIO, path));
    return {};
  }
  read = true;
  return text;
}

// Parses text as the DAT called name (the file's name, or the member's);
// a parse error becomes a failure about path and member.
void ParseInto(std::string_view text, const std::string& path, const std::string& member,
               DatSourceLoad& load) {
  try {
    load.dats.push_back(ParseDat(text, member.empty() ? path : member));
  } catch (const Exception& error) {
    Failure failure = error.failure();
    failure.path = path;
    failure.member = member;
    load.failures.push_back(std::move(failure));
  }
}

bool LooksLikeZip(std::string_view bytes) {
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
         bytes.starts_with("PK\x07\x08");
}

// The member's bytes, inflated as far as the limit; false after a failure
// was told.
bool ReadMember(archive* reader, const std::string& path, const std::string& member,
                std::int64_t limit, std::string& text, DatSourceLoad& load) {
  text.clear();
  char piece[64 * 1024];
  for (;;) {
    const la_ssize_t got = Libarchive().archive_read_data(reader, piece, sizeof piece);
    if (got < 0) {
      load.failures.push_back(BadDat(path, Libarchive().archive_error_string(reader), member));
      return false;
    }
    if (got == 0) return true;
    // A bomb is stopped here, however small its compressed form.
    if (static_cast<std::int64_t>(text.size()) + got > limit) {
      load.failures.push_back(BadDat(path, "inflates beyond " + MiB(limit) + "; refused", member));
      return false;
    }
    text.append(piece, static_cast<std::size_t>(got));
  }
}

void LoadArchive(const std::string& bytes, const std::string& path, std::int64_t limit,
                 DatSourceLoad& load) {
  const ArchiveReader reader(Libarchive().archive_read_new());
  if (!reader) throw std::bad_alloc();
  Libarchive().archive_read_support_format_zip(reader.get());
  if (Libarchive().archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) !=
      ARCHIVE_OK) {
    load.failures.push_back(BadDat(path, Libarchive().archive_error_string(reader.get())));
    return;
  }
  bool any = false;
  std::string text;
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = Libarchive().archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      load.failures.push_back(BadDat(path, Libarchive().archive_error_string(reader.get())));
      return;
    }
    const char* name = Libarchive().archive_entry_pathname(entry);
    const std::string member = name != nullptr ? name : "";
    if (Libarchive().archive_entry_filetype(entry) != AE_IFREG ||
        !EndsWithAny(member, {".dat", ".xml"})) {
      continue;
    }
    any = true;
    if (Libarchive().archive_entry_size_is_set(entry) &&
        Libarchive().archive_entry_size(entry) > limit) {
      load.failures.push_back(BadDat(path, TooLarge(limit), member));
      continue;
    }
    if (ReadMember(reader.get(), path, member, limit, text, load)) {
      ParseInto(text, path, member, load);
    }
  }
  if (!any) load.failures.push_back(MakeFailure(FailureKind::kNoDatInArchive, path));
}

// A DAT file or a zip archive of them.
void LoadFile(const std::string& path, std::int64_t limit, DatSourceLoad& load) {
  bool read = false;
  const std::string bytes = ReadInput(path, limit, load, read);
  if (!read) return;
  if (LooksLikeZip(bytes) || EndsWithAny(path, {".zip"})) {
    LoadArchive(bytes, path, limit, load);
  } else {
    ParseInto(bytes, path, {}, load);
  }
}

void LoadFolder(const std::string& path, std::int64_t limit, DatSourceLoad& load) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code kind_error;
    if (it->is_regular_file(kind_error) && EndsWithAny(name, {".dat", ".xml", ".zip"})) {
      names.push_back(name);
    }
  }
  if (error) {
    load.failures.push_back(FailureFromErrno(error.value(), path));
    return;
  }
  if (names.empty()) {
    load.failures.push_back(BadDat(path, "no DAT file in the folder"));
    return;
  }
  std::sort(names.begin(), names.end());
  const std::string folder = path.ends_with('/') ? path : path + '/';
  for (const std::string& name : names) LoadFile(folder + name, limit, load);
}

}  // namespace

DatSourceLoad LoadDatSource(const std::string& path, std::int64_t size_limit) {
  DatSourceLoad load;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    LoadFolder(path, size_limit, load);
  } else {
    LoadFile(path, size_limit, load);
  }
  return load;
}

}  // namespace kestrix

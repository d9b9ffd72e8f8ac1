#include "common/whole_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/operating_system.h"
#include "common/output_folder.h"
#include "common/text.h"

namespace kestrix {
namespace {

// Temporary names are tried in turn until one is free; a name that stays
// taken so many times is given up.
constexpr int kTemporaryAttempts = 100;

// ".kestrix-R-N.tmp", R drawn once per process: hidden, and short whatever
// the final name's length.
std::string TemporaryName() {
  // The atomic counter gives threads of one process different names; the random number sets
  // processes apart.
  static const unsigned run = std::random_device{}();
  static std::atomic<unsigned> counter{0};
  return ".kestrix-" + std::to_string(run) + "-" + std::to_string(counter++) + ".tmp";
}

WholeFileWrite NotBegun(Failure failure) { return {std::move(failure), true}; }

}  // namespace

WholeFileWrite WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string folder_path = ExtractFilePath(path);
  OutputFolder folder;
  if (std::optional<Failure> failure = folder.Open(folder_path)) {
    failure->path = path;
    return NotBegun(std::move(*failure));
  }
  WholeFileWrite written = WriteWholeFileIn(folder, path.substr(folder_path.size()), bytes);
  // Named as given, which may spell the folder otherwise than its prefix.
  if (written.failure) written.failure->path = path;
  return written;
}

TemporaryWrite WriteTemporaryIn(const OutputFolder& folder, const std::string& name,
                                std::string_view bytes, const WrittenFileCheck& check) {
  const std::string path = folder.PathOf(name);
  if (std::optional<Failure> failure = os::MayReplaceIn(folder.Handle(), name, path)) {
    return {NotBegun(std::move(*failure))};
  }

  FileRecord file;
  std::string temporary;
  for (int attempt = 0; attempt < kTemporaryAttempts && temporary.empty(); ++attempt) {
    const std::string candidate = TemporaryName();
    Result<Creation> created =
        file.CreateInFolder(folder, candidate, nullptr, os::ExistingName::kKeep);
    if (!created) {
      Failure failure = std::move(created.failure());
      failure.path = path;
      return {NotBegun(std::move(failure))};
    }
    if (*created == Creation::kCreated) temporary = candidate;
  }
  if (temporary.empty()) return {NotBegun(MakeFailure(FailureKind::kFileAccessDenied, path))};

  TemporaryWrite written;
  written.temporary = temporary;
  written.identity = file.Identity();
  try {
    ScopedClose closer(file);
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (file.Write(bytes.data(), size) != size) {
      throw EInOutError(FailureKind::kDiskFull, path);
    }
    written.outcome.refused_by_check = check && !check(file);
    closer.Close();
  } catch (const Exception& error) {
    written.outcome.failure = error.failure();
    written.outcome.failure->path = path;
  }
  if (written.outcome.failure || written.outcome.refused_by_check) RemoveTemporary(folder, written);
  return written;
}

std::optional<Failure> NameTemporary(const OutputFolder& folder, TemporaryWrite& written,
                                     const std::string& name, os::ExistingName existing) {
  if (written.temporary.empty()) return std::nullopt;
  const std::string path = folder.PathOf(name);
  std::optional<Failure> failure;
  if (existing == os::ExistingName::kKeep) {
    os::OpenedFile moved =
        os::MoveFileIn(folder.Handle(), written.temporary, name, path, std::nullopt, existing);
    failure = moved.name_taken ? FailureFromErrno(EEXIST, path) : std::move(moved.failure);
  } else if (const int err = os::RenameIn(folder.Handle(), written.temporary, name); err != 0) {
    failure = FailureFromErrno(err, path);
  }
  if (failure) {
    RemoveTemporary(folder, written);
    return failure;
  }
  written.temporary.clear();
  return std::nullopt;
}

void RemoveTemporary(const OutputFolder& folder, TemporaryWrite& written) {
  if (written.temporary.empty()) return;
  os::RemoveFileIn(folder.Handle(), written.temporary, written.identity);
  written.temporary.clear();
}

WholeFileWrite WriteWholeFileIn(const OutputFolder& folder, const std::string& name,
                                std::string_view bytes, const WrittenFileCheck& check) {
  TemporaryWrite written = WriteTemporaryIn(folder, name, bytes, check);
  if (written.temporary.empty()) return written.outcome;
  written.outcome.failure = NameTemporary(folder, written, name);
  return written.outcome;
}

}  // namespace kestrix

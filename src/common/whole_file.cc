#include "common/whole_file.h"

#include <atomic>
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

WholeFileWrite WriteWholeFileIn(const OutputFolder& folder, const std::string& name,
                                std::string_view bytes, const WrittenFileCheck& check) {
  const std::string path = folder.PathOf(name);
  if (std::optional<Failure> failure = os::MayReplaceIn(folder.Handle(), name, path)) {
    return NotBegun(std::move(*failure));
  }

  FileRecord file;
  std::string temporary;
  for (int attempt = 0; attempt < kTemporaryAttempts && temporary.empty(); ++attempt) {
    const std::string candidate = TemporaryName();
    const CreateOutcome created =
        file.CreateInFolder(folder, candidate, nullptr, os::ExistingName::kKeep);
    if (created.failure) {
      Failure failure = *created.failure;
      failure.path = path;
      return NotBegun(std::move(failure));
    }
    if (!created.name_taken) temporary = candidate;
  }
  if (temporary.empty()) return NotBegun(MakeFailure(FailureKind::kFileAccessDenied, path));

  const os::FileIdentity created = file.Identity();
  std::optional<Failure> failure;
  bool refused = false;
  try {
    ScopedClose closer(file);
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (file.Write(bytes.data(), size) != size) {
      throw EInOutError(FailureKind::kDiskFull, path);
    }
    refused = check && !check(file);
    closer.Close();
    if (!refused) {
      if (const int err = os::RenameIn(folder.Handle(), temporary, name); err != 0) {
        failure = FailureFromErrno(err, path);
      }
    }
  } catch (const Exception& error) {
    failure = error.failure();
    failure->path = path;
  }
  if (!failure && !refused) return {};
  os::RemoveFileIn(folder.Handle(), temporary, created);
  return {.failure = std::move(failure), .refused_by_check = refused};
}

}  // namespace kestrix

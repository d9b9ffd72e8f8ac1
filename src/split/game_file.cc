#include "split/game_file.h"

#include <algorithm>
#include <utility>

#include "common/file_record.h"
#include "common/output_folder.h"
#include "common/result.h"
#include "inputs/input_files.h"

namespace kestrix {
namespace {

// The temporary file, removed on every way out unless it took its name.
class TemporaryFile {
 public:
  explicit TemporaryFile(const OutputFolder& folder) : folder_(folder) {}
  ~TemporaryFile() {
    { ScopedClose closer(file_); }
    if (!name_.empty()) os::RemoveFileIn(folder_.Handle(), name_, identity_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::optional<Failure> Create(const std::string& name) {
    std::optional<Failure> failure = file_.CreateTemporaryInFolder(folder_, name, name_);
    if (failure) {
      name_.clear();
      return failure;
    }
    identity_ = file_.Identity();
    return std::nullopt;
  }

  void Write(std::span<const unsigned char> bytes) {
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (count > 0 && file_.Write(bytes.data(), count) != count) {
      throw EInOutError(FailureKind::kDiskFull, file_.Path());
    }
  }

  FileRecord& File() { return file_; }

  // Closes the file and gives it name; the failure when that was refused,
  // the file removed then.
  std::optional<Failure> Place(const std::string& name, const std::string& path) {
    file_.Close();
    const os::OpenedFile moved = os::MoveFileIn(folder_.Handle(), name_, name, path, std::nullopt,
                                                os::ExistingName::kReplace);
    if (moved.failure) return moved.failure;
    name_.clear();
    return std::nullopt;
  }

 private:
  const OutputFolder& folder_;
  FileRecord file_;
  std::string name_;  // the temporary name, while the file has it
  os::FileIdentity identity_;
};

// Where the file, read back from its start, differs from what was written.
std::vector<WrittenMismatch> ReadBack(FileRecord& file, GameFileRoom& room) {
  room.read.resize(room.written.size() + 1);
  file.Seek(0);
  // One read, one byte more than was written: a game is small, and read
  // once.
  const std::int64_t got =
      file.ReadUnbuffered(room.read.data(), static_cast<std::int64_t>(room.read.size()));
  if (got != static_cast<std::int64_t>(room.written.size())) {
    return {{"size", std::to_string(got), std::to_string(room.written.size())}};
  }
  const auto [at, _] = std::mismatch(room.written.begin(), room.written.end(), room.read.begin());
  if (at == room.written.end()) return {};
  return {{"byte " + std::to_string(at - room.written.begin()), "", ""}};
}

GameFileOutcome Write(const OutputFolder& folder, const std::string& name, const GameBytes& bytes,
                      const InputFiles& inputs, GameFileRoom& room) {
  GameFileOutcome outcome{.path = folder.PathOf(name)};
  if (std::optional<Failure> refusal = inputs.RefuseOutputIn(folder, name)) {
    outcome.failure = std::move(refusal);
    return outcome;
  }
  TemporaryFile file(folder);
  if (std::optional<Failure> failure = file.Create(name)) {
    outcome.failure = std::move(failure);
    return outcome;
  }
  // Written in one piece.
  std::vector<unsigned char>& all = room.written;
  all.clear();
  if (bytes.header) all.insert(all.end(), bytes.header->begin(), bytes.header->end());
  all.insert(all.end(), bytes.prg.begin(), bytes.prg.end());
  all.insert(all.end(), bytes.chr.begin(), bytes.chr.end());
  file.Write(all);
  outcome.mismatches = ReadBack(file.File(), room);
  if (!outcome.mismatches.empty()) return outcome;
  outcome.failure = file.Place(name, outcome.path);
  return outcome;
}

}  // namespace

GameFileOutcome WriteGameFile(const OutputFolder& folder, const std::string& name,
                              const GameBytes& bytes, const InputFiles& inputs,
                              GameFileRoom& room) {
  Result<GameFileOutcome> written =
      Capture([&] { return Write(folder, name, bytes, inputs, room); });
  if (written) return std::move(*written);
  return {.path = folder.PathOf(name), .failure = std::move(written.failure())};
}

}  // namespace kestrix

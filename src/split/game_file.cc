#include "split/game_file.h"

#include <utility>

#include "common/file_record.h"
#include "common/output_folder.h"
#include "common/result.h"
#include "digest/rom_digest.h"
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

// What the file holds, read back from its start, against the check.
std::vector<WrittenMismatch> ReadBack(FileRecord& file, const GameCheck& check, int header_length,
                                      std::vector<unsigned char>& room) {
  const DatRom& entry = *check.entry;
  HashSelection wanted;
  if (check.headered) {
    wanted.md5_headered = !entry.md5.empty();
    wanted.sha1_headered = !entry.sha1.empty();
    wanted.sha256_headered = !entry.sha256.empty();
  } else {
    wanted.md5 = !entry.md5.empty();
    wanted.sha256 = !entry.sha256.empty();
  }
  room.resize(static_cast<std::size_t>(file.Size()));
  file.Seek(0);
  // One read: a game is small, and read once.
  const auto size = static_cast<std::int64_t>(room.size());
  if (file.ReadUnbuffered(room.data(), size) != size) {
    throw EInOutError(FailureKind::kReadBeyondEndOfFile, file.Path());
  }
  return CompareWithEntry(HashRom(room, wanted, header_length), entry, check.headered);
}

GameFileOutcome Write(const OutputFolder& folder, const std::string& name, const GameBytes& bytes,
                      const GameCheck& check, const InputFiles& inputs,
                      std::vector<unsigned char>& room) {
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
  // Written in one piece, made in room, which the reading back then reuses.
  room.clear();
  if (bytes.header) room.insert(room.end(), bytes.header->begin(), bytes.header->end());
  room.insert(room.end(), bytes.prg.begin(), bytes.prg.end());
  room.insert(room.end(), bytes.chr.begin(), bytes.chr.end());
  file.Write(room);
  outcome.mismatches = ReadBack(file.File(), check, bytes.header ? kHeaderLength : 0, room);
  if (!outcome.mismatches.empty()) return outcome;
  outcome.failure = file.Place(name, outcome.path);
  return outcome;
}

}  // namespace

GameFileOutcome WriteGameFile(const OutputFolder& folder, const std::string& name,
                              const GameBytes& bytes, const GameCheck& check,
                              const InputFiles& inputs, std::vector<unsigned char>& room) {
  Result<GameFileOutcome> written =
      Capture([&] { return Write(folder, name, bytes, check, inputs, room); });
  if (written) return std::move(*written);
  return {.path = folder.PathOf(name), .failure = std::move(written.failure())};
}

}  // namespace kestrix

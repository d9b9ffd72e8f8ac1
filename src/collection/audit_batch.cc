#include "collection/audit_batch.h"

#include <cstddef>
#include <utility>

#include "common/file_record.h"
#include "common/work_pool.h"
#include "inputs/input_kind.h"
#include "inputs/input_walk.h"

namespace kestrix {
namespace {

// Walks the archive of input and describes each file it visits, until one
// is a pack.
BatchRead ReadArchive(const BatchInput& input, const DescribeOptions& options, bool named_are_loose,
                      FileBytesRoom& room) {
  BatchRead read;
  const Status walked = WalkInputs({input.path}, {}, [&](const InputFile& found) -> Status {
    if (found.failure) {
      read.described.push_back({.path = found.path, .failure = found.failure});
      return Status();
    }
    InputFile file = found;
    // The archive itself, when it does not open as one, is the file the
    // first walk found, named or not.
    if (file.archive.empty()) file.named = input.named;
    const InputRead how_to_read = HowToRead(file, named_are_loose);
    // Ends the walk: a pack is read by the caller.
    if (how_to_read == InputRead::kPack) return MakeFailure(FailureKind::kUnexpected, file.path);
    const LooseFile how =
        how_to_read == InputRead::kUnknownFile ? LooseFile::kHeaderless : LooseFile::kByName;
    read.described.push_back({.path = file.path,
                              .how = how,
                              .file = DescribeBoundImageFile(*file.file, options, room, how)});
    return Status();
  });
  // Only the visit ends the walk.
  read.rest_unread = !walked.ok();
  return read;
}

// Tells apart a file the walk found and left unread, as the walk would
// have, and reads it: an archive member by member, a loose file whole; a
// pack is left to the caller.
BatchRead ReadFound(const BatchInput& input, const DescribeOptions& options, bool named_are_loose,
                    FileBytesRoom& room) {
  FileRecord file;
  file.Bind(input.path);
  BatchRead read;
  if (std::optional<Failure> failure = file.OpenForReading()) {
    read.described.push_back({.path = input.path, .failure = std::move(*failure)});
    return read;
  }
  ScopedClose closer(file);
  const InputKind kind = KindOfFile(file);
  if (kind == InputKind::kArchive || kind == InputKind::kPack) {
    closer.Close();
    if (kind == InputKind::kArchive) return ReadArchive(input, options, named_are_loose, room);
    read.rest_unread = true;
    return read;
  }
  // Described as it stands, open at its start.
  const LooseFile how = kind == InputKind::kOther ? LooseFile::kHeaderless : LooseFile::kByName;
  read.described.push_back(
      {.path = input.path, .how = how, .file = DescribeBoundImageFile(file, options, room, how)});
  return read;
}

}  // namespace

void ReadBatch(const std::vector<BatchInput>& batch, const DatLibrary& dats, bool named_are_loose,
               const BatchTeller& tell) {
  if (batch.empty()) return;  // no threads started for nothing
  const DescribeOptions options{.dats = &dats, .identify_only = true};
  std::size_t next = 0;
  const int threads = PoolThreadCount(kMostDescribeThreads);
  std::vector<FileBytesRoom> rooms(static_cast<std::size_t>(threads));
  RunInOrder<std::size_t, BatchRead>(
      threads,
      [&]() -> std::optional<std::size_t> {
        if (next >= batch.size()) return std::nullopt;
        return next++;
      },
      [&](int worker, std::size_t index) {
        const BatchInput& input = batch[index];
        FileBytesRoom& room = rooms[static_cast<std::size_t>(worker)];
        if (input.archive) return ReadArchive(input, options, named_are_loose, room);
        if (input.unread) return ReadFound(input, options, named_are_loose, room);
        FileRecord file;
        file.Bind(input.path);
        BatchRead read;
        read.described.push_back({.path = input.path,
                                  .how = input.how,
                                  .file = DescribeBoundImageFile(file, options, room, input.how)});
        return read;
      },
      [&](std::size_t index, BatchRead& read) { tell(batch[index], read); });
}

}  // namespace kestrix

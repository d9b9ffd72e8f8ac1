// The file record's file served from memory, apart from the read path of
// files on disk.
#include <algorithm>
#include <cstring>
#include <utility>

#include "common/errors.h"
#include "common/file_record.h"

namespace kestrix {

void FileRecord::ServeFromMemory(std::span<const unsigned char> contents) {
  held_.clear();
  memory_ = contents;
}

void FileRecord::HoldInMemory(std::vector<unsigned char> contents) {
  CloseQuietly();
  held_ = std::move(contents);
  memory_ = std::span<const unsigned char>(held_);
}

std::int64_t FileRecord::ReadFromMemory(void* buffer, std::int64_t count) {
  const std::int64_t got = ReadSharedFromMemory(position_, buffer, count).count;
  position_ += got;
  last_read_end_ = position_;
  return got;
}

os::Transfer FileRecord::ReadSharedFromMemory(std::int64_t offset, void* buffer,
                                              std::int64_t count) const {
  // The bytes there are now: contents may have been replaced since the
  // opening, as a file may be cut while it is open.
  const auto end = static_cast<std::int64_t>(memory_->size());
  const std::int64_t got = offset < end ? std::clamp<std::int64_t>(count, 0, end - offset) : 0;
  if (got > 0) std::memcpy(buffer, memory_->data() + offset, static_cast<std::size_t>(got));
  return {.count = got};
}

std::int64_t FileRecord::CopyFromMemory(FileRecord& output, std::int64_t count) {
  const auto end = static_cast<std::int64_t>(memory_->size());
  const std::int64_t available =
      position_ < end ? std::clamp<std::int64_t>(count, 0, end - position_) : 0;
  // A failing write raises naming output, as a copy inside the system does
  // for a full disk; here every write error is the output's own.
  const std::int64_t written = output.Write(memory_->data() + position_, available);
  position_ += written;
  last_read_end_ = position_;
  if (written < available) throw EInOutError(FailureKind::kDiskFull, output.Path());
  return written;
}

}  // namespace kestrix

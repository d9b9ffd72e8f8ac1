// A pack's file record whose file is cut short while an image is copied, as
// by another program: right after the first copy block is copied inside the
// system or read whole, the file is cut to a given length. The file is the
// one on disk at the record's path, or the bytes in memory it is given.
#ifndef KESTRIX_TESTS_HOSTILE_SHRINKING_PACK_FILE_H_
#define KESTRIX_TESTS_HOSTILE_SHRINKING_PACK_FILE_H_

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <system_error>

#include "common/file_record.h"
#include "extract/image_extractor.h"

namespace kestrix::testing {

class ShrinkingPackFile : public FileRecord {
 public:
  explicit ShrinkingPackFile(std::int64_t cut) : cut_(cut) {}
  // Served from contents (FileRecord::ServeFromMemory), which must outlive
  // the record; the cut ends them at cut.
  ShrinkingPackFile(std::int64_t cut, std::span<const unsigned char> contents)
      : cut_(cut), contents_(contents), in_memory_(true) {
    ServeFromMemory(contents);
  }

  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::int64_t got = FileRecord::Read(buffer, count);
    if (count >= kExtractBlockLength) AfterBlock();
    return got;
  }

  // The first block, however short the image, is copied in one call.
  std::int64_t CopyTo(FileRecord& output, std::int64_t count) override {
    const std::int64_t copied = FileRecord::CopyTo(output, count);
    AfterBlock();
    return copied;
  }

  // Whether the file has been cut yet.
  bool Cut() const { return block_reads_ > 0; }

 private:
  void AfterBlock() {
    if (++block_reads_ == 1 && in_memory_) {
      ServeFromMemory(contents_.first(static_cast<std::size_t>(cut_)));
    } else if (block_reads_ == 1) {
      std::error_code error;
      std::filesystem::resize_file(Path(), static_cast<std::uintmax_t>(cut_), error);
      if (error) throw std::runtime_error("cannot cut " + Path());
    }
    // A copy that re-reads the same block forever ends here instead of
    // hanging the test; any real run makes far fewer block reads.
    if (block_reads_ > kMostBlockReads) throw std::runtime_error("the copy does not end");
  }

  static constexpr int kMostBlockReads = 100'000;

  std::int64_t cut_;
  std::span<const unsigned char> contents_;
  bool in_memory_ = false;
  int block_reads_ = 0;
};

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_HOSTILE_SHRINKING_PACK_FILE_H_

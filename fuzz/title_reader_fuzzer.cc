// Arbitrary bytes as a single iNES file, read as the Title command reads it:
// from position 0, with and without the printable-only option. The title and
// the error must be the ones the rules give, a title that is set must leave
// the position at 0, and an error must leave the caller's text alone. The
// image length is read from the same header. Every input is read from
// memory, and a share of them from a file as well (AlsoOnDisk).
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/errors.h"
#include "common/file_record.h"
#include "fuzz_support.h"
#include "hostile/pack_model.h"
#include "pack/image_length.h"
#include "pack/pack_layout.h"
#include "pack/title_reader.h"

namespace kestrix::fuzz {
namespace {

const std::string kUntouched = "\x01untouched";

void CheckTitle(FileRecord& file, const std::string& path, const Bytes& file_bytes,
                bool printable_only) {
  file.Bind(path);
  Require(!file.OpenForReading(), "the file did not open");
  const testing::ModelTitle want = testing::ModelReadTitle(file_bytes, 0, printable_only);
  std::string title = kUntouched;
  try {
    title = ReadImageTitle(file, printable_only);
  } catch (const EInOutError& e) {
    RequireTableError(e.ErrorCode(), e.what(), {kReadBeyondEndOfFile, kNegativeSeek});
    Require(e.failure().path == path, "a failure of the title reader named another file");
    Require(e.ErrorCode() == want.error, "the title reader raised an error the rules do not give");
    Require(title == kUntouched, "an error changed the caller's text");
    return;
  }
  Require(want.error == 0, "the title reader missed the error the rules give");
  Require(title == want.title, "the title differs from the rules");
  Require(file.Position() == 0, "the position was not restored");
  Require(title.size() <= 128, "a title longer than its place");
  for (char c : title) {
    Require(c != 0, "a zero byte inside a title");
    if (printable_only) Require(c >= 0x20 && c <= 0x7E, "an unprintable byte in a printable title");
  }
}

void CheckImageLength(FileRecord& file, const std::string& path, const Bytes& file_bytes) {
  file.Bind(path);
  Require(!file.OpenForReading(), "the file did not open");
  const auto want = testing::ModelImageLength(file_bytes, 0);
  try {
    const std::int32_t length = ImageLength(file);
    Require(want && length == *want, "the image length differs from the rules");
    Require(file.Position() == 0, "ImageLength moved the position");
  } catch (const EInOutError& e) {
    RequireTableError(e.ErrorCode(), e.what(), {kReadBeyondEndOfFile});
    Require(e.failure().path == path, "a failure of ImageLength named another file");
    Require(!want, "ImageLength raised on a whole header");
  }
}

void CheckAll(FileRecord& file, const std::string& path, const Bytes& file_bytes) {
  CheckTitle(file, path, file_bytes, true);
  CheckTitle(file, path, file_bytes, false);
  CheckImageLength(file, path, file_bytes);
}

}  // namespace
}  // namespace kestrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix::fuzz;
  static const std::string path = ScratchFolder() + "/image.nes";
  const Bytes file_bytes(data, data + size);
  kestrix::FileRecord in_memory;
  in_memory.ServeFromMemory(file_bytes);
  CheckAll(in_memory, path, file_bytes);

  if (AlsoOnDisk(data, size)) {
    kestrix::testing::WriteFile(path, file_bytes);
    kestrix::FileRecord on_disk;
    CheckAll(on_disk, path, file_bytes);
    Require(FileHolds(path, file_bytes), "the file changed");
  }
  return 0;
}

// What the fuzz targets share beside the test support: scratch folders made
// once per process, checks on files and folders, checks that stop the run on
// a broken property, and a reader of the input's fields.
#ifndef KESTRIX_FUZZ_FUZZ_SUPPORT_H_
#define KESTRIX_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/recording_platform.h"

namespace kestrix::fuzz {

using Bytes = testing::Bytes;

// A fresh folder under the temporary folder, removed when the process ends.
const std::string& ScratchFolder();
// A second such folder, apart from the first: for files that must stay out
// of reach of what is done in the first.
const std::string& OtherScratchFolder();

// Whether the file at path holds exactly these bytes; reads it in pieces.
bool FileHolds(const std::string& path, const unsigned char* data, std::size_t size);
inline bool FileHolds(const std::string& path, const Bytes& bytes) {
  return FileHolds(path, bytes.data(), bytes.size());
}
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& path);
// Removes every entry of a folder but the ones named in keep.
void EmptyFolder(const std::string& path, std::initializer_list<std::string_view> keep = {});

// Whether this input is also run on a file on disk, beside the file record
// served from memory that every input runs on: every input when the inputs
// are replayed as a test, and when fuzzing one in 32, picked by the input's
// bytes so that the same input always takes the same way. The file's read
// path stays under the fuzzer (dozens of inputs a second), and the other
// inputs spare the disk and the read-ahead, which cost a run on a file
// several times one in memory.
bool AlsoOnDisk(const std::uint8_t* data, std::size_t size);

// Prints what broke and aborts, which the fuzzer reports as a crash.
[[noreturn]] void Broken(std::string_view what);
inline void Require(bool holds, std::string_view what) {
  if (!holds) Broken(what);
}
// The same about row (from 1) of a list; the message is put together only
// when the property is broken, as the checks run for every row of every input.
void RequireRow(bool holds, int row, std::string_view what);

// The message an I/O error with this code must carry, from the table of
// messages, written out again here.
std::string TableMessage(int code);

// An I/O error escaped: its code must be one of allowed and its message the
// table's.
void RequireTableError(int code, std::string_view message, std::initializer_list<int> allowed);

// Reads the input's leading fields; a field past the end reads as zero.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t Take(int bytes);
  std::string TakeText(std::size_t length);
  // What is left, and the reader is then empty.
  Bytes Rest();
  // Reads hole_count holes, then takes what is left as the body of a pack,
  // and puts into pack (emptied first, its room kept) the body with the
  // holes put in. A hole is place (2 bytes), length (3 bytes) and a fill
  // byte: a run of fill bytes put into the body at that place, so that a
  // short input can stand for a pack of megabytes. The holes together make
  // the pack no larger than largest.
  void TakePackWithHoles(int hole_count, std::size_t largest, Bytes& pack);

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace kestrix::fuzz

#endif  // KESTRIX_FUZZ_FUZZ_SUPPORT_H_

/*
 * Gives the fuzz targets their folders, their file comparisons and the decoding of raw input into
 * fields and a pack. A check that fails goes through Broken, which aborts, so code after a check
 * may rely on what it required. InputReader keeps one position that every take moves forward, so
 * fields must be taken in the order the input lays them out, with the body last, since Rest uses
 * up what is left.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace kestrix::fuzz {

const std::string& ScratchFolder() {
  static const testing::TempDir scratch;
  static const std::string path = scratch.path().string();
  return path;
}

const std::string& OtherScratchFolder() {
  static const testing::TempDir scratch;
  static const std::string path = scratch.path().string();
  return path;
}

bool FileHolds(const std::string& path, const unsigned char* data, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Broken("cannot read " + path);
  // Comparing sizes first catches a file with extra bytes at its end, which the loop would not
  // see.
  bool same = std::filesystem::file_size(path) == size;
  char chunk[65536];
  for (std::size_t done = 0; same && done < size;) {
    const std::size_t want = std::min(sizeof chunk, size - done);
    if (!in.read(chunk, static_cast<std::streamsize>(want))) Broken("read failed on " + path);
    same = std::memcmp(chunk, data + done, want) == 0;
    done += want;
  }
  return same;
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, and callers compare the result with a sorted list.
  std::sort(names.begin(), names.end());
  return names;
}

void EmptyFolder(const std::string& path, std::initializer_list<std::string_view> keep) {
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    // Removes a symbolic link itself, not what it leads to, so a link's target outside the folder
    // survives.
    std::filesystem::remove_all(entry.path());
  }
}

bool AlsoOnDisk(const std::uint8_t* data, std::size_t size) {
#ifdef KESTRIX_FUZZ_REPLAY
  (void)data;
  (void)size;
  return true;
#else
  // FNV-1a: any change to the input may change the way it takes.
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  // Empty input leaves the starting value, whose remainder is 5, so it runs in memory only.
  return hash % 32 == 0;
#endif
}

void Broken(std::string_view what) {
  std::fprintf(stderr, "\n*** broken property: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

void RequireRow(bool holds, int row, std::string_view what) {
  if (!holds) Broken("row " + std::to_string(row) + ": " + std::string(what));
}

std::string TableMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

void RequireTableError(int code, std::string_view message, std::initializer_list<int> allowed) {
  Require(std::find(allowed.begin(), allowed.end(), code) != allowed.end(),
          "an I/O error with a code this input cannot cause: " + std::to_string(code));
  Require(message == TableMessage(code),
          "an I/O error message outside the table: " + std::string(message));
}

// Little-endian: 0x34 then 0x12 gives 0x1234. bytes must be at most 4, the width of the value. The
// position moves on even past the end, so the other methods test it before touching the data.
std::uint32_t InputReader::Take(int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = at_ < size_ ? data_[at_] : 0;
    value |= byte << (8 * i);
    ++at_;
  }
  return value;
}

// Unlike Take, this adds no zeros past the end: the text just comes out shorter.
std::string InputReader::TakeText(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length && at_ < size_; ++i) text += static_cast<char>(data_[at_++]);
  return text;
}

Bytes InputReader::Rest() {
  Bytes rest;
  if (at_ < size_) rest.assign(data_ + at_, data_ + size_);
  at_ = size_;
  return rest;
}

void InputReader::TakePackWithHoles(int hole_count, std::size_t largest, Bytes& pack) {
  struct Hole {
    std::size_t place;
    std::size_t length;
    unsigned char fill;
  };
  std::vector<Hole> holes;
  for (int i = 0; i < hole_count; ++i) {
    Hole hole;
    hole.place = Take(2);
    hole.length = Take(3);
    hole.fill = static_cast<unsigned char>(Take(1));
    holes.push_back(hole);
  }
  const Bytes body = Rest();
  std::size_t pack_size = body.size();
  for (Hole& hole : holes) {
    hole.place = std::min(hole.place, body.size());
    // Room is shared out in input order, before sorting: with largest 1000, a body of 400 and
    // holes of 500 and 300, the second keeps 100. The inner min stops the subtraction wrapping
    // when the body alone exceeds largest; holes then shrink to nothing and the body stays whole.
    hole.length = std::min(hole.length, largest - std::min(largest, pack_size));
    pack_size += hole.length;
  }
  // Places count in the body, not the growing pack, so ascending order keeps each copied range
  // valid. Body ABCD with xx at 1 and y at 3 becomes AxxBCyD.
  std::stable_sort(holes.begin(), holes.end(),
                   [](const Hole& a, const Hole& b) { return a.place < b.place; });
  pack.clear();
  pack.reserve(pack_size);
  std::size_t taken = 0;
  for (const Hole& hole : holes) {
    pack.insert(pack.end(), body.begin() + static_cast<std::ptrdiff_t>(taken),
                body.begin() + static_cast<std::ptrdiff_t>(hole.place));
    taken = hole.place;
    pack.insert(pack.end(), hole.length, hole.fill);
  }
  pack.insert(pack.end(), body.begin() + static_cast<std::ptrdiff_t>(taken), body.end());
}

}  // namespace kestrix::fuzz

#include "fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kestrix::fuzz {
namespace {

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrix-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Broken("cannot make the scratch folder");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path();
}

const std::string& OtherScratchFolder() {
  static const Scratch scratch;
  return scratch.path();
}

void WriteBytes(const std::string& path, const unsigned char* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Broken("cannot write " + path);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put <= 0) Broken("short write to " + path);
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

Bytes ReadBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) Broken("cannot read " + path);
  Bytes bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) Broken("read failed on " + path);
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

bool FileHolds(const std::string& path, const unsigned char* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) Broken("cannot read " + path);
  bool same = static_cast<std::size_t>(info.st_size) == size;
  unsigned char chunk[65536];
  for (std::size_t done = 0; same && done < size;) {
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, size - done));
    if (got <= 0) Broken("read failed on " + path);
    same = std::memcmp(chunk, data + done, static_cast<std::size_t>(got)) == 0;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return same;
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void EmptyFolder(const std::string& path, std::initializer_list<std::string_view> keep) {
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    std::filesystem::remove_all(entry.path());
  }
}

void Broken(std::string_view what) {
  std::fprintf(stderr, "\n*** broken property: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  abort();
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

RecordingPlatform::RecordingPlatform() : previous_(SetPlatform(this)) {}

RecordingPlatform::~RecordingPlatform() { SetPlatform(previous_); }

std::uint32_t InputReader::Take(int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = at_ < size_ ? data_[at_] : 0;
    value |= byte << (8 * i);
    ++at_;
  }
  return value;
}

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

}  // namespace kestrix::fuzz

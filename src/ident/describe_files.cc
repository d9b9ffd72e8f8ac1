#include "ident/describe_files.h"

#include <optional>

#include "common/file_record.h"
#include "common/work_pool.h"

namespace kestrix {
namespace {

// Describes count files on a few threads, each reading its files into room
// of its own, and hands them to visit in order.
template <typename Describe>
void DescribeInOrder(std::size_t count, const Describe& describe, const FileVisitor& visit) {
  std::size_t next = 0;
  const int threads = PoolThreadCount(kMostDescribeThreads);
  std::vector<FileBytesRoom> rooms(static_cast<std::size_t>(threads));
  RunInOrder<std::size_t, Result<FileDescription>>(
      threads,
      [&]() -> std::optional<std::size_t> {
        if (next >= count) return std::nullopt;
        return next++;
      },
      [&](int worker, std::size_t index) {
        return describe(index, rooms[static_cast<std::size_t>(worker)]);
      },
      [&](std::size_t index, Result<FileDescription>& file) { visit(index, file); });
}

}  // namespace

void DescribeImageFiles(const std::vector<std::string>& paths, const DescribeOptions& options,
                        const FileVisitor& visit) {
  DescribeInOrder(
      paths.size(),
      [&](std::size_t index, FileBytesRoom& room) {
        return DescribeImageFile(paths[index], options, room);
      },
      visit);
}

void DescribeLooseFiles(const std::vector<LooseFileToDescribe>& files,
                        const DescribeOptions& options, const FileVisitor& visit) {
  if (files.empty()) return;  // no threads started for nothing
  DescribeInOrder(
      files.size(),
      [&](std::size_t index, FileBytesRoom& room) {
        FileRecord file;
        file.Bind(files[index].path);
        return DescribeBoundImageFile(file, options, room, files[index].how);
      },
      visit);
}

}  // namespace kestrix

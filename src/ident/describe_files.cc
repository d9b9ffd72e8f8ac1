#include "ident/describe_files.h"

#include <optional>

#include "common/file_record.h"
#include "common/work_pool.h"

namespace kestrix {

void DescribeImageFiles(const std::vector<std::string>& paths, const DescribeOptions& options,
                        const FileVisitor& visit) {
  std::size_t next = 0;
  const int threads = PoolThreadCount(kMostDescribeThreads);
  // Each thread reads its files into room of its own.
  std::vector<FileBytesRoom> rooms(static_cast<std::size_t>(threads));
  RunInOrder<std::size_t, FileDescription>(
      threads,
      [&]() -> std::optional<std::size_t> {
        if (next >= paths.size()) return std::nullopt;
        return next++;
      },
      [&](int worker, std::size_t index) {
        return DescribeImageFile(paths[index], options, rooms[static_cast<std::size_t>(worker)]);
      },
      [&](std::size_t index, FileDescription& file) { visit(index, file); });
}

void DescribeLooseFiles(const std::vector<LooseFileToDescribe>& files,
                        const DescribeOptions& options, const FileVisitor& visit) {
  if (files.empty()) return;  // no threads started for nothing
  std::size_t next = 0;
  const int threads = PoolThreadCount(kMostDescribeThreads);
  std::vector<FileBytesRoom> rooms(static_cast<std::size_t>(threads));
  RunInOrder<std::size_t, FileDescription>(
      threads,
      [&]() -> std::optional<std::size_t> {
        if (next >= files.size()) return std::nullopt;
        return next++;
      },
      [&](int worker, std::size_t index) {
        FileRecord file;
        file.Bind(files[index].path);
        return DescribeBoundImageFile(file, options, rooms[static_cast<std::size_t>(worker)],
                                      files[index].how);
      },
      [&](std::size_t index, FileDescription& file) { visit(index, file); });
}

}  // namespace kestrix

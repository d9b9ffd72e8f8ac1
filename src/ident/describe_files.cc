/*
 * Numbers the paths as jobs of the work pool, describes each on a worker and passes the results to
 * the visitor by index.
 */
#include "ident/describe_files.h"

#include <optional>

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
        // The worker number picks the room, so no two workers share a buffer, and a room is
        // allocated anew only for a file larger than it holds.
        return DescribeImageFile(paths[index], options, rooms[static_cast<std::size_t>(worker)]);
      },
      [&](std::size_t index, FileDescription& file) { visit(index, file); });
}

}  // namespace kestrix

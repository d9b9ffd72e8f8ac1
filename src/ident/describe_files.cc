#include "ident/describe_files.h"

#include <optional>

#include "ident/ordered_work.h"

namespace kestrix {

void DescribeImageFiles(const std::vector<std::string>& paths, const DescribeOptions& options,
                        const FileVisitor& visit) {
  std::size_t next = 0;
  RunInOrder<std::size_t, FileDescription>(
      DescribeThreadCount(),
      [&]() -> std::optional<std::size_t> {
        if (next >= paths.size()) return std::nullopt;
        return next++;
      },
      [&](int /*worker*/, std::size_t index) { return DescribeImageFile(paths[index], options); },
      [&](std::size_t index, FileDescription& file) { visit(index, file); });
}

}  // namespace kestrix

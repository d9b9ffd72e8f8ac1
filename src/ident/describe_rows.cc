#include "ident/describe_rows.h"

#include <memory>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "ident/ordered_work.h"

namespace kestrix {

int NextRowWithImage(const GameList& list, int index) {
  int next = index + 1;
  while (next < list.Count() && list[next].offset == kNoOffset) ++next;
  return next;
}

namespace {

// One image to describe: its row, and where it and the next listed image
// start.
struct ImageJob {
  int row = 0;
  std::int64_t offset = 0;
  std::optional<std::int64_t> next_image;
};

}  // namespace

DescribeOutcome DescribeRows(FileRecord& pack_file, const std::string& pack_path,
                             const GameList& list, const DescribeOptions& options,
                             const RowVisitor& visit) {
  pack_file.Bind(pack_path);
  if (const int code = pack_file.OpenForReading(); code != 0) {
    return {DescribeStatus::kCannotOpen, code};
  }
  ScopedClose closer(pack_file);
  // Each search for the next image starts where the last one ended, so a
  // long tail of names without images is walked once, not once per row.
  int next_row = NextRowWithImage(list, -1);
  const auto next_job = [&]() -> std::optional<ImageJob> {
    if (next_row >= list.Count()) return std::nullopt;
    ImageJob job{.row = next_row, .offset = list[next_row].offset, .next_image = std::nullopt};
    next_row = NextRowWithImage(list, next_row);
    if (next_row < list.Count()) job.next_image = list[next_row].offset;
    return job;
  };
  // The first thread reads through pack_file, the others each through a
  // record of their own, opened when first needed.
  const int threads = DescribeThreadCount();
  std::vector<std::unique_ptr<FileRecord>> own_files(static_cast<std::size_t>(threads));
  const auto file_of = [&](int worker) -> FileRecord& {
    if (worker == 0) return pack_file;
    std::unique_ptr<FileRecord>& file = own_files[static_cast<std::size_t>(worker)];
    if (!file) {
      file = std::make_unique<FileRecord>();
      file->Bind(pack_path);
      if (const int code = file->OpenForReading(); code != 0) throw EInOutError(code);
    }
    return *file;
  };
  int visited = 0;
  RunInOrder<ImageJob, ImageDescription>(
      threads, next_job,
      [&](int worker, const ImageJob& job) {
        return DescribeImage(file_of(worker), job.offset, job.next_image, options);
      },
      [&](const ImageJob& job, ImageDescription& description) {
        for (; visited < job.row; ++visited) visit(visited, nullptr);
        visit(visited++, &description);
      });
  for (; visited < list.Count(); ++visited) visit(visited, nullptr);
  closer.Close();
  return {};
}

}  // namespace kestrix

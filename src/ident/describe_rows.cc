#include "ident/describe_rows.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/work_pool.h"
#include "pack/scan_alongside.h"

namespace kestrix {

namespace {

// One image to describe: its row, and where it and the next listed image
// start.
struct ImageJob {
  int row = 0;
  std::int64_t offset = 0;
  std::optional<std::int64_t> next_image;
};

}  // namespace

Result<DescribedRows> DescribeRows(FileRecord& pack_file, const std::string& pack_path,
                                   const GameList& list, const DescribeOptions& options,
                                   const RowVisitor& visit, RowFeed* feed) {
  pack_file.Bind(pack_path);
  return DescribeBoundRows(pack_file, list, options, visit, feed);
}

Result<DescribedRows> DescribeBoundRows(FileRecord& pack_file, const GameList& list,
                                        const DescribeOptions& options, const RowVisitor& visit,
                                        RowFeed* feed) {
  const std::string& pack_path = pack_file.Path();
  if (std::optional<Failure> failure = pack_file.OpenForReading()) return std::move(*failure);
  ScopedClose closer(pack_file);
  // Each search for the next image starts where the last one ended, so a
  // long tail of names without images is walked once, not once per row. A
  // list still being filled is read only through the feed.
  int next_row = feed == nullptr ? NextRowWithImage(list, -1) : 0;
  const auto next_job = [&]() -> std::optional<ImageJob> {
    if (next_row >= list.Count()) return std::nullopt;
    ImageJob job{.row = next_row, .offset = list[next_row].offset, .next_image = std::nullopt};
    next_row = NextRowWithImage(list, next_row);
    if (next_row < list.Count()) job.next_image = list[next_row].offset;
    return job;
  };
  // The same over a list still being filled: each row once it is final,
  // when the image after it is listed too.
  const auto has_row = [&](int index) {
    return feed != nullptr ? feed->WaitForRow(index) : index < list.Count();
  };
  int fed_row = 0;
  const auto next_fed_job = [&]() -> std::optional<ImageJob> {
    for (; has_row(fed_row); ++fed_row) {
      const std::lock_guard hold(feed->Guard());
      const std::int32_t offset = list[fed_row].offset;
      if (offset == kNoOffset) continue;
      ImageJob job{.row = fed_row, .offset = offset, .next_image = NextListedImage(list, fed_row)};
      ++fed_row;
      return job;
    }
    return std::nullopt;
  };
  // The first thread reads through pack_file, the others each through a
  // record of their own, opened when first needed.
  const int threads = pack_file.HoldsItsBytes() ? 1 : PoolThreadCount(kMostDescribeThreads);
  std::vector<std::unique_ptr<FileRecord>> own_files(static_cast<std::size_t>(threads));
  const auto file_of = [&](int worker) -> FileRecord& {
    if (worker == 0) return pack_file;
    std::unique_ptr<FileRecord>& file = own_files[static_cast<std::size_t>(worker)];
    if (!file) {
      file = std::make_unique<FileRecord>();
      file->Bind(pack_path);
      if (std::optional<Failure> failure = file->OpenForReading()) Raise(std::move(*failure));
    }
    return *file;
  };
  // Each image's failure is its result, told when its turn comes: the rows
  // before it are visited first.
  const auto describe = [&](int worker, const ImageJob& job) {
    return Capture(
        [&] { return DescribeImage(file_of(worker), job.offset, job.next_image, options); });
  };
  int visited = 0;
  DescribedRows described;
  described.completion = Capture([&] {
    RunInOrder<ImageJob, Result<ImageDescription>>(
        threads,
        feed != nullptr ? std::function<std::optional<ImageJob>()>(next_fed_job)
                        : std::function<std::optional<ImageJob>()>(next_job),
        describe,
        [&](const ImageJob& job, Result<ImageDescription>& description) {
          for (; visited < job.row; ++visited) visit(visited, nullptr);
          // Raised to end the walk here; the completion is this failure.
          if (!description.ok()) Raise(std::move(description.failure()));
          visit(visited++, &*description);
        },
        // The caller describes too, between deliveries, beside a scan
        // alongside as well: a visit waits for the scan's guard only while
        // the scan adds a row, whereas a caller that only delivered was woken
        // for each image and took a core from a thread that was describing
        // (some 9,000 switches for a pack of 2,452 images on two cores).
        CallerRole::kWorksToo);
    for (; has_row(visited); ++visited) visit(visited, nullptr);
    closer.Close();
  });
  return described;
}

}  // namespace kestrix

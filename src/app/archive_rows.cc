#include "app/archive_rows.h"

#include <cstddef>
#include <new>
#include <utility>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/archive_games.h"

namespace kestrix::app {
namespace {

// The one row of an image read on its own, as the image's member lists it.
GameList OneRow(const GameList& list, int index) {
  GameList one;
  one.Add(list[index]);
  return one;
}

// Tells each row by its place in the whole list.
class RowPlaceListener : public ExtractListener {
 public:
  explicit RowPlaceListener(ExtractListener* listener) : listener_(listener) {}
  void RowDone(const RowOutcome& outcome) override {
    if (listener_ == nullptr) return;
    RowOutcome placed = outcome;
    placed.index = row;
    listener_->RowDone(placed);
  }
  int row = 0;

 private:
  ExtractListener* listener_;
};

}  // namespace

Result<DescribedRows> DescribeArchiveImages(const std::string& archive,
                                            const std::vector<std::string>& images,
                                            const GameList& list, const DescribeOptions& options,
                                            const RowVisitor& visit) {
  DescribedRows described;
  described.completion = Capture([&] {
    return VisitArchiveMembers(
        archive, images, [&](std::size_t index, FileRecord& member) -> Status {
          const int row = static_cast<int>(index);
          const Result<DescribedRows> one = DescribeBoundRows(
              member, OneRow(list, row), options,
              [&](int, const ImageDescription* description) { visit(row, description); });
          if (const Failure* failure = FailureIn(one)) return *failure;
          return Status();
        });
  });
  return described;
}

Result<RowProperties> ReadArchiveImageProperties(const std::string& archive,
                                                 const std::vector<std::string>& images,
                                                 const GameList& list, int index,
                                                 const DescribeOptions& options, int max_tiles) {
  Result<RowProperties> properties = RowProperties();
  const Status walked = Capture([&] {
    return VisitArchiveMembers(archive, {images[static_cast<std::size_t>(index)]},
                               [&](std::size_t, FileRecord& member) -> Status {
                                 properties = ReadBoundRowProperties(member, OneRow(list, index), 0,
                                                                     options, max_tiles);
                                 return Status();
                               });
  });
  if (!walked.ok()) return RowProperties{.completion = walked.failure()};
  return properties;
}

ExtractReport ExtractArchiveImages(const ExtractRequest& request, const std::string& archive,
                                   const std::vector<std::string>& images,
                                   ExtractListener* listener) {
  std::vector<std::string> members;
  std::vector<int> rows;
  for (int row = 0; row < request.list.Count(); ++row) {
    const auto place = static_cast<std::size_t>(row);
    if (place < request.selected.size() && request.selected[place]) {
      members.push_back(images[place]);
      rows.push_back(row);
    }
  }
  ExtractReport total;
  const std::vector<bool> selected = {true};
  RowPlaceListener placed(listener);
  try {
    const Status walked =
        VisitArchiveMembers(archive, members, [&](std::size_t index, FileRecord& member) -> Status {
          const int row = rows[index];
          const GameList one = OneRow(request.list, row);
          ExtractRequest part{.list = one,
                              .selected = selected,
                              .pack_path = member.Path(),
                              .folder = request.folder,
                              .make_folder = request.make_folder,
                              .names = request.names,
                              .policy = request.policy,
                              .no_clobber = request.no_clobber,
                              .clean = request.clean,
                              .header = request.header,
                              .dats = request.dats,
                              .inputs = request.inputs};
          placed.row = row;
          ExtractReport report = ExtractRows(part, member, &placed);
          // Told by the row's place in the whole list.
          if (report.first_refusal) report.first_refusal->index = row;
          if (report.ended_at) report.ended_at->index = row;
          const bool ended = report.ended_by.has_value();
          AddReport(total, std::move(report));
          if (ended) return *total.ended_by;
          return Status();
        });
    if (!walked.ok() && !total.ended_by) total.ended_by = walked.failure();
  } catch (const std::bad_alloc&) {
    if (!total.ended_by) total.ended_by = OutOfMemoryFailure();
  }
  return total;
}

}  // namespace kestrix::app

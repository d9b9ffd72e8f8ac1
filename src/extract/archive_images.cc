#include "extract/archive_images.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/archive_games.h"

namespace kestrix {
namespace {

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

Result<ExtractReport> ExtractArchiveImages(const ExtractRequest& request,
                                           const std::string& archive,
                                           const std::vector<std::string>& images,
                                           ExtractListener* listener) {
  return Capture([&]() -> Result<ExtractReport> {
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
    std::optional<Failure> refused;
    const Status walked =
        VisitArchiveMembers(archive, members, [&](std::size_t index, FileRecord& member) -> Status {
          const int row = rows[index];
          const GameList one = OneRowOf(request.list, row);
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
          Result<ExtractReport> report = ExtractRows(part, member, &placed);
          if (!report) {
            refused = report.failure();
            return report.failure();
          }
          // Told by the row's place in the whole list.
          if (report->first_refusal) report->first_refusal->index = row;
          if (report->ended_at) report->ended_at->index = row;
          Status completion = report->completion;
          AddReport(total, std::move(*report));
          return completion;
        });
    if (refused) return *refused;
    if (!walked.ok() && total.completion.ok()) total.completion = walked;
    return total;
  });
}

}  // namespace kestrix

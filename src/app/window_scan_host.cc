#include "app/window_scan_host.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QProgressBar>
#include <utility>

#include "app/command_state.h"
#include "app/game_table_model.h"
#include "app/view_room.h"
#include "common/failure.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/archive_games.h"

namespace kestrix::app {

WindowScanHost::WindowScanHost(GameTableModel& model, QAbstractItemView& view,
                               QProgressBar& progress_bar, CommandState& state)
    : model_(model), view_(view), progress_bar_(progress_bar), state_(state) {}

Result<PackListing> WindowScanHost::List(FileRecord& pack_file, const std::string& path,
                                         GameList& list, SignatureIndex* signatures) {
  return Shown(ListPack(pack_file, path, list, *this, signatures), list);
}

Result<PackListing> WindowScanHost::ListBound(FileRecord& pack_file, GameList& list) {
  return Shown(ListBoundPack(pack_file, list, *this), list);
}

Result<PackListing> WindowScanHost::ListImages(const std::string& archive_path,
                                               std::vector<std::string> members, GameList& list) {
  // Each image is listed as a single file is, without the window's lock
  // and bar, which follow the members instead.
  class MemberHost : public ScanHost {
   public:
    void ProcessMessages() override { QCoreApplication::processEvents(); }
  } member_host;
  LockList();
  PackListing listing;
  listing.completion = Capture([&] {
    list.Clear();
    return VisitArchiveMembers(
        archive_path, members, [&](std::size_t index, FileRecord& member) -> Status {
          GameList image;
          const Result<PackListing> one = ListBoundPack(member, image, member_host);
          // The row stays, as a single file's row stays, when its image
          // could not be read whole.
          for (int row = 0; row < image.Count(); ++row) list.Add(image[row]);
          SetProgress(static_cast<int>((index + 1) * 100 / members.size()));
          if (const Failure* failure = FailureIn(one)) return *failure;
          return Status();
        });
  });
  FirstImageSearched(0);
  SetProgress(0);
  UnlockList();
  return Shown(std::move(listing), list);
}

Result<PackListing> WindowScanHost::Shown(Result<PackListing> listing, GameList& list) {
  // A pack that did not open left the list and the view alone.
  if (!listing.ok()) return listing;
  const Status& completion = listing->completion;
  const bool out_of_memory =
      !completion.ok() && completion.failure().kind == FailureKind::kOutOfMemory;
  if (out_of_memory) list.Clear();
  if (!ShowRows(list) && !out_of_memory) listing->completion = OutOfMemoryFailure();
  return listing;
}

void WindowScanHost::LockList() {
  view_.setUpdatesEnabled(false);
  model_.Lock();
  state_.ListedPackName = state_.PackFileName;
  state_.ListedArchive = std::exchange(state_.OpenedArchive, std::nullopt);
  state_.Facts.Clear();
  state_.FactsDescribed = false;
}

void WindowScanHost::UnlockList() {
  // The scan is over; List shows the rows once it knows how it ended.
  unlock_held_ = true;
}

bool WindowScanHost::ShowRows(GameList& list) {
  // A scan that never got as far as unlocking leaves nothing to release.
  if (!unlock_held_) return true;
  const bool room = ViewHasRoomFor(list.Count());
  if (!room) list.Clear();
  unlock_held_ = false;
  model_.Unlock();
  // A lock still held on the model keeps the view from drawing.
  if (!model_.IsLocked()) view_.setUpdatesEnabled(true);
  return room;
}

void WindowScanHost::SetProgress(int value) { progress_bar_.setValue(value); }

void WindowScanHost::ProcessMessages() { QCoreApplication::processEvents(); }

void WindowScanHost::FirstImageSearched(std::int32_t first_image_offset) {
  state_.FirstImageOffset = first_image_offset;
}

}  // namespace kestrix::app

/*
 * Runs a scan with the window as its host and keeps the view still until the outcome is known.
 * ListPack gets this object to call back into; UnlockList merely notes that the scan is over, and
 * List then calls ShowRows, which does the real unlocking once it knows whether the rows fit.
 */
#include "app/window_scan_host.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QProgressBar>

#include "app/command_state.h"
#include "app/game_table_model.h"
#include "app/view_room.h"
#include "common/failure.h"
#include "common/game_list.h"

namespace kestrix::app {

WindowScanHost::WindowScanHost(GameTableModel& model, QAbstractItemView& view,
                               QProgressBar& progress_bar, CommandState& state)
    : model_(model), view_(view), progress_bar_(progress_bar), state_(state) {}

ListOutcome WindowScanHost::List(FileRecord& pack_file, const std::string& path, GameList& list,
                                 SignatureIndex* signatures) {
  ListOutcome outcome = ListPack(pack_file, path, list, *this, signatures);
  const bool out_of_memory =
      outcome.status == ListStatus::kFailed && outcome.failure->kind == FailureKind::kOutOfMemory;
  if (out_of_memory) list.Clear();
  // ShowRows has to run after a failed scan too, or the model would stay locked, so it stands
  // first in the condition. A scan that ran out of memory itself keeps its own failure.
  if (!ShowRows(list) && !out_of_memory) {
    outcome.status = ListStatus::kFailed;
    outcome.failure = OutOfMemoryFailure();
  }
  return outcome;
}

void WindowScanHost::LockList() {
  view_.setUpdatesEnabled(false);
  model_.Lock();
  state_.ListedPackName = state_.PackFileName;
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

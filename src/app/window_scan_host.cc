#include "app/window_scan_host.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QProgressBar>

#include "app/command_state.h"
#include "app/game_table_model.h"

namespace kestrix::app {

WindowScanHost::WindowScanHost(GameTableModel& model, QAbstractItemView& view,
                               QProgressBar& progress_bar, CommandState& state)
    : model_(model), view_(view), progress_bar_(progress_bar), state_(state) {}

void WindowScanHost::LockList() {
  view_.setUpdatesEnabled(false);
  model_.Lock();
  state_.ListedPackName = state_.PackFileName;
  state_.Facts.Clear();
  state_.FactsDescribed = false;
}

void WindowScanHost::UnlockList() {
  model_.Unlock();
  if (!model_.IsLocked()) view_.setUpdatesEnabled(true);
}

void WindowScanHost::SetProgress(int value) { progress_bar_.setValue(value); }

void WindowScanHost::ProcessMessages() { QCoreApplication::processEvents(); }

void WindowScanHost::FirstImageSearched(std::int32_t first_image_offset) {
  state_.FirstImageOffset = first_image_offset;
}

}  // namespace kestrix::app

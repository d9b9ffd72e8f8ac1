#include "app/window_scan_host.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QProgressBar>

#include "app/game_table_model.h"

namespace kestrix::app {

WindowScanHost::WindowScanHost(GameTableModel& model, QAbstractItemView& view,
                               QProgressBar& progress_bar)
    : model_(model), view_(view), progress_bar_(progress_bar) {}

void WindowScanHost::LockList() {
  view_.setUpdatesEnabled(false);
  model_.Lock();
}

void WindowScanHost::UnlockList() {
  model_.Unlock();
  if (!model_.IsLocked()) view_.setUpdatesEnabled(true);
}

void WindowScanHost::SetProgress(int value) { progress_bar_.setValue(value); }

void WindowScanHost::ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace kestrix::app

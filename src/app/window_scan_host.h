// What the catalogue scan asks of the window: the list lock, the progress bar
// and a turn for waiting events.
#ifndef KESTRIX_APP_WINDOW_SCAN_HOST_H_
#define KESTRIX_APP_WINDOW_SCAN_HOST_H_

#include "pack/catalogue_scan.h"

class QAbstractItemView;
class QProgressBar;

namespace kestrix::app {

class GameTableModel;

class WindowScanHost : public ScanHost {
 public:
  WindowScanHost(GameTableModel& model, QAbstractItemView& view, QProgressBar& progress_bar);

  // The view is not redrawn while locked; it draws the new rows once, when
  // unlocked.
  void LockList() override;
  void UnlockList() override;
  void SetProgress(int value) override;
  void ProcessMessages() override;

 private:
  GameTableModel& model_;
  QAbstractItemView& view_;
  QProgressBar& progress_bar_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_WINDOW_SCAN_HOST_H_

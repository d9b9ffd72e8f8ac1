// What the catalogue scan asks of the window: the list lock, the progress bar
// and a turn for waiting events; and what the window keeps of a listing.
#ifndef KESTRIX_APP_WINDOW_SCAN_HOST_H_
#define KESTRIX_APP_WINDOW_SCAN_HOST_H_

#include <cstdint>

#include "pack/catalogue_scan.h"

class QAbstractItemView;
class QProgressBar;

namespace kestrix::app {

class GameTableModel;
struct CommandState;

class WindowScanHost : public ScanHost {
 public:
  WindowScanHost(GameTableModel& model, QAbstractItemView& view, QProgressBar& progress_bar,
                 CommandState& state);

  // The view is not redrawn while locked; it draws the new rows once, when
  // unlocked. From the lock on, the rows come from the pack the Open command
  // took, which becomes the listed pack; the facts of the rows before go.
  void LockList() override;
  void UnlockList() override;
  void SetProgress(int value) override;
  void ProcessMessages() override;
  void FirstImageSearched(std::int32_t first_image_offset) override;

 private:
  GameTableModel& model_;
  QAbstractItemView& view_;
  QProgressBar& progress_bar_;
  CommandState& state_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_WINDOW_SCAN_HOST_H_

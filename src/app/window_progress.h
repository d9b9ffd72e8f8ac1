// The progress bar and the waiting events while a long command runs on the
// window's thread: what Audit, Collect and Split share.
#ifndef KESTRIX_APP_WINDOW_PROGRESS_H_
#define KESTRIX_APP_WINDOW_PROGRESS_H_

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

#include "pack/catalogue_scan.h"

namespace kestrix::app {

// Moves the bar as a pack's scan or a count of rows goes, and gives waiting
// events a turn each time it moves, as the Open command's scan does.
class WindowProgress : public ScanHost {
 public:
  explicit WindowProgress(QProgressBar& bar) : bar_(bar) {}

  void RowsDone(int done, int count) {
    const int value = count > 0 ? static_cast<int>(static_cast<qint64>(done) * 100 / count) : 100;
    if (value == bar_.value()) return;
    bar_.setValue(value);
    QCoreApplication::processEvents();
  }
  void SetProgress(int value) override { bar_.setValue(value); }
  void ProcessMessages() override { QCoreApplication::processEvents(); }

 private:
  QProgressBar& bar_;
};

// Puts the bar back at 0 on every way out.
class ProgressReset {
 public:
  explicit ProgressReset(QProgressBar& bar) : bar_(bar) {}
  ~ProgressReset() { bar_.setValue(0); }
  ProgressReset(const ProgressReset&) = delete;
  ProgressReset& operator=(const ProgressReset&) = delete;

 private:
  QProgressBar& bar_;
};

// Keeps a dialog's choices shut while its run goes (SetRunning), and opens
// them on every way out, unless the dialog was closed meanwhile.
template <typename Dialog>
class DialogRunning {
 public:
  explicit DialogRunning(Dialog* dialog) : dialog_(dialog) { dialog_->SetRunning(true); }
  ~DialogRunning() {
    if (dialog_) dialog_->SetRunning(false);
  }
  DialogRunning(const DialogRunning&) = delete;
  DialogRunning& operator=(const DialogRunning&) = delete;

 private:
  QPointer<Dialog> dialog_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_WINDOW_PROGRESS_H_

#ifndef KESTRIX_CLI_TERMINAL_PROGRESS_H_
#define KESTRIX_CLI_TERMINAL_PROGRESS_H_

#include "pack/catalogue_scan.h"

namespace kestrix::cli {

// Shows the scan's progress on standard error, only when that is a terminal,
// and wipes the line when the scan ends.
class TerminalProgress : public ScanHost {
 public:
  TerminalProgress();
  void SetProgress(int value) override;
  void UnlockList() override;

 private:
  bool enabled_;
  int shown_ = 0;
};

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_TERMINAL_PROGRESS_H_

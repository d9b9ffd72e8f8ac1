// The scan's progress as a line on a terminal.
#ifndef KESTRIX_CLI_TERMINAL_PROGRESS_H_
#define KESTRIX_CLI_TERMINAL_PROGRESS_H_

#include <ostream>

#include "pack/catalogue_scan.h"

namespace kestrix::cli {

// Shows "Scanning...  42%" on out, rewriting the one line, and wipes the line
// when the scan has finished. Shows nothing unless enabled: out should be a
// terminal, or the line would end up among a script's messages.
class TerminalProgress : public ScanHost {
 public:
  TerminalProgress(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
  void SetProgress(int value) override;
  void Finished() override;

 private:
  std::ostream& out_;
  bool enabled_;
  int shown_ = 0;
  bool line_shown_ = false;
};

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_TERMINAL_PROGRESS_H_

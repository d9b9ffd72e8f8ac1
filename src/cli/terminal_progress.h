// The scan's progress as a line on a terminal.
#ifndef KESTRIX_CLI_TERMINAL_PROGRESS_H_
#define KESTRIX_CLI_TERMINAL_PROGRESS_H_

#include <ostream>

#include "pack/catalogue_scan.h"

namespace kestrix::cli {

// Shows "Scanning...  42%" on out (or another word than "Scanning"),
// rewriting the one line, and wipes the line when the work has finished.
// Shows nothing unless enabled: out should be a terminal, or the line would
// end up among a script's messages.
class TerminalProgress : public ScanHost {
 public:
  TerminalProgress(std::ostream& out, bool enabled, const char* word = "Scanning")
      : out_(out), enabled_(enabled), word_(word) {}
  void SetProgress(int value) override;
  void Finished() override;
  // The command waits for the scan, so the other core is free.
  bool MaySearchAhead() const override { return true; }

 private:
  std::ostream& out_;
  bool enabled_;
  const char* word_;  // of at most 16 characters
  int shown_ = 0;
  bool line_shown_ = false;
};

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_TERMINAL_PROGRESS_H_

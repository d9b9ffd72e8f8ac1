// The scan's progress as a line on a terminal.
#ifndef KESTRIX_CLI_TERMINAL_PROGRESS_H_
#define KESTRIX_CLI_TERMINAL_PROGRESS_H_

#include <cstdint>
#include <ostream>
#include <string>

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
  // For work whose end is not known ahead (the files of a folder walked as
  // they come): "Collecting... 1,200 files", the count done so far, shown
  // at every tenth and wiped by Finished like the percentage.
  void SetCount(std::int64_t done, const char* noun_one, const char* noun_many);
  // The command waits for the scan, so the other core is free.
  bool MaySearchAhead() const override { return true; }

 private:
  std::ostream& out_;
  bool enabled_;
  const char* word_;  // of at most 16 characters
  int shown_ = 0;
  bool line_shown_ = false;
  // The width of the line a count showed, for Finished to wipe.
  std::size_t count_width_ = 0;
};

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_TERMINAL_PROGRESS_H_

#include "cli/terminal_progress.h"

#include <cstdio>

namespace kestrix::cli {

void TerminalProgress::SetProgress(int value) {
  // Called once per block: only a new percentage reaches the terminal. 0
  // comes at the start, before anything is shown, and as the reset at the
  // end, whose line Finished wipes.
  if (!enabled_ || value == shown_ || value == 0) return;
  shown_ = value;
  char line[32];
  std::snprintf(line, sizeof line, "\rScanning... %3d%%", value);
  out_ << line << std::flush;
  line_shown_ = true;
}

void TerminalProgress::Finished() {
  if (!line_shown_) return;
  line_shown_ = false;
  shown_ = 0;
  out_ << "\r                \r" << std::flush;
}

}  // namespace kestrix::cli

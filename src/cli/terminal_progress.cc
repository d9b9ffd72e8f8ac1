#include "cli/terminal_progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace kestrix::cli {

TerminalProgress::TerminalProgress() : enabled_(isatty(2) != 0) {}

void TerminalProgress::SetProgress(int value) {
  // Called once per block: only a new percentage reaches the terminal.
  if (!enabled_ || value == shown_) return;
  shown_ = value;
  std::fprintf(stderr, "\rScanning... %3d%%", value);
  std::fflush(stderr);
}

void TerminalProgress::UnlockList() {
  if (!enabled_ || shown_ == 0) return;
  shown_ = 0;
  std::fprintf(stderr, "\r                \r");
  std::fflush(stderr);
}

}  // namespace kestrix::cli

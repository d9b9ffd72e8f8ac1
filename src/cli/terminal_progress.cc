#include "cli/terminal_progress.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kestrix::cli {

void TerminalProgress::SetProgress(int value) {
  // Called once per block: only a new percentage reaches the terminal. 0
  // comes at the start, before anything is shown, and as the reset at the
  // end, whose line Finished wipes.
  if (!enabled_ || value == shown_ || value == 0) return;
  shown_ = value;
  char line[48];
  std::snprintf(line, sizeof line, "\r%.16s... %3d%%", word_, value);
  out_ << line << std::flush;
  line_shown_ = true;
}

void TerminalProgress::Finished() {
  if (!line_shown_) return;
  line_shown_ = false;
  shown_ = 0;
  // Blanks as wide as the line: the word, "... " and "100%".
  const std::string blanks(std::strlen(word_) + 8, ' ');
  out_ << '\r' << blanks << '\r' << std::flush;
}

}  // namespace kestrix::cli

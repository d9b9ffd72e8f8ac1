#include "cli/terminal_progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/text.h"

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

void TerminalProgress::SetCount(std::int64_t done, const char* noun_one, const char* noun_many) {
  if (!enabled_ || done <= 0 || (done != 1 && done % 10 != 0)) return;
  std::string line = "\r" + std::string(word_).substr(0, 16) + "... " + GroupedNumber(done) + " " +
                     (done == 1 ? noun_one : noun_many);
  count_width_ = std::max(count_width_, line.size() - 1);
  out_ << line << std::flush;
  line_shown_ = true;
}

void TerminalProgress::Finished() {
  if (!line_shown_) return;
  line_shown_ = false;
  shown_ = 0;
  // Blanks as wide as the line: the word, "... " and "100%", or the count.
  const std::string blanks(std::max(std::strlen(word_) + 8, count_width_), ' ');
  count_width_ = 0;
  out_ << '\r' << blanks << '\r' << std::flush;
}

}  // namespace kestrix::cli

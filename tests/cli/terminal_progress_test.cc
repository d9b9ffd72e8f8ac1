#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrix::cli {
namespace {

// The line goes to the stream it was given, one write per new percentage,
// and is wiped when the scan has finished.
TEST(TerminalProgressTest, RewritesOneLineOnItsStreamAndWipesIt) {
  std::ostringstream out;
  TerminalProgress progress(out, true);
  progress.SetProgress(0);
  EXPECT_EQ(out.str(), "");
  progress.SetProgress(5);
  progress.SetProgress(5);
  progress.SetProgress(100);
  EXPECT_EQ(out.str(), "\rScanning...   5%\rScanning... 100%");
  // The reset at the end of a scan shows nothing of its own.
  progress.UnlockList();
  progress.SetProgress(0);
  progress.Finished();
  EXPECT_EQ(out.str(), "\rScanning...   5%\rScanning... 100%\r                \r");
  // A later scan starts again from nothing.
  out.str("");
  progress.SetProgress(7);
  progress.Finished();
  EXPECT_EQ(out.str(), "\rScanning...   7%\r                \r");
}

TEST(TerminalProgressTest, ShowsNothingWhenNotEnabledOrWhenNothingWasShown) {
  std::ostringstream off;
  TerminalProgress disabled(off, false);
  disabled.SetProgress(50);
  disabled.Finished();
  EXPECT_EQ(off.str(), "");

  std::ostringstream out;
  TerminalProgress quiet(out, true);
  quiet.SetProgress(0);
  quiet.Finished();  // an empty file: nothing to wipe
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace kestrix::cli

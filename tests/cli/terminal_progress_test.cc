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

// Work of no known end shows the count at the first and every tenth, and
// the wipe covers the widest count shown.
TEST(TerminalProgressTest, CountsWhatIsDoneAndWipesTheWidestLine) {
  std::ostringstream out;
  TerminalProgress progress(out, true, "Collecting");
  for (int done = 0; done <= 1000; ++done) progress.SetCount(done, "file", "files");
  const std::string shown = out.str();
  EXPECT_EQ(shown.substr(0, 40), "\rCollecting... 1 file\rCollecting... 10 f");
  EXPECT_NE(shown.find("\rCollecting... 990 files\rCollecting... 1,000 files"), std::string::npos);
  EXPECT_EQ(shown.find("Collecting... 2 "), std::string::npos);
  EXPECT_EQ(shown.find("Collecting... 15 "), std::string::npos);
  out.str("");
  progress.Finished();
  EXPECT_EQ(out.str(),
            "\r" + std::string(std::string("Collecting... 1,000 files").size(), ' ') + "\r");

  std::ostringstream off;
  TerminalProgress disabled(off, false, "Collecting");
  disabled.SetCount(10, "file", "files");
  disabled.Finished();
  EXPECT_EQ(off.str(), "");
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

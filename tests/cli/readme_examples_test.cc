// The README's command-line examples, run as written on the sample pack.
//
// In README.md, a line of a ```sh block that starts with "$ " is an
// example: the test runs it with /bin/sh in a fresh folder where "build"
// leads to this build, one example after another in the same folder, and
// expects exit status 0. The lines after an example, up to the next one or
// the block's end, are its output as shown: each must be printed, in that
// order and with no other line between them, except where a line "..."
// stands for any number of lines. Lines without "$ " in a block are not
// run (set-up commands, say).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Lines;

struct Example {
  std::string command;
  std::vector<std::string> shown;  // the output lines the README shows
};

std::vector<Example> ReadExamples(const std::string& readme) {
  std::vector<Example> examples;
  bool in_sh_block = false;
  bool in_example = false;
  std::size_t start = 0;
  while (start < readme.size()) {
    std::size_t end = readme.find('\n', start);
    if (end == std::string::npos) end = readme.size();
    const std::string line = readme.substr(start, end - start);
    start = end + 1;
    if (line.rfind("```", 0) == 0) {
      in_sh_block = !in_sh_block && line == "```sh";
      in_example = false;
    } else if (in_sh_block && line.rfind("$ ", 0) == 0) {
      examples.push_back({line.substr(2), {}});
      in_example = true;
    } else if (in_example) {
      examples.back().shown.push_back(line);
    }
  }
  return examples;
}

// Whether printed holds the shown lines in order, "..." standing for any
// run of lines, and nothing else.
bool Shows(const std::vector<std::string>& shown, std::size_t s,
           const std::vector<std::string>& printed, std::size_t p) {
  if (s == shown.size()) return p == printed.size();
  if (shown[s] == "...") {
    for (std::size_t skip = p; skip <= printed.size(); ++skip) {
      if (Shows(shown, s + 1, printed, skip)) return true;
    }
    return false;
  }
  return p < printed.size() && printed[p] == shown[s] && Shows(shown, s + 1, printed, p + 1);
}

TEST(ReadmeExamplesTest, ShowsWhatTheMatchLooksLike) {
  const std::vector<std::string> printed = {"a", "b", "c", "d"};
  EXPECT_TRUE(Shows({"a", "b", "c", "d"}, 0, printed, 0));
  EXPECT_TRUE(Shows({"a", "...", "d"}, 0, printed, 0));
  EXPECT_TRUE(Shows({"...", "b", "..."}, 0, printed, 0));
  EXPECT_TRUE(Shows({}, 0, {}, 0));
  EXPECT_FALSE(Shows({}, 0, printed, 0));  // printed but not shown
  EXPECT_FALSE(Shows({"a", "c", "..."}, 0, printed, 0));
  EXPECT_FALSE(Shows({"a", "...", "e"}, 0, printed, 0));
  EXPECT_FALSE(Shows({"a", "b", "c"}, 0, printed, 0));
}

TEST(ReadmeExamplesTest, EveryExampleRunsAsWrittenOnTheSamplePack) {
  std::ifstream file(KESTRIX_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file) << "no README.md";
  const std::string readme((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  const std::vector<Example> examples = ReadExamples(readme);

  // Each command of kestrix-cli has an example.
  for (const char* command :
       {" list ", " info ", " title ", " extract ", " audit ", " dat ", " --version"}) {
    bool found = false;
    for (const Example& example : examples) {
      found = found || example.command.find(command) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no example of" << command;
  }

  testing::TempDir dir;
  std::filesystem::create_directory_symlink(KESTRIX_BINARY_DIR, dir.path() / "build");
  for (const Example& example : examples) {
    const testing::ProgramResult result =
        testing::RunProgram("/bin/sh", {"-c", "cd \"$0\" && " + example.command, dir.path()});
    EXPECT_EQ(result.exit_code, 0) << example.command << "\n" << result.err;
    EXPECT_TRUE(Shows(example.shown, 0, Lines(result.out), 0)) << example.command << "\nprinted:\n"
                                                               << result.out;
  }
}

}  // namespace
}  // namespace kestrix

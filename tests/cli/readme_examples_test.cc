// The README's command-line examples, run as written on the sample pack.
//
// In README.md, a line of a ```sh block that starts with "$ " is an
// example: the test runs it with /bin/sh in a fresh folder that holds the
// sample pack CARTSET.BIN, its DAT CARTSET.dat and the sample multicart
// SAMPLE 4-IN-1.NES, as the README sets them up,
// with this build's kestrix-cli first on the PATH, one example after another
// in the same folder, and expects exit status 0. The lines after an example, up to the next one or
// the block's end, are its output as shown: each must be printed, in that
// order and with no other line between them, except where a line "..."
// stands for any number of lines. Lines without "$ " in a block are not
// run (set-up commands, say).
#include <gtest/gtest.h>

#include <algorithm>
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

// The programs a command line calls: the first word of each command joined
// by "&&", "|" or ";", after the variables set for it ("LC_ALL=C ls").
std::vector<std::string> ProgramsCalled(const std::string& line) {
  std::vector<std::string> programs;
  bool command_start = true;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    const std::string word = line.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (word == "&&" || word == "|" || word == ";") {
      command_start = true;
    } else if (command_start && word.find('=') == std::string::npos) {
      programs.push_back(word);
      command_start = false;
    }
  }
  return programs;
}

TEST(ReadmeExamplesTest, FindsTheProgramsACommandLineCalls) {
  EXPECT_EQ(ProgramsCalled("kestrix-cli list CARTSET.BIN"),
            std::vector<std::string>{"kestrix-cli"});
  EXPECT_EQ(ProgramsCalled("LC_ALL=C ls out/"), std::vector<std::string>{"ls"});
  EXPECT_EQ(ProgramsCalled("mkdir -p dats && cp CARTSET.dat dats/ | cat"),
            (std::vector<std::string>{"mkdir", "cp", "cat"}));
  EXPECT_EQ(ProgramsCalled("build/src/cli/kestrix-cli --names=full x"),
            std::vector<std::string>{"build/src/cli/kestrix-cli"});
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
       {" list ", " info ", " title ", " extract ", " audit ", " dat ", " split ", " --version"}) {
    bool found = false;
    for (const Example& example : examples) {
      found = found || example.command.find(command) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no example of" << command;
  }

  // A user of the package has kestrix-cli and what every Debian system has,
  // but no build folder and no build tools.
  for (const Example& example : examples) {
    for (const std::string& program : ProgramsCalled(example.command)) {
      EXPECT_TRUE(program == "kestrix-cli" || program == "ls" || program == "mkdir" ||
                  program == "cp" || program == "cat")
          << program << " in " << example.command;
    }
  }

  testing::TempDir dir;
  for (const char* file : {"CARTSET.BIN", "CARTSET.dat", "SAMPLE 4-IN-1.NES"}) {
    std::filesystem::copy_file(std::filesystem::path(KESTRIX_BINARY_DIR) / file, dir.path() / file);
  }
  const std::string programs = std::filesystem::path(KESTRIX_CLI_PATH).parent_path().string();
  for (const Example& example : examples) {
    const testing::ProgramResult result = testing::RunProgram(
        "/bin/sh", {"-c", "cd \"$0\" && PATH=\"$1:$PATH\" && " + example.command,
                    dir.path().string(), programs});
    EXPECT_EQ(result.exit_code, 0) << example.command << "\n" << result.err;
    EXPECT_TRUE(Shows(example.shown, 0, Lines(result.out), 0)) << example.command << "\nprinted:\n"
                                                               << result.out;
  }
}

}  // namespace
}  // namespace kestrix

// The manual pages describe what the programs' --help names: every command
// and option, in the sections where a reader looks for them, and the exit
// statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "help_options.h"
#include "support/run_program.h"

namespace kestrix {
namespace {

using testing::CommandsIn;
using testing::OptionsIn;
using testing::RunProgram;

// The roff page as text: font changes and zero-width marks taken out.
std::string PageText(const std::string& path) {
  // A page that can't be opened gives an empty text, so the checks for its sections' contents fail
  // instead of passing unseen.
  std::ifstream file(path);
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Copies ordinary characters, and also a backslash at the very end, which has nothing behind
    // it to escape.
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
    } else if (text[i + 1] == 'f' && i + 2 < text.size()) {
      // With the loop's own step this passes three characters: "\fB\-\-help\fR" becomes "--help".
      i += 2;  // \fB, \fI, \fR
    } else if (text[i + 1] == '&') {
      i += 1;
    } else if (text[i + 1] == ' ') {
      plain += ' ';  // a space no line breaks at
      i += 1;
    } else {
      plain += text[++i];  // \- and \\ stand for the character
    }
  }
  return plain;
}

// The text of section name (".SH NAME" to the next ".SH").
std::string Section(const std::string& page, const std::string& name) {
  // The newline at the end keeps a longer heading that begins with the same name from matching.
  const std::string heading = ".SH " + name + "\n";
  const std::size_t start = page.find(heading);
  if (start == std::string::npos) return {};
  // The section's own heading can't match here, because the search starts at its dot, behind the
  // newline before it. The last section has no next heading and runs to the end of the page.
  const std::size_t end = page.find("\n.SH ", start);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Tells whether text names word as a whole. The pattern allows no lower-case letter or hyphen on
// either side, so "dat" is not found in "data" or "--dat", nor "--name" in "--names". Word goes
// into the pattern unescaped, so it must hold no regex signs; commands and options are made of
// letters, digits and hyphens.
bool Names(const std::string& text, const std::string& word) {
  return OptionsIn(text).count(word) != 0 ||
         std::regex_search(text, std::regex("(^|[^a-z-])" + word + "([^a-z-]|$)"));
}

struct PageCase {
  const char* program;
  const char* page;
};

// Pairs each program with the page that must describe its --help. Without KESTRIX_APP_PATH the
// table holds kestrix-cli alone.
const PageCase kPages[] = {
    {KESTRIX_CLI_PATH, KESTRIX_MAN_DIR "/kestrix-cli.1"},
#ifdef KESTRIX_APP_PATH
    {KESTRIX_APP_PATH, KESTRIX_MAN_DIR "/kestrix.1"},
#endif
};

TEST(ManualPagesTest, DescribeEveryOptionTheHelpNames) {
  for (const PageCase& page_case : kPages) {
    const testing::ProgramResult help = RunProgram(page_case.program, {"--help"});
    ASSERT_EQ(help.exit_code, 0) << page_case.program << help.err;
    const std::set<std::string> options = OptionsIn(help.out);
    // Shows that options were found in the help at all; with an empty set the loop below would
    // check nothing.
    ASSERT_TRUE(options.count("--help")) << page_case.program << help.out;
    const std::string page = PageText(page_case.page);
    // A missing section comes back empty, so every option is then reported as not described.
    const std::string options_section = Section(page, "OPTIONS");
    for (const std::string& option : options) {
      EXPECT_TRUE(Names(options_section, option)) << page_case.page << ": " << option;
    }
  }
}

TEST(ManualPagesTest, DescribeEveryCommandOfKestrixCli) {
  const testing::ProgramResult help = RunProgram(KESTRIX_CLI_PATH, {"--help"});
  const std::string commands_section =
      Section(PageText(KESTRIX_MAN_DIR "/kestrix-cli.1"), "COMMANDS");
  const auto commands = CommandsIn(help.out);
  ASSERT_EQ(commands.size(), 8u)
      << help.out;  // list, info, title, extract, audit, dat, collect, split
  for (const auto& [command, options] : commands) {
    EXPECT_TRUE(Names(commands_section, command)) << command;
    for (const std::string& option : options) {
      EXPECT_TRUE(Names(commands_section, option)) << command << " " << option;
    }
  }
}

TEST(ManualPagesTest, HaveExitStatusAndExamples) {
  for (const PageCase& page_case : kPages) {
    const std::string page = PageText(page_case.page);
    const std::string exit_status = Section(page, "EXIT STATUS");
    for (const char* status : {"0", "1", "2"}) {
      // The status must fill a line of its own, so the 1 in "10" or in a sentence doesn't count.
      EXPECT_NE(exit_status.find(std::string("\n") + status + "\n"), std::string::npos)
          << page_case.page << ": " << status;
    }
    const std::string examples = Section(page, "EXAMPLES");
    // Fits both programs, as "kestrix-cli" begins with "kestrix".
    EXPECT_NE(examples.find("$ kestrix"), std::string::npos) << page_case.page;
    // The footer names the build's version.
    EXPECT_NE(page.find("\"Kestrix " KESTRIX_EXPECTED_VERSION "\""), std::string::npos)
        << page_case.page;
  }
}

// The synopsis, laid out at any width, breaks lines only between options:
// never inside [...], after a hyphen ("--no-" / "clobber") or between an
// option and its value.
TEST(ManualPagesTest, SynopsisBreaksOnlyBetweenOptions) {
#ifndef KESTRIX_GROFF
  GTEST_SKIP() << "groff is not installed";
#else
  for (const PageCase& page_case : kPages) {
    for (int width = 30; width <= 100; width += 5) {
      // LL sets the line length in characters. The -P switches turn off colour, bold, overstriking
      // and underlining, so the output is plain text that can be searched.
      const testing::ProgramResult shown = RunProgram(
          KESTRIX_GROFF,
          {"-man", "-Tascii", "-P-cbou", "-rLL=" + std::to_string(width) + "n", page_case.page});
      ASSERT_EQ(shown.exit_code, 0) << shown.err;
      const std::size_t start = shown.out.find("\nSYNOPSIS\n");
      const std::size_t end = shown.out.find("\nDESCRIPTION\n");
      // find gives npos, the largest value, when SYNOPSIS is missing, so the test stops here
      // before substr could throw.
      ASSERT_LT(start, end) << page_case.page;
      std::vector<std::string> lines;
      // Skips the 10 characters of "\nSYNOPSIS\n" itself.
      std::istringstream synopsis(shown.out.substr(start + 10, end - start - 10));
      for (std::string line; std::getline(synopsis, line);) {
        // On a blank line find_first_not_of gives npos; the smaller of that and the size makes an
        // empty string where substr would otherwise throw.
        lines.push_back(line.substr(std::min(line.find_first_not_of(' '), line.size())));
      }
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        const std::string where =
            std::string(page_case.page) + " at " + std::to_string(width) + " columns: " + line;
        // A break inside [...] leaves the "[" on one line and its "]" on the next, so the counts
        // differ on both.
        EXPECT_EQ(std::count(line.begin(), line.end(), '['),
                  std::count(line.begin(), line.end(), ']'))
            << where;
        EXPECT_NE(line.back(), '-') << where;
        // In a line without spaces rfind gives npos, and npos + 1 is 0, so the whole line is the
        // last word.
        const std::string last_word = line.substr(line.rfind(' ') + 1);
        // An option's value is known by its capital first letter: "--names" at a line's end with
        // an upper-case word starting the next is a forbidden break. The cast is needed because
        // isupper is undefined for negative values.
        const bool value_follows = i + 1 < lines.size() && !lines[i + 1].empty() &&
                                   std::isupper(static_cast<unsigned char>(lines[i + 1][0]));
        // The message is built on failure alone, when value_follows has already shown that line i
        // + 1 exists.
        EXPECT_FALSE(last_word[0] == '-' && value_follows) << where << " / " << lines[i + 1];
      }
    }
  }
#endif
}

}  // namespace
}  // namespace kestrix

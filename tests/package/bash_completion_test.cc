// kestrix-cli's bash completion: what it offers after each kind of word, and
// that each command's options are the ones its usage names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help_options.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using Words = std::vector<std::string>;
using Offers = std::set<std::string>;

// What the completion offers for the words typed so far, the last one being
// completed, with folder as the working folder.
Offers Complete(const Words& words, const std::string& folder) {
  // bash -c takes the first argument after the script as $0, here the completion file, and the
  // next as $1, the folder. After the shift "$@" holds just the typed words, so COMP_CWORD, the
  // count less one, points at the last: for "kestrix-cli" "ex" it is 1. Exit status 9 tells a
  // failed source or cd from an empty offer.
  const std::string script =
      "source \"$0\" || exit 9\n"
      "cd \"$1\" || exit 9\n"
      "shift\n"
      "COMP_WORDS=(\"$@\")\n"
      "COMP_CWORD=$(($# - 1))\n"
      "_kestrix_cli 2>/dev/null\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  Words args = {"-c", script, KESTRIX_BASH_COMPLETION, folder};
  args.insert(args.end(), words.begin(), words.end());
  const testing::ProgramResult result = testing::RunProgram("/bin/bash", args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  Offers offers;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // With an empty COMPREPLY printf still writes one newline, which must not count as an offer.
    if (!line.empty()) offers.insert(line);
  }
  // Being a set, the result says nothing about the order of the offers or about repeated ones.
  return offers;
}

// Gives each test a fresh folder with known entries, so that file and folder offers can be
// compared exactly.
class BashCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two names share a beginning and differ in their endings, so "CA" must offer both and
    // "CARTSET.B" one. The name with a space must come back as one offer, not two.
    for (const char* name : {"CARTSET.BIN", "CARTSET.dat", "STAR LANCER.nes"}) {
      std::ofstream(dir_.File(name)) << "x";
    }
    // The one folder among the files: where extract wants its output folder, "out" must be offered
    // and the files must not.
    std::filesystem::create_directory(dir_.File("out"));
  }
  testing::TempDir dir_;
};

TEST_F(BashCompletionTest, OffersWhatFitsTheWord) {
  const struct {
    const char* case_name;
    Words words;
    Offers offers;
  } cases[] = {
      {"commands",
       {"kestrix-cli", ""},
       {"list", "info", "title", "extract", "audit", "dat", "collect", "split", "help", "--help",
        "--version"}},
      {"command begun", {"kestrix-cli", "ex"}, {"extract"}},
      {"fixdat file", {"kestrix-cli", "audit", "--fixdat", "CARTSET.B"}, {"CARTSET.BIN"}},
      {"no name offered", {"kestrix-cli", "dat", "--name", "C"}, {}},
      {"rules", {"kestrix-cli", "extract", "p", "o", "--names", ""}, {"pack", "full", "dat"}},
      {"rule after =", {"kestrix-cli", "extract", "--names", "=", "f"}, {"full"}},
      {"rule right after =", {"kestrix-cli", "extract", "--names", "="}, {"pack", "full", "dat"}},
      {"checksums", {"kestrix-cli", "info", "--hash", ""}, {"md5", "sha256", "sha1_headered"}},
      {"second checksum",
       {"kestrix-cli", "info", "--hash", "md5,sha"},
       {"md5,sha256", "md5,sha1_headered"}},
      {"pack", {"kestrix-cli", "list", "CA"}, {"CARTSET.BIN", "CARTSET.dat"}},
      {"file with a space", {"kestrix-cli", "title", "S"}, {"STAR LANCER.nes"}},
      {"DAT", {"kestrix-cli", "info", "--dat", "CARTSET.d"}, {"CARTSET.dat"}},
      {"DAT after =", {"kestrix-cli", "extract", "--dat", "=", "CARTSET.d"}, {"CARTSET.dat"}},
      {"extract's folder", {"kestrix-cli", "extract", "CARTSET.BIN", ""}, {"out"}},
      {"folder after options",
       {"kestrix-cli", "extract", "--names", "full", "--all", "p", ""},
       {"out"}},
      {"folder after an option with =",
       {"kestrix-cli", "extract", "--dat", "=", "d", "p", ""},
       {"out"}},
      {"row numbers", {"kestrix-cli", "extract", "p", "out", ""}, {}},
      {"list takes one pack", {"kestrix-cli", "list", "p", ""}, {}},
      {"info takes many files",
       {"kestrix-cli", "info", "--image", "a", "CARTSET.B"},
       {"CARTSET.BIN"}},
      {"after --", {"kestrix-cli", "list", "--", "-"}, {}},
      {"unknown command", {"kestrix-cli", "frobnicate", ""}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Complete(c.words, dir_.path().string()), c.offers) << c.case_name;
  }
}

// Each command offers the options its usage names, and --help.
TEST_F(BashCompletionTest, OffersEachCommandsOptionsAsTheUsageNamesThem) {
  const testing::ProgramResult help = testing::RunProgram(KESTRIX_CLI_PATH, {"--help"});
  const auto commands = testing::CommandsIn(help.out);
  ASSERT_EQ(commands.size(), 8u)
      << help.out;  // list, info, title, extract, audit, dat, collect, split
  for (const auto& [command, options] : commands) {
    Offers expected = options;
    expected.insert("--help");
    EXPECT_EQ(Complete({"kestrix-cli", command, "-"}, dir_.path().string()), expected) << command;
  }
}

}  // namespace
}  // namespace kestrix

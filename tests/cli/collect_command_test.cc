// kestrix-cli collect end to end: what it prints, in lines or JSON, the
// summary per DAT, its exit statuses, and the fixdats of several DATs (which
// audit writes the same way).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "digest/rom_digest.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::Cli;
using testing::Lines;
using testing::ProgramResult;

Bytes Rom(std::uint32_t seed) {
  return testing::MakeImage(
      {.prg_count = 1, .chr_count = 1, .title_block = std::nullopt, .data_seed = seed});
}

testing::DatGameText Entry(const std::string& game, const Bytes& rom) {
  const RomHashes hashes = HashRom(rom, {.sha1_headered = true});
  return {
      game,
      {{game + ".nes", "size=\"" + std::to_string(rom.size()) + "\" crc=\"" +
                           hashes.crc32_headered + "\" sha1=\"" + *hashes.sha1_headered + "\""}}};
}

void WriteText(const std::string& path, const std::string& text) {
  testing::WriteFile(path, Bytes(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
  const Bytes bytes = testing::ReadWholeFile(path);
  return {bytes.begin(), bytes.end()};
}

class CollectCommandTest : public ::testing::Test {
 protected:
  CollectCommandTest() {
    std::filesystem::create_directories(dir_.File("in"));
    testing::WriteFile(dir_.File("in/a.nes"), Rom(1));
    testing::WriteFile(dir_.File("in/b.nes"), Rom(2));
    testing::WriteFile(dir_.File("in/c.nes"), Rom(1));
    testing::WriteFile(dir_.File("in/d.nes"), Rom(9));
    WriteText(dat_, testing::LogiqxDat("Set One", {Entry("Alpha", Rom(1)), Entry("Beta", Rom(2)),
                                                   Entry("Gamma", Rom(3))}));
    WriteText(other_dat_, testing::LogiqxDat("Set Two", {Entry("Delta", Rom(4))}));
  }

  testing::TempDir dir_;
  std::string dat_ = dir_.File("one.dat");
  std::string other_dat_ = dir_.File("two.dat");
};

TEST_F(CollectCommandTest, TellsEachImageAndSumsUpEachDat) {
  const std::string in = dir_.File("in");
  const std::string out = dir_.File("out");
  const ProgramResult first = Cli({"collect", "--dat", dat_, in, out});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(Lines(first.out), (std::vector<std::string>{
                                  "new              " + out + "/Alpha.nes  (" + in + "/a.nes)",
                                  "new              " + out + "/Beta.nes  (" + in + "/b.nes)",
                                  "duplicate        Alpha.nes  (" + in + "/c.nes)",
                                  "not in the DATs  " + in + "/d.nes",
                              }));
  EXPECT_EQ(first.err,
            "Set One: have 2 of 3 games (2 new, 0 already there); 1 duplicate; 1 image is in no "
            "DAT.\n");

  const ProgramResult second = Cli({"collect", "--json", "--dat", dat_, in + "/a.nes", out});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, "{\"source\": \"" + in +
                            "/a.nes\", \"member\": null, \"row\": null, "
                            "\"dat\": \"Set One\", \"game\": \"Alpha\", \"rom\": \"Alpha.nes\", "
                            "\"header\": \"own\", \"outcome\": \"already there\", \"path\": \"" +
                            out + "/Alpha.nes\"}\n");
}

TEST_F(CollectCommandTest, ExitStatusesAsTheOtherCommandsGiveThem) {
  const std::string in = dir_.File("in");
  const std::string out = dir_.File("out");
  WriteText(dir_.File("plain.txt"), "text");
  // Two games whose ROMs the DAT gives one name.
  testing::DatGameText alpha = Entry("Alpha", Rom(1));
  testing::DatGameText beta = Entry("Beta", Rom(2));
  alpha.roms[0].name = beta.roms[0].name = "Same.nes";
  const std::string same_dat = dir_.File("same.dat");
  WriteText(same_dat, testing::LogiqxDat("Same", {alpha, beta}));
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
    std::string err_part;
  } cases[] = {
      {"an input that cannot be read",
       {"collect", "--dat", dat_, dir_.File("missing.nes"), out},
       2,
       "missing.nes: File not found."},
      {"a fixdat that is the DAT",
       {"collect", "--dat", dat_, "--fixdat", dat_, in, out},
       2,
       "one.dat: is an input of this command; not written"},
      {"a folder that is a file",
       {"collect", "--dat", dat_, in, dir_.File("plain.txt")},
       2,
       "plain.txt: not a folder"},
      {"a DAT that cannot be read",
       {"collect", "--dat", dir_.File("no.dat"), in, out},
       2,
       "no.dat"},
      {"a name two entries share",
       {"collect", "--dat", same_dat, in, dir_.File("same")},
       2,
       "same/Same.nes: the file of Alpha took this name in this run; not written"},
      {"no DAT", {"collect", in, out}, 2, "collect needs a DAT: --dat PATH"},
      {"no folder",
       {"collect", "--dat", dat_, in},
       2,
       "collect takes one INPUT or more and FOLDER"},
      {"a wrong header",
       {"collect", "--dat", dat_, "--header", "odd", in, out},
       2,
       "--header takes dat, own or none, not odd"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << c.what << ": " << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out/Beta.nes")));
}

// A fixdat in FOLDER or FOLDER2 is refused before any work, with nothing
// written: for several DATs, a fixdat folder that is FOLDER.
TEST_F(CollectCommandTest, RefusesAFixdatAmongTheFilesItWrites) {
  const std::string in = dir_.File("in");
  const std::string out = dir_.File("out");
  const std::string unknown = dir_.File("unknown");
  const struct {
    std::vector<std::string> args;
    std::string refused;
  } cases[] = {
      {{"collect", "--dat", dat_, "--fixdat", out + "/fix.dat", in, out}, out + "/fix.dat"},
      {{"collect", "--dat", dat_, "--unknown", unknown, "--fixdat", unknown + "/fix.dat", in, out},
       unknown + "/fix.dat"},
      {{"collect", "--dat", dat_, "--dat", other_dat_, "--fixdat", out, in, out},
       out + "/Set One (fixdat).dat"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.refused;
    EXPECT_EQ(result.out, "") << c.refused;
    EXPECT_EQ(result.err, "kestrix-cli: " + c.refused +
                              ": lies in a folder this command writes into; not written\n");
    EXPECT_FALSE(std::filesystem::exists(out)) << c.refused;
    EXPECT_FALSE(std::filesystem::exists(unknown)) << c.refused;
  }
}

// With several DATs the fixdat is a folder of one fixdat per DAT, named
// after it, for collect and audit alike.
TEST_F(CollectCommandTest, SeveralDatsGetAFixdatEach) {
  const std::string in = dir_.File("in");
  const std::vector<std::vector<std::string>> calls = {
      {"collect", "--dat", dat_, "--dat", other_dat_, "--fixdat", dir_.File("fix1"), in,
       dir_.File("out")},
      {"audit", "--dat", dat_, "--dat", other_dat_, "--fixdat", dir_.File("fix2"), in},
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const ProgramResult result = Cli(calls[i]);
    EXPECT_EQ(result.exit_code, 0) << calls[i][0] << ": " << result.err;
    const std::string folder = dir_.File("fix" + std::to_string(i + 1));
    const std::string one = ReadText(folder + "/Set One (fixdat).dat");
    const std::string two = ReadText(folder + "/Set Two (fixdat).dat");
    EXPECT_NE(one.find("<game name=\"Gamma\">"), std::string::npos) << calls[i][0];
    EXPECT_EQ(one.find("Delta"), std::string::npos) << calls[i][0];
    EXPECT_NE(two.find("<game name=\"Delta\">"), std::string::npos) << calls[i][0];
    EXPECT_EQ(two.find("Gamma"), std::string::npos) << calls[i][0];
  }
}

}  // namespace
}  // namespace kestrix

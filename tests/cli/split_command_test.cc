// kestrix-cli split end to end: a mapper 58 multicart of games of the
// test's own making, its table, JSON lines and summary, and the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "split/multicart_fixture.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Append;
using testing::Bytes;
using testing::Cli;
using testing::Lines;
using testing::MakeNromGame;
using testing::ProgramResult;
using testing::TempDir;

constexpr std::size_t K = 1024;

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Alpha (32 KiB and a CHR bank), Bravo (16 KiB mirrored, a CHR bank) and a
// menu bank that no DAT names.
class SplitCommandTest : public ::testing::Test {
 protected:
  SplitCommandTest() {
    testing::Multicart cart{.mapper = 58};
    for (const Bytes* prg : {&alpha_.prg, &bravo_.prg, &bravo_.prg, &menu_.prg}) {
      Append(cart.prg, *prg);
    }
    Append(cart.chr, alpha_.chr);
    Append(cart.chr, bravo_.chr);
    multicart_ = cart.File();
    std::ofstream(multicart_path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(multicart_.data()),
               static_cast<std::streamsize>(multicart_.size()));
    std::ofstream(dat_path_) << testing::DatOf({alpha_, bravo_});
  }

  TempDir dir_;
  const std::string multicart_path_ = dir_.File("2-in-1.nes");
  const std::string dat_path_ = dir_.File("set.dat");
  const std::string out_ = dir_.File("out");
  const testing::NromGame alpha_ = MakeNromGame("Alpha", 32 * K, 8 * K, 1);
  const testing::NromGame bravo_ = MakeNromGame("Bravo", 16 * K, 8 * K, 2);
  const testing::NromGame menu_ = MakeNromGame("Menu", 16 * K, 0, 3);
  Bytes multicart_;
};

TEST_F(SplitCommandTest, TellsTheGamesFoundAndTheWindowsOfUnknownCode) {
  const ProgramResult result = Cli({"split", "--dat", dat_path_, multicart_path_, out_});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Game   PRG      PRG size  CHR      CHR size  Outcome\n"
            "Alpha  0x00000  32 KiB    0x00000  8 KiB     written\n"
            "Bravo  0x08000  16 KiB    0x02000  8 KiB     written\n"
            "Bravo  0x0C000  16 KiB    0x02000  8 KiB     duplicate\n"
            "Found 2 games in \"" +
                multicart_path_ +
                "\" (mapper 58); 1 PRG window holds code that no DAT names.\n"
                "  unknown: PRG 0x10000, 16 KiB, RESET $C000\n");
  Bytes alpha = {0x4E, 0x45, 0x53, 0x1A, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Append(alpha, alpha_.Rom());
  EXPECT_EQ(ReadFile(out_ + "/Alpha.nes"), alpha);
  EXPECT_TRUE(std::filesystem::exists(out_ + "/Bravo.nes"));
  EXPECT_EQ(ReadFile(multicart_path_), multicart_);
}

TEST_F(SplitCommandTest, JsonGivesALinePerFindAndUnknownWindowThenTheImage) {
  const ProgramResult result =
      Cli({"split", "--json", "--header", "none", "--dat", dat_path_, multicart_path_, out_});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 5u) << result.out;
  const std::string file = "{\"file\": \"" + multicart_path_ + "\", ";
  EXPECT_EQ(lines[0], file +
                          "\"dat\": \"Test Set\", \"game\": \"Alpha\", \"rom\": \"Alpha.nes\", "
                          "\"prg_offset\": 0, \"prg_size\": 32768, \"chr_offset\": 0, "
                          "\"chr_size\": 8192, \"outcome\": \"written\", \"path\": \"" +
                          out_ + "/Alpha.nes\"}");
  EXPECT_NE(lines[2].find("\"prg_offset\": 49152"), std::string::npos);
  EXPECT_NE(lines[2].find("\"outcome\": \"duplicate\""), std::string::npos);
  EXPECT_EQ(lines[3], file +
                          "\"unknown\": {\"prg_offset\": 65536, \"prg_size\": 16384, "
                          "\"reset\": 49152}}");
  EXPECT_EQ(lines[4], file + "\"mapper\": 58, \"games\": 2, \"unknown_windows\": 1}");
  EXPECT_EQ(ReadFile(out_ + "/Alpha.nes"), alpha_.Rom());
}

TEST_F(SplitCommandTest, WrongCallsAreRefused) {
  const std::vector<std::vector<std::string>> calls = {
      {"split", multicart_path_, out_},
      {"split", "--dat", dat_path_, out_},
      {"split", "--dat", dat_path_, "--header", "mine", multicart_path_, out_},
      {"split", "--dat", dat_path_, "--zip", multicart_path_, out_},
  };
  for (const std::vector<std::string>& call : calls) {
    const ProgramResult result = Cli(call);
    EXPECT_EQ(result.exit_code, 2) << call[call.size() - 2];
    EXPECT_TRUE(testing::ToldAsWrongCall(result.err)) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(SplitCommandTest, AGameThatWouldReplaceAnInputIsRefused) {
  const std::string input = dir_.File("Alpha.nes");
  std::filesystem::rename(multicart_path_, input);
  const ProgramResult result = Cli({"split", "--dat", dat_path_, input, dir_.path().string()});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find(input), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(input), multicart_);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("Bravo.nes")));
}

TEST_F(SplitCommandTest, WithoutSplitAMulticartIsOneGame) {
  const ProgramResult list = Cli({"list", "--json", multicart_path_});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(Lines(list.out).size(), 1u) << list.out;
  const ProgramResult info = Cli({"info", "--json", multicart_path_});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_EQ(Lines(info.out).size(), 1u) << info.out;
  EXPECT_EQ(info.out.find("holds_games"), std::string::npos);
}

TEST_F(SplitCommandTest, InfoWithDatsTellsHowManyGamesAMulticartHolds) {
  const std::string alpha = dir_.File("Alpha.nes");
  ASSERT_EQ(Cli({"split", "--dat", dat_path_, multicart_path_, dir_.path().string()}).exit_code, 0);
  for (const bool image_option : {false, true}) {
    std::vector<std::string> args = {"info", "--json", "--dat", dat_path_, multicart_path_, alpha};
    if (image_option) args.insert(args.begin() + 1, "--image");
    const ProgramResult info = Cli(args);
    EXPECT_EQ(info.exit_code, 0) << info.err;
    const std::vector<std::string> lines = Lines(info.out);
    ASSERT_EQ(lines.size(), 2u) << info.out;
    EXPECT_NE(lines[0].find(", \"holds_games\": 2}"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].find("holds_games"), std::string::npos) << "one NROM game";
  }
}

}  // namespace
}  // namespace kestrix

// kestrix-cli extract end to end: the real binary on packs built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PackBuilder;
using testing::ProgramResult;
using testing::ReadWholeFile;
using testing::TempDir;

ProgramResult Cli(const std::vector<std::string>& args) {
  return testing::RunProgram(KESTRIX_CLI_PATH, args);
}

class CliExtractTest : public ::testing::Test {
 protected:
  CliExtractTest() { fs::create_directory(folder_); }

  // Writes pack and runs "extract PACK FOLDER" with the further arguments.
  ProgramResult Extract(const PackBuilder& pack, const std::vector<std::string>& more) {
    pack.WriteTo(pack_path_);
    std::vector<std::string> args = {"extract", pack_path_, folder_};
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args);
  }

  std::set<std::string> Written() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The file name must hold the pack's bytes at the image's offset, as many
  // as its image length.
  void ExpectImageFile(const PackBuilder& pack, const std::string& name, std::size_t image, int prg,
                       int chr) {
    const std::size_t offset = pack.ImageOffsets()[image];
    const auto length = static_cast<std::size_t>(ImageLengthFor(prg, chr));
    ASSERT_LE(offset + length, pack.Size()) << name;
    const Bytes expected(pack.Data().begin() + static_cast<std::ptrdiff_t>(offset),
                         pack.Data().begin() + static_cast<std::ptrdiff_t>(offset + length));
    EXPECT_EQ(ReadWholeFile(folder_ + "/" + name), expected) << name;
  }

  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
};

// Four named images of one, two and three blocks, with random data.
PackBuilder FourGames() {
  PackBuilder pack;
  pack.Name("  Star Lancer").Name("Harbor.bin").Name("AC/DC Caf\xE9").Name("Dr. Pixel");
  pack.EndRecord().Gap(77);
  pack.Image({.prg_count = 2, .chr_count = 1, .data_seed = 1, .random_data = true})
      .Image({.prg_count = 16, .chr_count = 16, .data_seed = 2, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 3, .random_data = true})
      .Image({.prg_count = 40, .chr_count = 0, .data_seed = 4, .random_data = true});
  return pack;
}

TEST_F(CliExtractTest, AllWritesEveryRowAsTheImageAtItsOffset) {
  const PackBuilder pack = FourGames();

  const ProgramResult result = Extract(pack, {"--all"});

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Written(),
            (std::set<std::string>{"STAR LANCER", "HARBOR.NES", "AC_DC CAF\xC3\xA9", "DR.NES"}));
  ExpectImageFile(pack, "STAR LANCER", 0, 2, 1);
  ExpectImageFile(pack, "HARBOR.NES", 1, 16, 16);
  ExpectImageFile(pack, "AC_DC CAF\xC3\xA9", 2, 1, 0);
  ExpectImageFile(pack, "DR.NES", 3, 40, 0);
}

TEST_F(CliExtractTest, RowNumbersPickTheRowsInAnyOrderAndFolderSpelling) {
  const PackBuilder pack = FourGames();
  for (const std::string& folder : {folder_, folder_ + "/"}) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    pack.WriteTo(pack_path_);

    const ProgramResult result = Cli({"extract", pack_path_, folder, "4", "2", "4"});

    EXPECT_EQ(result.exit_code, 0) << folder << "\n" << result.err;
    EXPECT_EQ(Written(), (std::set<std::string>{"HARBOR.NES", "DR.NES"})) << folder;
    ExpectImageFile(pack, "HARBOR.NES", 1, 16, 16);
    ExpectImageFile(pack, "DR.NES", 3, 40, 0);
  }
}

TEST_F(CliExtractTest, NoRowGivenWritesNothing) {
  const ProgramResult result = Extract(FourGames(), {});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(Written().empty());
}

TEST_F(CliExtractTest, WrongCallsAreUsageErrorsAndWriteNothing) {
  const std::vector<std::string> calls[] = {
      {"5"},       // the list has four rows
      {"0"},       // rows count from 1
      {"1", "5"},  // one good row does not let the bad one through
      {"x"},      {"1.5"}, {"-1"}, {"99999999999999999999999"}, {"--all", "1"}, {"--every"},
  };
  for (const std::vector<std::string>& more : calls) {
    const std::string name = more.front();
    const ProgramResult result = Extract(FourGames(), more);
    EXPECT_EQ(result.exit_code, 2) << name;
    EXPECT_NE(result.err.find("Usage:"), std::string::npos) << name;
    EXPECT_TRUE(Written().empty()) << name;
  }
  EXPECT_NE(Extract(FourGames(), {"5"}).err.find("kestrix-cli: row 5 is not in the list of "),
            std::string::npos);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"extract"}, {"extract", pack_path_}, {"extract", pack_path_, "", "1"}}) {
    EXPECT_EQ(Cli(args).exit_code, 2) << args.size();
  }
}

TEST_F(CliExtractTest, APackThatCannotBeOpenedIsRefused) {
  const ProgramResult result = Cli({"extract", dir_.File("missing.bin"), folder_, "--all"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "kestrix-cli: cannot open " + dir_.File("missing.bin") + "\n");
}

TEST_F(CliExtractTest, RefusedRowsArePrintedAndTheWalkGoesOn) {
  // The second image has no name: its output path is the folder itself.
  PackBuilder pack;
  pack.Name("FIRST").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 5})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 6});

  const ProgramResult result = Extract(pack, {"--all"});

  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "kestrix-cli: cannot create " + folder_ + "/\n");
  EXPECT_EQ(Written(), std::set<std::string>{"FIRST"});
  ExpectImageFile(pack, "FIRST", 0, 1, 1);
}

TEST_F(CliExtractTest, AMissingFolderRefusesEveryRowWithoutControlBytes) {
  // ESC is a "_" in the file name already; the C1 control 0x9B (CSI) is a
  // Latin-1 character the file name keeps, and the message hides.
  PackBuilder pack;
  pack.Name("A\x1B[31mB")
      .Name("C")
      .Name(
          "D\x9B"
          "2J")
      .EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 0})
      .Image({.prg_count = 1, .chr_count = 0})
      .Image({.prg_count = 1, .chr_count = 0});
  pack.WriteTo(pack_path_);
  const std::string missing = dir_.File("missing");

  const ProgramResult result = Cli({"extract", pack_path_, missing, "--all"});

  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "kestrix-cli: cannot create " + missing + "/A_[31MB\n" +
                            "kestrix-cli: cannot create " + missing + "/C\n" +
                            "kestrix-cli: cannot create " + missing + "/D?2J\n");
}

// Under a file-size limit the write fails and is told as "Disk full",
// instead of the system ending the program; the file keeps what was written.
TEST_F(CliExtractTest, AFileSizeLimitIsDiskFull) {
  PackBuilder pack;
  pack.Name("BIG").EndRecord();
  pack.Image({.prg_count = 16, .chr_count = 16, .data_seed = 5, .random_data = true});
  pack.WriteTo(pack_path_);

  // 200 blocks of 512 bytes.
  const ProgramResult result =
      testing::RunProgram("/bin/sh", {"-c", "ulimit -f 200\nexec \"$0\" \"$@\"", KESTRIX_CLI_PATH,
                                      "extract", pack_path_, folder_, "1"});

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "kestrix-cli: Disk full.\n");
  const Bytes written = ReadWholeFile(folder_ + "/BIG");
  const std::size_t offset = pack.ImageOffsets()[0];
  ASSERT_EQ(written.size(), 200u * 512u);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), pack.Data().begin() + offset));
}

TEST_F(CliExtractTest, ARowWithoutAnOffsetEndsTheWalk) {
  // Three names, two images: the third row has no offset.
  PackBuilder pack;
  pack.Name("ONE").Name("TWO").Name("THREE").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 7})
      .Image({.prg_count = 1, .chr_count = 1, .data_seed = 8});

  const ProgramResult result = Extract(pack, {"3", "1"});

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "kestrix-cli: '$' is not a valid integer value.\n");
  EXPECT_EQ(Written(), std::set<std::string>{"ONE"});
}

TEST_F(CliExtractTest, RowsMadeBeforeAScanErrorAreStillWritten) {
  // The second signature stands 5 bytes before the end of a whole block of
  // the scan: reading its counts ends the scan with an error.
  PackBuilder pack;
  pack.Name("KEPT").EndRecord().Image({.prg_count = 0, .chr_count = 0, .title_block = "KEPT"});
  const std::size_t second_block = pack.ImageOffsets()[0] + 2048;
  pack.Gap(second_block + 2048 - 5 - pack.Size()).Raw("NES\x1A\x01");

  const ProgramResult result = Extract(pack, {"--all"});

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "kestrix-cli: Read beyond end of file.\n");
  EXPECT_EQ(Written(), std::set<std::string>{"KEPT"});
  ExpectImageFile(pack, "KEPT", 0, 0, 0);
}

}  // namespace
}  // namespace kestrix

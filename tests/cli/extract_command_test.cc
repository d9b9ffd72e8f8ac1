// kestrix-cli extract end to end: the real binary on packs built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "ident/built_images.h"
#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::MakeImage;
using testing::PackBuilder;
using testing::ProgramResult;
using testing::ReadWholeFile;
using testing::TempDir;

using testing::Cli;
using testing::kTestDat;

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

// Neither ROW nor --all is a wrong call: nothing is made, not even FOLDER.
TEST_F(CliExtractTest, NoRowGivenIsAWrongCallAndMakesNothing) {
  FourGames().WriteTo(pack_path_);
  const std::string missing = folder_ + "/new";
  for (const std::vector<std::string>& more :
       std::vector<std::vector<std::string>>{{}, {"--names", "full"}, {"--no-clobber", "--"}}) {
    std::vector<std::string> args = {"extract", pack_path_, missing};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exit_code, 2) << more.size();
    EXPECT_EQ(result.err,
              "kestrix-cli: extract takes ROW numbers or --all\n" + std::string(testing::kTryHelp));
    EXPECT_FALSE(fs::exists(missing)) << more.size();
  }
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
    EXPECT_TRUE(testing::ToldAsWrongCall(result.err)) << name << "\n" << result.err;
    EXPECT_TRUE(Written().empty()) << name;
  }
  EXPECT_EQ(Extract(FourGames(), {"5"}).err, "kestrix-cli: row 5 is not in the list of " +
                                                 pack_path_ + " (4 rows)\n" +
                                                 std::string(testing::kTryHelp));

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"extract"}, {"extract", pack_path_}, {"extract", pack_path_, "", "1"}}) {
    EXPECT_EQ(Cli(args).exit_code, 2) << args.size();
  }
}

TEST_F(CliExtractTest, APackThatCannotBeOpenedIsRefused) {
  const ProgramResult result = Cli({"extract", dir_.File("missing.bin"), folder_, "--all"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "kestrix-cli: " + dir_.File("missing.bin") + ": File not found.\n");
}

TEST_F(CliExtractTest, ANamelessRowIsRefusedUnderThePacksNamesAndTheWalkGoesOn) {
  // The second image has no name and no title.
  PackBuilder pack;
  pack.Name("FIRST").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 5})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 6})
      .Image({.prg_count = 1, .chr_count = 0, .title_block = "BONUS", .data_seed = 7});

  const ProgramResult result = Extract(pack, {"--all"});

  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err,
            "kestrix-cli: row 2: no Name to write it under (--names full gives it one)\n"
            "kestrix-cli: row 3 (BONUS): no Name to write it under (--names full gives it one)\n");
  EXPECT_EQ(Written(), std::set<std::string>{"FIRST"});
  ExpectImageFile(pack, "FIRST", 0, 1, 1);
}

TEST_F(CliExtractTest, OutputsThatCannotBeCreatedAreToldWithoutControlBytes) {
  // ESC is a "_" in the file name already; the C1 control 0x9B (CSI) is a
  // Latin-1 character the file name keeps, and the message hides. Folders
  // stand at their names.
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
  fs::create_directory(folder_ + "/A_[31MB");
  fs::create_directory(folder_ +
                       "/D\xC2\x9B"
                       "2J");

  const ProgramResult result = Extract(pack, {"--all"});

  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err,
            "kestrix-cli: " + folder_ + "/A_[31MB: cannot be created: File access denied.\n" +
                "kestrix-cli: " + folder_ + "/D?2J: cannot be created: File access denied.\n");
  EXPECT_TRUE(fs::is_regular_file(folder_ + "/C"));
}

// A row whose file would be one of the command's inputs (the pack, a DAT,
// through a link too) is refused for that row, the input stays as it was,
// and the other rows are written.
TEST_F(CliExtractTest, AnOutputThatIsAnInputIsRefusedForItsRow) {
  const PackBuilder pack = FourGames();
  const Bytes dat(testing::kTestDat.begin(), testing::kTestDat.end());
  enum class Input { kDat, kFileOfADatFolder, kPack, kLinkToPack };
  const struct Case {
    const char* name;
    Input input;
    const char* file;  // the row's file name, which the input holds
  } cases[] = {
      {"a DAT", Input::kDat, "STAR LANCER"},
      {"a file of a folder of DATs", Input::kFileOfADatFolder, "STAR LANCER"},
      {"the pack", Input::kPack, "HARBOR.NES"},
      {"a link to the pack", Input::kLinkToPack, "DR.NES"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    const std::string input = folder_ + "/" + c.file;
    std::string pack_path = pack_path_;
    std::vector<std::string> dats;
    switch (c.input) {
      case Input::kDat:
        testing::WriteFile(input, dat);
        dats = {"--clean", "--dat", input};
        break;
      case Input::kFileOfADatFolder:
        testing::WriteFile(input, dat);
        testing::WriteFile(folder_ + "/set.dat", dat);
        dats = {"--clean", "--dat", folder_};
        break;
      case Input::kPack:
        pack_path = input;
        break;
      case Input::kLinkToPack:
        fs::create_symlink(pack_path_, input);
        break;
    }
    pack.WriteTo(pack_path);
    const Bytes before = ReadWholeFile(input);
    std::vector<std::string> args = {"extract", pack_path, folder_, "--all"};
    args.insert(args.end(), dats.begin(), dats.end());

    const ProgramResult result = Cli(args);

    EXPECT_EQ(result.exit_code, 2) << c.name;
    EXPECT_EQ(testing::Lines(result.err).front(),
              "kestrix-cli: " + input + ": is an input of this command; not written")
        << c.name;
    EXPECT_EQ(ReadWholeFile(input), before) << c.name;
    EXPECT_EQ(ReadWholeFile(pack_path), pack.Data()) << c.name;
    EXPECT_EQ(fs::is_symlink(input), c.input == Input::kLinkToPack) << c.name;
    // The three other rows are written.
    for (const char* name : {"STAR LANCER", "HARBOR.NES", "DR.NES"}) {
      if (name != std::string(c.file)) {
        EXPECT_TRUE(fs::is_regular_file(folder_ + "/" + name)) << c.name << ": " << name;
      }
    }
  }
}

// A folder the command made is taken away again when the run failed before
// writing a file into it.
TEST_F(CliExtractTest, AFolderMadeForARunThatWroteNothingIsNotLeftBehind) {
  PackBuilder pack;
  pack.Name("ONE").Name("LOST").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 7});
  fs::remove_all(folder_);

  const ProgramResult lost = Extract(pack, {"2"});
  EXPECT_EQ(lost.exit_code, 1);
  EXPECT_EQ(lost.err, "kestrix-cli: row 2 (LOST): no image in the pack\n");
  EXPECT_FALSE(fs::exists(folder_));

  // A run that wrote a file keeps the folder.
  EXPECT_EQ(Extract(pack, {"2", "1"}).exit_code, 1);
  EXPECT_EQ(Written(), std::set<std::string>{"ONE"});

  // A folder that was there stays, empty or not.
  fs::remove_all(folder_);
  fs::create_directory(folder_);
  EXPECT_EQ(Extract(pack, {"2"}).exit_code, 1);
  EXPECT_TRUE(fs::is_directory(folder_));
}

// Under a file-size limit the write fails and is told as "Disk full", with
// the row and what its file holds, instead of the system ending the
// program; the file keeps what was written, on one thread or two, and a
// clean file, written whole or not at all, is none.
TEST_F(CliExtractTest, AFileSizeLimitIsDiskFull) {
  PackBuilder pack;
  pack.Name("SMALL").Name("BIG").Name("AFTER").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 4})
      .Image({.prg_count = 16, .chr_count = 16, .data_seed = 5, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 6});
  pack.WriteTo(pack_path_);
  const std::string big = folder_ + "/BIG";

  const struct Case {
    std::vector<std::string> rows;
    std::string told;
  } cases[] = {
      {{"1", "2", "3"}, big + ": Disk full; 102,400 of 393,360 bytes written to " + big},
      {{"--all"}, big + ": Disk full; 102,400 of 393,360 bytes written to " + big},
      {{"--all", "--clean"}, big + ": Disk full; " + big + " not written"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    std::vector<std::string> args = {"extract", pack_path_, folder_};
    args.insert(args.end(), c.rows.begin(), c.rows.end());
    // 200 blocks of 512 bytes.
    const ProgramResult result = testing::CliAfter("ulimit -f 200", args);

    EXPECT_EQ(result.exit_code, 1) << c.told;
    EXPECT_EQ(result.err, "kestrix-cli: row 2 (BIG): " + c.told + "\n");
    const bool clean = c.rows.back() == "--clean";
    const std::set<std::string> expected =
        clean ? std::set<std::string>{"SMALL"} : std::set<std::string>{"SMALL", "BIG"};
    EXPECT_EQ(Written(), expected) << c.told;
    if (clean) continue;
    const Bytes written = ReadWholeFile(big);
    const std::size_t offset = pack.ImageOffsets()[1];
    ASSERT_EQ(written.size(), 200u * 512u);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), pack.Data().begin() + offset));
  }
}

// A header that declares more PRG than lies before the next image: the
// clean copy stops where the next image starts and tells it.
TEST_F(CliExtractTest, ACleanCopyStopsAtTheNextImage) {
  PackBuilder pack;
  pack.Name("LONG").Name("NEXT").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 1, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 1, .data_seed = 2});
  pack.Patch(pack.ImageOffsets()[0] + 4, "\x04");

  for (const auto& rows : {std::vector<std::string>{"1"}, std::vector<std::string>{"--all"}}) {
    fs::remove_all(folder_);
    std::vector<std::string> args = {"--clean"};
    args.insert(args.end(), rows.begin(), rows.end());
    const ProgramResult result = Extract(pack, args);

    EXPECT_EQ(result.exit_code, 1) << rows[0];
    EXPECT_EQ(result.err,
              "kestrix-cli: row 1 (LONG): cut short by the next image: 16,528 of 65,552 bytes\n")
        << rows[0];
    EXPECT_EQ(ReadWholeFile(folder_ + "/LONG").size(), 16'528u) << rows[0];
  }
}

// A name the scan never found an image for: told, and the rows after it are
// written all the same.
TEST_F(CliExtractTest, ARowWithoutAnImageIsToldAndTheOthersWritten) {
  PackBuilder pack;
  pack.Name("ONE").Name("LOST").Name("X\x1B]0;").EndRecord();
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 7});

  for (const auto& names : {"pack", "full"}) {
    fs::remove_all(folder_);
    const ProgramResult result = Extract(pack, {"3", "2", "1", "--names", names});

    EXPECT_EQ(result.exit_code, 1) << names;
    EXPECT_EQ(result.err,
              "kestrix-cli: row 2 (LOST): no image in the pack\n"
              "kestrix-cli: row 3 (X?]0;): no image in the pack\n")
        << names;
    EXPECT_EQ(Written().size(), 1u) << names;
  }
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
  EXPECT_EQ(result.err, "kestrix-cli: " + pack_path_ + ": Read beyond end of file.\n");
  EXPECT_EQ(Written(), std::set<std::string>{"KEPT"});
  ExpectImageFile(pack, "KEPT", 0, 0, 0);
}

// A pack for the naming options: four names (two the same but for case) and
// five images, the last without a name. The first image is the "plain"
// image of the description tests and the second their image with a
// trainer, whose checksums were worked out apart from Kestrix.
struct NamingPack {
  NamingPack() {
    pack.Name("  Star Lancer").Name("Dr. Pixel").Name("Twin").Name("twin").EndRecord().Gap(9);
    Add(MakeImage({.prg_count = 2,
                   .chr_count = 1,
                   .title_block = "PLAIN",
                   .flags6 = 0x01,
                   .data_seed = 7}),
        ImageLengthFor(2, 1));
    // The whole image: its trainer is part of it.
    Add(testing::ImageWithTrainer(
            {.prg_count = 1, .chr_count = 1, .title_block = "TRAINER", .data_seed = 3}),
        ImageLengthFor(1, 1) + kTrainerLength);
    Add(MakeImage({.prg_count = 1, .chr_count = 0, .data_seed = 21}), ImageLengthFor(1, 0));
    Add(MakeImage({.prg_count = 1, .chr_count = 1, .data_seed = 22}), ImageLengthFor(1, 1));
    Add(MakeImage({.prg_count = 1, .chr_count = 1, .title_block = "BONUS DISK", .data_seed = 23}),
        ImageLengthFor(1, 1));
  }
  void Add(const Bytes& image, std::int64_t length) {
    images.push_back({pack.Size(), static_cast<std::size_t>(length)});
    pack.Raw(image);
  }
  // The bytes extract writes for image i; with --clean, without the title
  // block.
  Bytes Extracted(int i, bool clean = false) const {
    const auto [offset, length] = images[static_cast<std::size_t>(i)];
    const std::size_t end = offset + length - (clean ? kTitleLength : 0);
    return Bytes(pack.Data().begin() + static_cast<std::ptrdiff_t>(offset),
                 pack.Data().begin() + static_cast<std::ptrdiff_t>(end));
  }

  PackBuilder pack;
  std::vector<std::pair<std::size_t, std::size_t>> images;  // offset, length
};

class CliNamingTest : public CliExtractTest {
 protected:
  CliNamingTest() {
    naming_.pack.WriteTo(pack_path_);
    testing::WriteFile(dat_path_, Bytes(kTestDat.begin(), kTestDat.end()));
  }

  ProgramResult Run(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"extract", pack_path_, folder_};
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args);
  }

  // Each file in the folder and the image it holds, written clean or not
  // (-1 for other bytes).
  std::map<std::string, int> Files(bool clean = false) const {
    std::map<std::string, int> files;
    for (const std::string& name : Written()) {
      const Bytes bytes = ReadWholeFile(folder_ + "/" + name);
      int image = -1;
      for (int i = 0; i < static_cast<int>(naming_.images.size()); ++i) {
        if (bytes == naming_.Extracted(i, clean)) image = i;
      }
      files[name] = image;
    }
    return files;
  }

  NamingPack naming_;
  std::string dat_path_ = dir_.File("set.dat");
};

TEST_F(CliNamingTest, NamesFollowTheChosenRule) {
  const std::string nameless =
      "kestrix-cli: row 5 (BONUS DISK): no Name to write it under (--names full gives it one)\n";
  const struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
    std::map<std::string, int> files;
    bool clean = false;
  } cases[] = {
      // The window's rule by default: "DR.NES", the later twin wins.
      {{"--all"}, 2, nameless, {{"STAR LANCER", 0}, {"DR.NES", 1}, {"TWIN", 3}}},
      {{"--all", "--names", "pack"}, 2, nameless, {{"STAR LANCER", 0}, {"DR.NES", 1}, {"TWIN", 3}}},
      {{"--all", "--names", "full"},
       0,
       "",
       {{"STAR LANCER.nes", 0},
        {"DR. PIXEL.nes", 1},
        {"TWIN.nes", 2},
        {"TWIN (2).nes", 3},
        {"BONUS DISK.nes", 4}}},
      {{"--names=full", "5", "1"}, 0, "", {{"STAR LANCER.nes", 0}, {"BONUS DISK.nes", 4}}},
      // Identified rows under the DAT's name (headerless by SHA-1, headered
      // by CRC-32 and size), the others by the full rule; every file clean,
      // and those the DAT knows checked against it.
      {{"--all", "--names", "dat", "--dat", dat_path_},
       0,
       "Verified 2 of 5 files against the DATs; 3 rows are in no DAT.\n",
       {{"Plain Game (World).nes", 0},
        {"Trainer Game (Japan).nes", 1},
        {"TWIN.nes", 2},
        {"TWIN (2).nes", 3},
        {"BONUS DISK.nes", 4}},
       true},
      {{"--names=dat", "--dat=" + dat_path_, "1", "3"},
       0,
       "Verified 1 of 2 files against the DATs; 1 row is in no DAT.\n",
       {{"Plain Game (World).nes", 0}, {"TWIN.nes", 2}},
       true},
      {{"--all", "--names", "full", "--clean"},
       0,
       "",
       {{"STAR LANCER.nes", 0},
        {"DR. PIXEL.nes", 1},
        {"TWIN.nes", 2},
        {"TWIN (2).nes", 3},
        {"BONUS DISK.nes", 4}},
       true},
      {{"--clean", "--dat", dat_path_, "--names", "full", "2", "5"},
       0,
       "Verified 1 of 2 files against the DATs; 1 row is in no DAT.\n",
       {{"DR. PIXEL.nes", 1}, {"BONUS DISK.nes", 4}},
       true},
  };
  for (const Case& c : cases) {
    const std::string call = ::testing::PrintToString(c.args);
    fs::remove_all(folder_);
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << call;
    EXPECT_EQ(result.err, c.err) << call;
    EXPECT_EQ(result.out, "") << call;
    EXPECT_EQ(Files(c.clean), c.files) << call;
  }
}

TEST_F(CliNamingTest, NoClobberLeavesFilesThatAreThereAndSaysSo) {
  testing::WriteFile(folder_ + "/STAR LANCER.nes", {'o', 'l', 'd'});
  testing::WriteFile(folder_ + "/TWIN (2).nes", {'o', 'l', 'd'});

  const ProgramResult kept = Run({"--all", "--names", "full", "--no-clobber"});

  EXPECT_EQ(kept.exit_code, 1);
  EXPECT_EQ(kept.err, "kestrix-cli: " + folder_ +
                          "/STAR LANCER.nes: already there, left alone (--no-clobber)\n" +
                          "kestrix-cli: " + folder_ +
                          "/TWIN (2).nes: already there, left alone (--no-clobber)\n");
  EXPECT_EQ(Files(), (std::map<std::string, int>{{"STAR LANCER.nes", -1},
                                                 {"DR. PIXEL.nes", 1},
                                                 {"TWIN.nes", 2},
                                                 {"TWIN (2).nes", -1},
                                                 {"BONUS DISK.nes", 4}}));
  EXPECT_EQ(ReadWholeFile(folder_ + "/STAR LANCER.nes"), (Bytes{'o', 'l', 'd'}));

  // Run again, everything is there; without the option it is written over.
  const ProgramResult again = Run({"--all", "--names", "full", "--no-clobber"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 5);
  const ProgramResult over = Run({"--all", "--names", "full"});
  EXPECT_EQ(over.exit_code, 0);
  EXPECT_EQ(Files().at("STAR LANCER.nes"), 0);
}

// Files left alone count among the files the summary of the check sums up.
TEST_F(CliNamingTest, NoClobberCountsTheFilesLeftAloneInTheSummary) {
  const std::vector<std::string> args = {"--all", "--names", "dat",
                                         "--dat", dat_path_, "--no-clobber"};
  const ProgramResult first = Run(args);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.err, "Verified 2 of 5 files against the DATs; 3 rows are in no DAT.\n");

  const ProgramResult again = Run(args);
  EXPECT_EQ(again.exit_code, 1);
  const std::vector<std::string> lines = testing::Lines(again.err);
  ASSERT_EQ(lines.size(), 6u) << again.err;
  EXPECT_EQ(lines.back(),
            "Verified 0 of 5 files against the DATs; 5 files were already there and left alone.");

  fs::remove(folder_ + "/Plain Game (World).nes");
  const ProgramResult one_new = Run(args);
  EXPECT_EQ(testing::Lines(one_new.err).back(),
            "Verified 1 of 5 files against the DATs; 4 files were already there and left alone.")
      << one_new.err;
}

TEST_F(CliNamingTest, TheFolderIsMadeWhenItsParentExists) {
  fs::remove_all(folder_);
  const ProgramResult made = Run({"1", "--names", "full"});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(Files(), (std::map<std::string, int>{{"STAR LANCER.nes", 0}}));

  const std::string deep = dir_.File("missing") + "/out";
  const ProgramResult no_parent = Cli({"extract", pack_path_, deep, "--all"});
  EXPECT_EQ(no_parent.exit_code, 2);
  EXPECT_EQ(no_parent.err, "kestrix-cli: " + deep +
                               ": the folder cannot be made: its parent folder does not exist\n");
  EXPECT_FALSE(fs::exists(dir_.File("missing")));

  const ProgramResult on_a_file = Cli({"extract", pack_path_, pack_path_, "--all"});
  EXPECT_EQ(on_a_file.exit_code, 2);
  EXPECT_EQ(on_a_file.err, "kestrix-cli: " + pack_path_ + ": not a folder\n");
  EXPECT_EQ(ReadWholeFile(pack_path_), naming_.pack.Data());
}

TEST_F(CliNamingTest, WrongNamingCallsWriteNothing) {
  const std::string broken = dir_.File("broken.dat");
  testing::WriteFile(broken,
                     Bytes(kTestDat.begin(), kTestDat.begin() + 60));  // cut inside <header>
  fs::remove_all(folder_);
  const struct Case {
    std::vector<std::string> args;
    std::string message;
    bool usage;
  } cases[] = {
      {{"--all", "--names"}, "kestrix-cli: --names needs a value\n", true},
      {{"--all", "--names", "Full"},
       "kestrix-cli: --names takes pack, full or dat, not Full\n",
       true},
      {{"--all", "--names", "dat"},
       "kestrix-cli: --names dat needs a DAT file: --dat FILE\n",
       true},
      {{"--all", "--dat", dat_path_},
       "kestrix-cli: extract reads DAT files to name the files (--names dat) or to check clean "
       "ones (--clean)\n",
       true},
      {{"--all", "--names", "dat", "--dat", dir_.File("none.dat")},
       "kestrix-cli: " + dir_.File("none.dat") + ": File not found.\n",
       false},
      {{"--all", "--names", "dat", "--dat", broken}, "kestrix-cli: " + broken + ", line ", false},
  };
  for (const Case& c : cases) {
    const std::string call = ::testing::PrintToString(c.args);
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.exit_code, 2) << call;
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << call << "\n" << result.err;
    EXPECT_EQ(testing::ToldAsWrongCall(result.err), c.usage) << call << "\n" << result.err;
    EXPECT_FALSE(fs::exists(folder_)) << call;
  }
}

// A clean image cut short is written and told; a file that differs from its
// DAT entry is told with both values. The first image declares 2 MiB of CHR
// in NES 2.0's byte 9 but the second starts 300,000 bytes in; the pack goes
// on far enough for the NES 2.0 sizes to count.
TEST_F(CliExtractTest, CleanFilesCutShortOrNotMatchingTheirEntryAreTold) {
  constexpr std::size_t kBigLength = 16 + 16384 + 2 * 1024 * 1024;
  const Bytes big = testing::MakeImageWithHeader({'N', 'E', 'S', 0x1A, 1, 0, 0, 0x08, 0, 0x10},
                                                 kBigLength - 16, "", 5);
  PackBuilder pack;
  pack.Name("Big").Name("Small").EndRecord();
  pack.Raw(Bytes(big.begin(), big.begin() + 300000))
      .Image({.prg_count = 1, .chr_count = 1, .data_seed = 6})
      .Gap(kBigLength);
  pack.WriteTo(pack_path_);

  // A DAT of the pack itself, with the CRC-32 of the second game spoiled;
  // it is still found by its SHA-1.
  const ProgramResult dat = Cli({"dat", pack_path_});
  ASSERT_EQ(dat.exit_code, 0) << dat.err;
  std::string text = dat.out;
  const std::size_t small = text.find("name=\"SMALL.nes\"");
  ASSERT_NE(small, std::string::npos) << text;
  const std::size_t crc = text.find("crc=\"", small) + 5;
  const std::string real_crc = text.substr(crc, 8);
  text.replace(crc, 8, real_crc == "0badc0de" ? "0badc0df" : "0badc0de");
  const std::string dat_path = dir_.File("pack.dat");
  testing::WriteFile(dat_path, Bytes(text.begin(), text.end()));

  const ProgramResult result = Extract(pack, {"--all", "--names", "dat", "--dat", dat_path});

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "kestrix-cli: row 1 (BIG): cut short by the next image: 300,000 of 2,113,552 bytes\n"
            "kestrix-cli: " +
                folder_ + "/SMALL.nes: does not match SMALL.nes of " + "pack.bin" + ": crc32 " +
                real_crc + " (the DAT says " + text.substr(crc, 8) + ")\n" +
                "Verified 1 of 2 files against the DATs; 1 does not match.\n");
  EXPECT_EQ(ReadWholeFile(folder_ + "/BIG.nes"), Bytes(big.begin(), big.begin() + 300000));
  EXPECT_EQ(ReadWholeFile(folder_ + "/SMALL.nes").size(), 16u + 16384 + 8192);
}

}  // namespace
}  // namespace kestrix

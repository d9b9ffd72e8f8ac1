// Splitting multicart files into the games the DATs know: the files
// written, their headers, and the inputs never written.
#include "split/split_multicarts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "pack_builder/pack_builder.h"
#include "split/multicart_fixture.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Append;
using testing::Bytes;
using testing::MakeNromGame;
using testing::Multicart;
using testing::NromGame;
using testing::TempDir;

constexpr std::size_t K = 1024;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Heard : SplitObserver {
  void ImageSplit(const MulticartSplit& image) override { images.push_back(image); }
  void Unreadable(const Failure& failure) override { failures.push_back(failure); }
  std::vector<MulticartSplit> images;
  std::vector<Failure> failures;
};

// Three games on a mapper 58 board: Alpha (32 KiB + CHR), Bravo (16 KiB +
// CHR, mirrored), Charlie (32 KiB + CHR RAM); the DAT gives Alpha with a
// header of its own.
class SplitMulticartsTest : public ::testing::Test {
 protected:
  SplitMulticartsTest() {
    Multicart cart{.mapper = 58, .vertical = true};
    for (const Bytes* prg : {&alpha_.prg, &bravo_.prg, &bravo_.prg, &charlie_.prg}) {
      Append(cart.prg, *prg);
    }
    Append(cart.chr, alpha_.chr);
    Append(cart.chr, bravo_.chr);
    multicart_ = cart.File();
    std::filesystem::create_directory(inputs_.path() / "in");
    WriteFile(MulticartPath(), multicart_);
    WriteText(dat_path_, testing::LogiqxDat(
                             "Test Set", {testing::DatEntry(alpha_, alpha_header_),
                                          testing::DatEntry(bravo_), testing::DatEntry(charlie_)}));
    dats_.Add(LoadDat(dat_path_));
  }

  std::string MulticartPath() const { return inputs_.File("in/3-in-1.nes"); }

  Result<SplitReport> Split(std::vector<std::string> inputs, const std::string& folder,
                            HeaderChoice header = HeaderChoice::kDat) {
    return SplitMulticarts({.inputs = std::move(inputs),
                            .folder = folder,
                            .dats = &dats_,
                            .dat_paths = {dat_path_},
                            .header = header},
                           heard_);
  }

  // The header made for a pair: mapper 0, its sizes, the multicart's
  // vertical mirroring.
  static Bytes MadeHeader(unsigned prg_units, unsigned chr_units) {
    return {0x4E,
            0x45,
            0x53,
            0x1A,
            static_cast<unsigned char>(prg_units),
            static_cast<unsigned char>(chr_units),
            0x01,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0};
  }

  static Bytes Joined(Bytes header, const Bytes& rom) {
    Append(header, rom);
    return header;
  }

  TempDir inputs_;
  TempDir outputs_;
  const std::string dat_path_ = inputs_.File("test.dat");
  const NromGame alpha_ = MakeNromGame("Alpha", 32 * K, 8 * K, 1);
  const NromGame bravo_ = MakeNromGame("Bravo", 16 * K, 8 * K, 2);
  const NromGame charlie_ = MakeNromGame("Charlie", 32 * K, 0, 3);
  // NES 2.0, horizontal mirroring, a submapper: nothing a pair would be
  // given.
  const Bytes alpha_header_ = {0x4E, 0x45, 0x53, 0x1A, 2, 1, 0, 0x08, 0x10, 0, 0, 0, 0, 0, 0, 0};
  Bytes multicart_;
  DatLibrary dats_;
  Heard heard_;
};

TEST_F(SplitMulticartsTest, EachGameIsWrittenOnceAsTheHeaderChoiceAsks) {
  struct Case {
    HeaderChoice header;
    Bytes alpha, bravo, charlie;
  };
  const Case cases[] = {
      {HeaderChoice::kDat, Joined(alpha_header_, alpha_.Rom()),
       Joined(MadeHeader(1, 1), bravo_.Rom()), Joined(MadeHeader(2, 0), charlie_.Rom())},
      {HeaderChoice::kOwn, Joined(MadeHeader(2, 1), alpha_.Rom()),
       Joined(MadeHeader(1, 1), bravo_.Rom()), Joined(MadeHeader(2, 0), charlie_.Rom())},
      {HeaderChoice::kNone, alpha_.Rom(), bravo_.Rom(), charlie_.Rom()},
  };
  int run = 0;
  for (const Case& c : cases) {
    const std::filesystem::path folder = outputs_.path() / std::to_string(run++);
    const Result<SplitReport> report = Split({MulticartPath()}, folder.string(), c.header);
    ASSERT_TRUE(report) << Describe(report.failure());
    EXPECT_EQ(report->images, 1);
    EXPECT_EQ(report->written, 3);
    EXPECT_EQ(report->duplicates, 1);
    EXPECT_EQ(report->failed, 0);
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"Alpha.nes", "Bravo.nes", "Charlie.nes"}))
        << "no temporary file stays";
    EXPECT_EQ(ReadFile(folder / "Alpha.nes"), c.alpha) << run;
    EXPECT_EQ(ReadFile(folder / "Bravo.nes"), c.bravo) << run;
    EXPECT_EQ(ReadFile(folder / "Charlie.nes"), c.charlie) << run;
  }
  // The DAT's header makes the file the entry describes, to its SHA-1.
  EXPECT_EQ(testing::Sha1Hex(cases[0].alpha), dats_.Dats()[0].Roms()[0].sha1);
  const MulticartSplit& image = heard_.images.front();
  EXPECT_EQ(image.mapper, 58);
  EXPECT_EQ(image.distinct_games, 3);
  ASSERT_EQ(image.games.size(), 4u);
  EXPECT_EQ(image.games[2].outcome, SplitOutcome::kDuplicate);
  EXPECT_EQ(image.games[2].path, image.games[1].path);
  EXPECT_TRUE(image.candidates.empty());
}

TEST_F(SplitMulticartsTest, AGameNamedAsAnInputIsNotWrittenOverIt) {
  // The multicart sits in the output folder under the name Alpha's file
  // would take; so does a DAT under Bravo's.
  const std::string folder = inputs_.File("in");
  const std::string input = inputs_.File("in/Alpha.nes");
  std::filesystem::rename(MulticartPath(), input);
  std::filesystem::copy_file(dat_path_, inputs_.File("in/Bravo.nes"));
  const Result<SplitReport> report = SplitMulticarts({.inputs = {input},
                                                      .folder = folder,
                                                      .dats = &dats_,
                                                      .dat_paths = {inputs_.File("in/Bravo.nes")}},
                                                     heard_);
  ASSERT_TRUE(report) << Describe(report.failure());
  EXPECT_EQ(report->written, 1);
  EXPECT_EQ(report->failed, 2);
  const MulticartSplit& image = heard_.images.front();
  for (const std::size_t refused : {std::size_t{0}, std::size_t{1}}) {
    EXPECT_EQ(image.games[refused].outcome, SplitOutcome::kNotWritten);
    ASSERT_TRUE(image.games[refused].failure);
    EXPECT_EQ(image.games[refused].failure->kind, FailureKind::kIsAnInput);
  }
  EXPECT_EQ(ReadFile(input), multicart_);
  EXPECT_EQ(ReadFile(inputs_.File("in/Bravo.nes")), ReadFile(dat_path_));
  EXPECT_EQ(ReadFile(inputs_.path() / "in" / "Charlie.nes"),
            Joined(MadeHeader(2, 0), charlie_.Rom()));
}

TEST_F(SplitMulticartsTest, AFolderIsWalkedWithoutTheOutputFolderInsideIt) {
  WriteText(inputs_.File("in/notes.txt"), "not a ROM");
  const std::string folder = inputs_.File("in/games");
  for (int run = 0; run < 2; ++run) {
    heard_.images.clear();
    const Result<SplitReport> report = Split({inputs_.File("in")}, folder);
    ASSERT_TRUE(report) << Describe(report.failure());
    // The games written by the first run are not searched by the second.
    EXPECT_EQ(report->images, 1) << run;
    EXPECT_EQ(report->passed_over, 1) << run;
    EXPECT_EQ(report->written, 3) << run;
    ASSERT_EQ(heard_.images.size(), 1u);
    EXPECT_EQ(heard_.images[0].path, inputs_.File("in") + "/3-in-1.nes");
  }
}

TEST_F(SplitMulticartsTest, TheImagesOfAPackAreSearchedToo) {
  testing::PackBuilder pack;
  pack.Name("3-in-1").Name("Bravo").EndRecord().Gap(64);
  pack.Raw(multicart_);
  pack.Raw(Joined(MadeHeader(1, 1), bravo_.Rom()));
  const std::string pack_path = inputs_.File("PACK.BIN");
  pack.WriteTo(pack_path);
  const Result<SplitReport> report = Split({pack_path}, outputs_.File("out"));
  ASSERT_TRUE(report) << Describe(report.failure());
  EXPECT_EQ(report->images, 2);
  EXPECT_EQ(report->written, 3);
  EXPECT_EQ(report->duplicates, 2) << "Bravo mirrored, then Bravo on its own";
  ASSERT_EQ(heard_.images.size(), 2u);
  EXPECT_EQ(heard_.images[0].path, pack_path + " row 1");
  EXPECT_EQ(heard_.images[1].path, pack_path + " row 2");
  EXPECT_EQ(heard_.images[1].mapper, 0);
}

TEST_F(SplitMulticartsTest, ATrainerIsPassedOverAndAnImageCutShortIsSearchedAsFarAsItGoes) {
  struct Case {
    std::string name;
    Bytes file;
    int written;
  };
  Bytes trainer = multicart_;
  trainer[6] |= 0x04;
  trainer.insert(trainer.begin() + 16, 512, 0xAB);
  // Cut after Alpha's CHR bank: Bravo's is missing.
  const Bytes cut(multicart_.begin(), multicart_.begin() + 16 + 96 * K + 8 * K + 100);
  const Bytes header_only(multicart_.begin(), multicart_.begin() + 10);
  const Case cases[] = {{"trainer", trainer, 3}, {"cut", cut, 2}, {"header only", header_only, 0}};
  for (const Case& c : cases) {
    const std::string path = inputs_.File(c.name + ".nes");
    WriteFile(path, c.file);
    const Result<SplitReport> report = Split({path}, outputs_.File(c.name));
    ASSERT_TRUE(report) << c.name << ": " << Describe(report.failure());
    EXPECT_EQ(report->images, 1) << c.name;
    EXPECT_EQ(report->written, c.written) << c.name;
    EXPECT_EQ(report->unreadable, 0) << c.name;
  }
}

// A software list of the emulators' form: Bravo's cartridge by its PRG and
// CHR ROMs, and a cartridge whose CHR has Alpha's CRC-32 but not its SHA-1.
std::string SoftwareList(const NromGame& bravo, const NromGame& alpha) {
  const auto rom = [](const std::string& area, const Bytes& bytes, const std::string& sha1) {
    return "      <dataarea name=\"" + area + "\" size=\"" + std::to_string(bytes.size()) +
           "\">\n        <rom name=\"x\" size=\"" + std::to_string(bytes.size()) + "\" crc=\"" +
           testing::CrcHex(bytes) + "\" sha1=\"" + sha1 + "\" offset=\"0\"/>\n      </dataarea>\n";
  };
  return "<?xml version=\"1.0\"?>\n<softwarelist name=\"nes\">\n"
         "  <software name=\"bravo\">\n    <description>Bravo (World)</description>\n"
         "    <part name=\"cart\" interface=\"nes_cart\">\n" +
         rom("prg", bravo.prg, testing::Sha1Hex(bravo.prg)) +
         rom("chr", bravo.chr, testing::Sha1Hex(bravo.chr)) +
         "    </part>\n  </software>\n"
         "  <software name=\"decoy\">\n    <description>Decoy</description>\n"
         "    <part name=\"cart\" interface=\"nes_cart\">\n" +
         rom("chr", alpha.chr, std::string(40, '0')) +
         "    </part>\n  </software>\n</softwarelist>\n";
}

TEST_F(SplitMulticartsTest, ASoftwareListTellsTheChrOfAGameNoDatEntryMatches) {
  // Bravo's PRG, patched by the menu, is in no DAT now.
  DatLibrary dats;
  const std::string dat = inputs_.File("two.dat");
  WriteText(dat,
            testing::LogiqxDat("Two", {testing::DatEntry(alpha_), testing::DatEntry(charlie_)}));
  dats.Add(LoadDat(dat));
  const std::string chips = inputs_.File("nes.xml");
  WriteText(chips, SoftwareList(bravo_, alpha_));
  const Result<SplitReport> report = SplitMulticarts(
      {.inputs = {MulticartPath()}, .folder = outputs_.File("out"), .dats = &dats, .chips = chips},
      heard_);
  ASSERT_TRUE(report) << Describe(report.failure());
  EXPECT_EQ(report->written, 2);
  ASSERT_EQ(heard_.images.size(), 1u);
  const std::vector<ChipFind>& found = heard_.images[0].chips;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].chr_offset, static_cast<std::int64_t>(8 * K));
  EXPECT_EQ(found[0].game, "Bravo (World)");

  WriteText(chips, "<softwarelist><software>");
  const Result<SplitReport> broken = SplitMulticarts(
      {.inputs = {MulticartPath()}, .folder = outputs_.File("out2"), .dats = &dats, .chips = chips},
      heard_);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.failure().kind, FailureKind::kBadDat);
  EXPECT_EQ(broken.failure().path, chips);
  EXPECT_FALSE(std::filesystem::exists(outputs_.File("out2")));
}

TEST_F(SplitMulticartsTest, AnInputThatCannotBeReadIsToldAndTheOthersSplit) {
  const Result<SplitReport> report =
      Split({inputs_.File("missing.nes"), MulticartPath()}, outputs_.File("out"));
  ASSERT_TRUE(report) << Describe(report.failure());
  EXPECT_EQ(report->unreadable, 1);
  EXPECT_EQ(report->written, 3);
  ASSERT_EQ(heard_.failures.size(), 1u);
  EXPECT_EQ(heard_.failures[0].path, inputs_.File("missing.nes"));
}

TEST_F(SplitMulticartsTest, AFolderThatCannotBeMadeEndsTheCall) {
  const Result<SplitReport> report = Split({MulticartPath()}, outputs_.File("no/such/folder"));
  ASSERT_FALSE(report);
  EXPECT_TRUE(heard_.images.empty());
}

}  // namespace
}  // namespace kestrix

// kestrix-cli audit and dat end to end: a pack of whole images (a trainer, a
// NES 2.0 header, a PlayChoice-10 INST-ROM) against a zipped DAT that lists
// them the ways DATs do.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "ident/built_images.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::Cli;
using testing::Lines;
using testing::PackBuilder;
using testing::ProgramResult;
using testing::TempDir;

struct Image {
  std::string name;
  Bytes bytes;
  std::size_t declared;  // header, trainer, PRG, CHR, INST-ROM
};

std::vector<Image> Images() {
  return {
      {"Plain",
       testing::MakeImage({.prg_count = 2, .chr_count = 1, .title_block = "PLAIN", .data_seed = 7}),
       16 + 32768 + 8192},
      {"Trainer",
       testing::ImageWithTrainer(
           {.prg_count = 1, .chr_count = 1, .title_block = "TRAINER", .data_seed = 3}),
       16 + 512 + 16384 + 8192},
      // PRG 2^10 bytes in the exponent form, CHR 8 KiB.
      {"Nes2",
       testing::MakeImageWithHeader({0, 0, 0, 0, 10 << 2, 1, 0, 0x08, 0, 0x0F}, 1024 + 8192, "NES2",
                                    5),
       16 + 1024 + 8192},
      {"Choice",
       testing::MakeImageWithHeader({0, 0, 0, 0, 1, 1, 0, 0x02}, 16384 + 8192 + 8192, "CHOICE", 9),
       16 + 16384 + 8192 + 8192},
  };
}

RomHashes Hashes(const Image& image) {
  return HashRom(std::span(image.bytes).first(image.declared), {.md5 = true, .sha256 = true});
}

// The set: each image listed by another kind of checksum, a game missing,
// one never dumped, and one of two ROMs of which the pack holds one.
std::string SetDat(const std::vector<Image>& images) {
  const RomHashes plain = Hashes(images[0]);
  const RomHashes trainer = Hashes(images[1]);
  const RomHashes nes2 = Hashes(images[2]);
  const RomHashes choice = Hashes(images[3]);
  const auto size = [](const RomHashes& h) { return std::to_string(h.length - 16); };
  return testing::LogiqxDat(
      "Coll Set",
      {{"Plain (World)",
        {{"Plain (World).nes", "size=\"" + size(plain) + "\" sha1=\"" + plain.sha1 + "\""}}},
       {"Trainer (Japan)",
        {{"Trainer (Japan).nes", "size=\"" + std::to_string(trainer.length) + "\" crc=\"0x" +
                                     trainer.crc32_headered + "\""}}},
       {"Nes2 (USA)",
        {{"Nes2 (USA).nes",
          "size=\"" + size(nes2) + "\" md5=\"" + *nes2.md5 + "\" status=\"baddump\""}}},
       {"Choice (USA)",
        {{"Choice (USA).nes", "size=\"" + size(choice) + "\" sha256=\"" + *choice.sha256 + "\""}}},
       {"Missing Game", {{"Missing Game.nes", "size=\"16\" crc=\"12345678\""}}},
       {"Never Dumped", {{"Never Dumped.nes", "size=\"16\" status=\"nodump\""}}},
       {"Pair",
        {{"Pair-a.nes", "size=\"" + size(choice) + "\" crc=\"" + choice.crc32 + "\""},
         {"Pair-b.nes", "size=\"16\" crc=\"87654321\""}}}},
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
}

class CollectionCommandsTest : public ::testing::Test {
 protected:
  CollectionCommandsTest() {
    PackBuilder pack;
    for (const Image& image : images_) pack.Name(image.name);
    pack.EndRecord().Gap(20);
    for (const Image& image : images_) pack.Raw(image.bytes);
    pack.WriteTo(pack_path_);
    testing::WriteZip(zip_path_, {{"Coll Set.xml", SetDat(images_)}});
  }

  std::vector<Image> images_ = Images();
  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string zip_path_ = dir_.File("Coll Set.zip");
};

std::string AuditLine(const std::string& game, const std::string& status, const std::string& roms) {
  return "{\"dat\": \"Coll Set\", \"game\": \"" + game + "\", \"status\": \"" + status +
         "\", \"roms\": [" + roms + "]}";
}

std::string Had(const std::string& rom, const std::string& source) {
  return "{\"name\": \"" + rom + "\", \"have\": true, \"source\": \"" + source + "\"}";
}

std::string Lacking(const std::string& rom) {
  return "{\"name\": \"" + rom + "\", \"have\": false, \"source\": null}";
}

TEST_F(CollectionCommandsTest, AuditTellsEveryGameOfTheDat) {
  const std::string fixdat = dir_.File("fix.dat");
  const ProgramResult result =
      Cli({"audit", "--json", "--dat", zip_path_, "--fixdat", fixdat, pack_path_});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "Have 4 of 6 games of Coll Set; 1 unavailable.\n");
  const std::string row = pack_path_ + " row ";
  EXPECT_EQ(
      Lines(result.out),
      (std::vector<std::string>{
          AuditLine("Plain (World)", "have", Had("Plain (World).nes", row + "1")),
          AuditLine("Trainer (Japan)", "have", Had("Trainer (Japan).nes", row + "2")),
          AuditLine("Nes2 (USA)", "have", Had("Nes2 (USA).nes", row + "3")),
          AuditLine("Choice (USA)", "have", Had("Choice (USA).nes", row + "4")),
          AuditLine("Missing Game", "missing", Lacking("Missing Game.nes")),
          AuditLine("Never Dumped", "unavailable", Lacking("Never Dumped.nes")),
          AuditLine("Pair", "partial", Had("Pair-a.nes", row + "4") + ", " + Lacking("Pair-b.nes")),
      }));

  const DatFile fix = LoadDat(fixdat);
  EXPECT_EQ(fix.Name(), "Coll Set (fixdat)");
  ASSERT_EQ(fix.Roms().size(), 2u);
  EXPECT_EQ(fix.Roms()[0].game, "Missing Game");
  EXPECT_EQ(fix.Roms()[1].game, "Pair");
  EXPECT_EQ(fix.Roms()[1].name, "Pair-b.nes");
  EXPECT_EQ(fix.Roms()[1].crc32, "87654321");

  // The table says the same in words.
  const ProgramResult table = Cli({"audit", "--dat", zip_path_, pack_path_});
  EXPECT_EQ(Lines(table.out)[0], "have         Plain (World)  (" + row + "1)");
  EXPECT_EQ(Lines(table.out)[6], "partial      Pair  (lacks Pair-b.nes)");
}

TEST_F(CollectionCommandsTest, AuditOfLooseFilesMatchesByDeclaredBytesFileOrWhole) {
  // The plain image with the pack's title block behind it; the plain ROM
  // without its header, as a *.unh file; an image no DAT knows as it is
  // declared, padded, which the DAT lists by all its bytes.
  const Image& plain = images_[0];
  testing::WriteFile(dir_.File("plain.nes"), plain.bytes);
  testing::WriteFile(dir_.File("plain.UNH"),
                     Bytes(plain.bytes.begin() + 16, plain.bytes.begin() + plain.declared));
  Bytes padded = testing::MakeImage({.prg_count = 1, .chr_count = 0, .data_seed = 77});
  padded.resize(padded.size() + 1000, 0xFF);
  testing::WriteFile(dir_.File("padded.nes"), padded);
  const RomHashes whole = HashRom(padded);
  const std::string padded_dat = "game ( name Padded rom ( name Padded.nes size " +
                                 std::to_string(padded.size() - 16) + " sha1 " + whole.sha1 +
                                 " ) )\n";
  testing::WriteFile(dir_.File("padded.dat"), Bytes(padded_dat.begin(), padded_dat.end()));

  const ProgramResult info =
      Cli({"info", "--image", "--json", "--dat", zip_path_, "--dat", dir_.File("padded.dat"),
           dir_.File("plain.nes"), dir_.File("plain.UNH"), dir_.File("padded.nes")});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  const std::vector<std::string> lines = Lines(info.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"game\": \"Plain (World)\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"basis\": \"declared\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"format\": \"headerless\", \"mapper\": null"), std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("\"game\": \"Plain (World)\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"game\": \"Padded\""), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("\"basis\": \"file\""), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("\"sha1\": \"" + whole.sha1 + "\""), std::string::npos) << lines[2];

  const ProgramResult audit = Cli({"audit", "--image", "--dat", zip_path_, dir_.File("plain.UNH")});
  EXPECT_EQ(audit.exit_code, 0) << audit.err;
  EXPECT_EQ(Lines(audit.out)[0], "have         Plain (World)  (" + dir_.File("plain.UNH") + ")");
  EXPECT_EQ(audit.err, "Have 1 of 6 games of Coll Set; 1 unavailable.\n");
}

// A game in every form a collector keeps one: packed, as an iNES file, as a
// headerless ROM (named *.unh, or only known to the DAT), in folder trees,
// in archives of each kind, a pack in a zip, a zip in a folder. Each input
// is found by list, info and audit alike; a file that is none of these is
// passed over and counted.
TEST_F(CollectionCommandsTest, EveryFormAGameComesInIsFound) {
  const Image& plain = images_[0];
  const std::string image(plain.bytes.begin(), plain.bytes.end());
  const std::string headerless(plain.bytes.begin() + 16, plain.bytes.begin() + plain.declared);
  PackBuilder one_game;
  one_game.Name("PLAIN").EndRecord().Raw(plain.bytes);
  const std::string pack(one_game.Data().begin(), one_game.Data().end());
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir_.File(name)).parent_path());
    testing::WriteFile(dir_.File(name), Bytes(bytes.begin(), bytes.end()));
    return dir_.File(name);
  };
  const struct Case {
    const char* what;
    std::function<std::string()> make;  // the input named
    std::string source;                 // where audit finds the game, below the input's folder
  } cases[] = {
      {"a pack", [&] { return write("p/pack.bin", pack); }, "p/pack.bin row 1"},
      {"an iNES file", [&] { return write("n/plain.nes", image); }, "n/plain.nes"},
      {"a *.unh file", [&] { return write("u/plain.unh", headerless); }, "u/plain.unh"},
      {"a ROM only the DAT knows, in a folder tree",
       [&] {
         write("h/a/b/plain.rom", headerless);
         return dir_.File("h");
       },
       "h/a/b/plain.rom"},
      {"a zip",
       [&] {
         testing::WriteZip(dir_.File("roms.zip"), {{"x/plain.nes", image}});
         return dir_.File("roms.zip");
       },
       "roms.zip/x/plain.nes"},
      {"a 7z",
       [&] {
         testing::WriteArchive(dir_.File("roms.7z"), "7zip", "", {{"plain.nes", image}});
         return dir_.File("roms.7z");
       },
       "roms.7z/plain.nes"},
      {"a tar.gz",
       [&] {
         testing::WriteArchive(dir_.File("roms.tar.gz"), "pax", "gzip", {{"plain.nes", image}});
         return dir_.File("roms.tar.gz");
       },
       "roms.tar.gz/plain.nes"},
      {"a pack in a zip",
       [&] {
         testing::WriteZip(dir_.File("packs.zip"), {{"pack.bin", pack}});
         return dir_.File("packs.zip");
       },
       "packs.zip/pack.bin row 1"},
      {"a zip in a folder",
       [&] {
         std::filesystem::create_directories(dir_.File("z"));
         testing::WriteZip(dir_.File("z/roms.zip"), {{"plain.nes", image}});
         return dir_.File("z");
       },
       "z/roms.zip/plain.nes"},
  };
  for (const Case& c : cases) {
    const std::string input = c.make();
    const std::string source = dir_.File(c.source);

    const ProgramResult audit = Cli({"audit", "--dat", zip_path_, input});
    EXPECT_EQ(audit.exit_code, 0) << c.what << ": " << audit.err;
    EXPECT_EQ(Lines(audit.out).at(0), "have         Plain (World)  (" + source + ")") << c.what;

    const ProgramResult info = Cli({"info", "--json", "--dat", zip_path_, input});
    EXPECT_EQ(info.exit_code, 0) << c.what << ": " << info.err;
    EXPECT_NE(info.out.find("\"game\": \"Plain (World)\""), std::string::npos) << c.what;

    const ProgramResult list = Cli({"list", input});
    EXPECT_EQ(list.exit_code, 0) << c.what << ": " << list.err;

    // A DAT of what the input holds names the image, where there is one.
    if (c.source.find("plain.unh") == std::string::npos &&
        c.source.find("plain.rom") == std::string::npos) {
      const ProgramResult dat = Cli({"dat", input});
      EXPECT_EQ(dat.exit_code, 0) << c.what << ": " << dat.err;
      EXPECT_NE(dat.out.find("sha1=\"" + Hashes(plain).sha1 + "\""), std::string::npos)
          << c.what << ": " << dat.out;
    }
  }

  // Neither a pack, an image nor a ROM the DAT names: counted, and the game
  // is missing.
  write("none/notes.txt", "notes");
  const ProgramResult audit = Cli({"audit", "--dat", zip_path_, dir_.File("none")});
  EXPECT_EQ(audit.exit_code, 0) << audit.err;
  EXPECT_EQ(Lines(audit.err).front(), "kestrix-cli: 1 file is neither a pack nor a ROM");
  EXPECT_EQ(Lines(audit.out).at(0), "missing      Plain (World)");
}

// audit and info read loose files a batch at a time: a pack before them and
// a ROM past the first batch, the last file, are found, and every file
// passed over is counted once.
TEST_F(CollectionCommandsTest, AuditFindsEveryLooseFileOfALargeFolder) {
  std::filesystem::create_directories(dir_.File("many"));
  for (int i = 0; i < 300; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "many/note%03d.txt", i);
    testing::WriteFile(dir_.File(name), Bytes{'n', 'o', static_cast<unsigned char>(i)});
  }
  testing::WriteFile(dir_.File("many/plain.nes"), images_[0].bytes);
  std::filesystem::create_directories(dir_.File("many/a"));
  PackBuilder pack;
  pack.Name("TRAINER").EndRecord().Raw(images_[1].bytes);
  pack.WriteTo(dir_.File("many/a/pack.bin"));

  const ProgramResult audit = Cli({"audit", "--dat", zip_path_, dir_.File("many")});
  EXPECT_EQ(audit.exit_code, 0) << audit.err;
  EXPECT_EQ(Lines(audit.err).front(), "kestrix-cli: 300 files are neither packs nor ROMs");
  EXPECT_EQ(Lines(audit.out).at(0),
            "have         Plain (World)  (" + dir_.File("many/plain.nes") + ")");
  EXPECT_EQ(Lines(audit.out).at(1),
            "have         Trainer (Japan)  (" + dir_.File("many/a/pack.bin") + " row 1)");

  // info tells them in the order found.
  const ProgramResult info = Cli({"info", "--json", dir_.File("many")});
  EXPECT_EQ(info.exit_code, 0) << info.err;
  EXPECT_EQ(info.err, "kestrix-cli: 300 files are neither packs nor ROMs\n");
  ASSERT_EQ(Lines(info.out).size(), 2u) << info.out;
  EXPECT_EQ(Lines(info.out)[0].rfind("{\"path\": \"" + dir_.File("many/a/pack.bin") + "\"", 0), 0u)
      << info.out;
  EXPECT_EQ(Lines(info.out)[1].rfind("{\"path\": \"" + dir_.File("many/plain.nes") + "\"", 0), 0u)
      << info.out;
}

// extract of a folder tree or an archive writes every pack and image found
// into the one folder; each message names the file it comes from.
TEST_F(CollectionCommandsTest, ExtractTakesFoldersAndArchives) {
  const std::string plain(images_[0].bytes.begin(), images_[0].bytes.end());
  const std::string trainer(images_[1].bytes.begin(), images_[1].bytes.end());
  const std::string nes2(images_[2].bytes.begin(), images_[2].bytes.end());
  PackBuilder two;
  two.Name("PLAIN").Name("TRAINER").EndRecord().Raw(images_[0].bytes).Raw(images_[1].bytes);
  std::filesystem::create_directories(dir_.File("t/sub"));
  two.WriteTo(dir_.File("t/pack.bin"));
  testing::WriteZip(dir_.File("t/sub/roms.zip"), {{"x/Nes2.nes", nes2}});
  testing::WriteFile(dir_.File("t/notes.txt"), Bytes{'n', 'o'});
  const auto file = [&](const std::string& name) {
    const Bytes bytes = testing::ReadWholeFile(dir_.File(name));
    return std::string(bytes.begin(), bytes.end());
  };

  const ProgramResult as_found = Cli({"extract", dir_.File("t"), dir_.File("out"), "--all"});
  EXPECT_EQ(as_found.exit_code, 0) << as_found.err;
  EXPECT_EQ(as_found.err, "kestrix-cli: 1 file is neither a pack nor a ROM\n");
  EXPECT_EQ(file("out/PLAIN"), plain);
  EXPECT_EQ(file("out/TRAINER"), trainer);
  EXPECT_EQ(file("out/Nes2"), nes2);

  // Named by the DAT and checked, from inside the zip as from the pack.
  const ProgramResult by_dat = Cli({"extract", dir_.File("t"), dir_.File("named"), "--all",
                                    "--names", "dat", "--dat", zip_path_});
  EXPECT_EQ(by_dat.exit_code, 0) << by_dat.err;
  EXPECT_EQ(Lines(by_dat.err).back(), "Verified 3 of 3 files against the DATs.") << by_dat.err;
  EXPECT_EQ(file("named/Plain (World).nes"), plain.substr(0, images_[0].declared));
  EXPECT_EQ(file("named/Nes2 (USA).nes"), nes2.substr(0, images_[2].declared));

  // A pack in a zip that lacks an image: the row is told by the member.
  PackBuilder short_pack;
  short_pack.Name("ONE").Name("TWO").EndRecord().Raw(images_[0].bytes);
  testing::WriteZip(
      dir_.File("short.zip"),
      {{"CARTSET.BIN", std::string(short_pack.Data().begin(), short_pack.Data().end())}});
  const ProgramResult cut = Cli({"extract", dir_.File("short.zip"), dir_.File("cut"), "--all"});
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_EQ(cut.err, "kestrix-cli: " + dir_.File("short.zip") +
                         "/CARTSET.BIN: row 2 (TWO): no image in the pack\n");
  EXPECT_EQ(file("cut/ONE"), plain);

  // Rows are numbered in one pack only.
  const ProgramResult rows = Cli({"extract", dir_.File("t"), dir_.File("rows"), "1"});
  EXPECT_EQ(rows.exit_code, 2);
  EXPECT_EQ(Lines(rows.err).front(),
            "kestrix-cli: extract of a folder or an archive takes --all, not ROW numbers");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("rows")));
}

// An image whose own header is wrong, against a DAT that gives each ROM's
// header: written with the DAT's header it matches its entry; with its own
// it is told as not matching; without a header it is the ROM's body.
TEST_F(CollectionCommandsTest, AWrongHeaderIsWrittenAsTheDatGivesIt) {
  const Bytes right = {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0x08, 0, 0, 0x70, 0, 0, 0, 0, 0};
  const Bytes archaic = {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes body(2 * 16384 + 8192);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i * 13 % 251);
  const auto with = [&](const Bytes& header) {
    Bytes bytes = header;
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
  };
  PackBuilder pack;
  pack.Name("GAME").EndRecord().Raw(with(archaic)).Raw(Bytes(128, ' '));
  pack.WriteTo(pack_path_);
  const RomHashes whole = HashRom(with(right), {.sha1_headered = true});
  const std::string dat = testing::LogiqxDat(
      "Nintendo - NES (Headered)",
      {{"Game (World)",
        {{"Game (World).nes",
          "size=\"" + std::to_string(whole.length) + "\" crc=\"" + whole.crc32_headered +
              "\" sha1=\"" + *whole.sha1_headered +
              "\" header=\"4E 45 53 1A 02 01 12 08 00 00 70 00 00 00 00 00\""}}}});
  const std::string dat_path = dir_.File("headered.dat");
  testing::WriteFile(dat_path, Bytes(dat.begin(), dat.end()));
  const std::string written = dir_.File("out/Game (World).nes");

  const struct Case {
    const char* header;
    int exit_code;
    Bytes bytes;
  } cases[] = {
      {"dat", 0, with(right)},
      {"own", 1, with(archaic)},
      {"none", 0, body},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_.File("out"));
    const ProgramResult result = Cli({"extract", pack_path_, dir_.File("out"), "--all", "--names",
                                      "dat", "--dat", dat_path, "--header", c.header});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.header << ": " << result.err;
    EXPECT_EQ(testing::ReadWholeFile(written), c.bytes) << c.header;
  }

  // The file written with the DAT's header is told as such.
  Cli({"extract", pack_path_, dir_.File("out"), "--all", "--names", "dat", "--dat", dat_path,
       "--header", "dat"});
  const ProgramResult info = Cli({"info", "--json", "--dat", dat_path, written});
  EXPECT_NE(info.out.find("\"header\": \"as the DAT\""), std::string::npos) << info.out;
  EXPECT_EQ(Cli({"extract", pack_path_, dir_.File("out"), "--all", "--header", "dat"}).exit_code,
            2);
}

TEST_F(CollectionCommandsTest, ABadDatIsToldAndTheOthersStillCount) {
  const std::string folder = dir_.File("dats");
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(zip_path_, folder + "/a.zip");
  const std::string broken = "<datafile>\n<game>\n";
  testing::WriteFile(folder + "/b.dat", Bytes(broken.begin(), broken.end()));
  const ProgramResult result = Cli({"audit", "--json", "--dat", folder, pack_path_});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(Lines(result.out).size(), 7u);
  EXPECT_EQ(result.err, "kestrix-cli: " + folder + "/b.dat, line 3: no element found.\n" +
                            "Have 4 of 6 games of Coll Set; 1 unavailable.\n");

  const ProgramResult none = Cli({"audit", "--dat", dir_.File("none.zip"), pack_path_});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(Cli({"audit", pack_path_}).exit_code, 2);          // no DAT
  EXPECT_EQ(Cli({"audit", "--dat", zip_path_}).exit_code, 2);  // nothing to audit
  const ProgramResult missing = Cli({"audit", "--dat", zip_path_, dir_.File("missing.bin")});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(Lines(missing.err)[0],
            "kestrix-cli: " + dir_.File("missing.bin") + ": File not found.");
}

// A fixdat that would be one of the audit's own inputs, however it is
// spelled, is refused before any work: nothing is read or written.
TEST_F(CollectionCommandsTest, AFixdatThatIsAnInputIsRefusedAndNothingWritten) {
  namespace fs = std::filesystem;
  fs::create_directory(dir_.File("dats"));
  fs::copy_file(zip_path_, dir_.File("dats/set.zip"));
  testing::WriteFile(dir_.File("star.nes"), images_[0].bytes);
  fs::create_symlink(pack_path_, dir_.File("link.bin"));
  fs::create_hard_link(pack_path_, dir_.File("hard.bin"));
  const struct Case {
    const char* name;
    std::vector<std::string> args;  // after "audit"
    std::string fixdat;
  } cases[] = {
      {"the pack", {"--dat", zip_path_, pack_path_}, pack_path_},
      {"the DAT archive", {"--dat", zip_path_, pack_path_}, zip_path_},
      {"a DAT of a folder", {"--dat", dir_.File("dats"), pack_path_}, dir_.File("dats/set.zip")},
      {"a link to the pack", {"--dat", zip_path_, pack_path_}, dir_.File("link.bin")},
      {"a hard link to the pack", {"--dat", zip_path_, pack_path_}, dir_.File("hard.bin")},
      {"the pack spelled otherwise",
       {"--dat", zip_path_, dir_.File("dats/../pack.bin")},
       dir_.File("./pack.bin")},
      {"a loose file",
       {"--image", "--dat", zip_path_, dir_.File("star.nes")},
       dir_.File("star.nes")},
  };
  for (const Case& c : cases) {
    const Bytes before = testing::ReadWholeFile(c.fixdat);
    std::vector<std::string> args = {"audit", "--fixdat", c.fixdat};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exit_code, 2) << c.name;
    EXPECT_EQ(result.err,
              "kestrix-cli: " + c.fixdat + ": is an input of this command; not written\n")
        << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(testing::ReadWholeFile(c.fixdat), before) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(dir_.File("link.bin")));
}

// The fixdat takes the place of an old one only once written whole: on a
// full disk the old one stays, and no piece of the new one is left.
TEST_F(CollectionCommandsTest, AFixdatIsWrittenWholeOrTheOldOneStays) {
  namespace fs = std::filesystem;
  fs::create_directory(dir_.File("out"));
  const std::string fixdat = dir_.File("out/fix.dat");
  const std::string old_text = "the old fixdat\n";
  testing::WriteFile(fixdat, Bytes(old_text.begin(), old_text.end()));
  const auto folder_names = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.File("out"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  };

  // One block of 512 bytes holds less than the fixdat.
  const ProgramResult full = testing::CliAfter(
      "ulimit -f 1", {"audit", "--dat", zip_path_, "--fixdat", fixdat, pack_path_});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(Lines(full.err).back(), "kestrix-cli: " + fixdat + ": Disk full.");
  EXPECT_EQ(testing::ReadWholeFile(fixdat), Bytes(old_text.begin(), old_text.end()));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"fix.dat"});

  // With room, it replaces the old one; a link at its name is replaced by
  // the file itself, and what the link led to stays as it was.
  const ProgramResult written = Cli({"audit", "--dat", zip_path_, "--fixdat", fixdat, pack_path_});
  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(LoadDat(fixdat).Roms().size(), 2u);
  const std::string elsewhere = dir_.File("elsewhere.dat");
  testing::WriteFile(elsewhere, Bytes(old_text.begin(), old_text.end()));
  fs::remove(fixdat);
  fs::create_symlink(elsewhere, fixdat);
  EXPECT_EQ(Cli({"audit", "--dat", zip_path_, "--fixdat", fixdat, pack_path_}).exit_code, 0);
  EXPECT_FALSE(fs::is_symlink(fixdat));
  EXPECT_EQ(LoadDat(fixdat).Roms().size(), 2u);
  EXPECT_EQ(testing::ReadWholeFile(elsewhere), Bytes(old_text.begin(), old_text.end()));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"fix.dat"});

  // A folder at the name is no file to replace.
  const ProgramResult on_folder =
      Cli({"audit", "--dat", zip_path_, "--fixdat", dir_.File("out"), pack_path_});
  EXPECT_EQ(on_folder.exit_code, 2);
  EXPECT_EQ(Lines(on_folder.err).back(),
            "kestrix-cli: " + dir_.File("out") + ": File access denied.");
}

// An input that could not be read, or not to its end, may hold any game not
// found: no game is told missing or partly had, no fixdat is written (an
// old one stays), and the audit ends with 2.
TEST_F(CollectionCommandsTest, AnInputNotReadLeavesNoGameMissingAndNoFixdat) {
  const std::string fixdat = dir_.File("fix.dat");
  const std::string old_text = "the old fixdat\n";
  testing::WriteFile(fixdat, Bytes(old_text.begin(), old_text.end()));
  // The plain image, then a signature 5 bytes before the end of a block of
  // the scan: reading its counts ends the scan with an error.
  PackBuilder cut;
  cut.Name("PLAIN").EndRecord();
  const std::size_t image_offset = cut.Size();
  cut.Raw(images_[0].bytes);
  const std::size_t block_end = image_offset + 2048 * 22;
  cut.Gap(block_end - 5 - cut.Size()).Raw("NES\x1A\x01");
  cut.WriteTo(dir_.File("cut.bin"));
  testing::WriteFile(dir_.File("plain.nes"), images_[0].bytes);

  const std::string missing = dir_.File("missing.bin");
  const std::string have_plain = "have         Plain (World)  (";
  const struct Case {
    const char* name;
    std::vector<std::string> args;  // after "audit --dat ZIP --fixdat FIX"
    std::string told;               // the input's failure
    std::string found_at;           // where Plain (World) was found
  } cases[] = {
      {"a pack that does not open",
       {pack_path_, missing},
       missing + ": File not found.",
       pack_path_ + " row 1"},
      {"a pack read in part",
       {dir_.File("cut.bin")},
       dir_.File("cut.bin") + ": Read beyond end of file.",
       dir_.File("cut.bin") + " row 1"},
      {"a loose file that does not open",
       {"--image", dir_.File("plain.nes"), missing},
       missing + ": File not found.",
       dir_.File("plain.nes")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"audit", "--dat", zip_path_, "--fixdat", fixdat};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exit_code, 2) << c.name;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.front(), have_plain + c.found_at + ")") << c.name;
    EXPECT_EQ(result.out.find("missing "), std::string::npos) << c.name << "\n" << result.out;
    EXPECT_EQ(result.out.find("partial "), std::string::npos) << c.name << "\n" << result.out;
    EXPECT_NE(result.out.find("unavailable  Never Dumped"), std::string::npos) << c.name;
    EXPECT_EQ(Lines(result.err).front(), "kestrix-cli: " + c.told) << c.name;
    EXPECT_EQ(Lines(result.err).back(),
              "kestrix-cli: " + fixdat + ": not written, as an input could not be read")
        << c.name;
    EXPECT_EQ(testing::ReadWholeFile(fixdat), Bytes(old_text.begin(), old_text.end())) << c.name;
  }

  // The JSON lines leave out the same games.
  const ProgramResult json = Cli({"audit", "--json", "--dat", zip_path_, pack_path_, missing});
  EXPECT_EQ(json.exit_code, 2);
  EXPECT_EQ(json.out.find("\"missing\""), std::string::npos) << json.out;
  EXPECT_EQ(Lines(json.out).size(), 5u) << json.out;  // 4 had, 1 never dumped
}

// Under a limit on the process's memory, a library that cannot be loaded
// for want of it (libxml2, which writes DATs) is memory that ran out like
// any other: "Out of memory." and 1, never the loader's words.
TEST_F(CollectionCommandsTest, ALibraryThatMemoryCannotHoldIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#endif
  const std::string fixdat = dir_.File("fix.dat");
  // A game whose name alone takes megabytes: the DAT reader itself runs out.
  const std::string long_name = testing::LogiqxDat(
      "Long", {{std::string(4 << 20, 'N'), {{"n.nes", "size=\"16\" crc=\"12345678\""}}}});
  testing::WriteFile(dir_.File("long.dat"), Bytes(long_name.begin(), long_name.end()));
  const std::vector<std::string> commands[] = {
      {"audit", "--dat", zip_path_, "--fixdat", fixdat, pack_path_},
      {"dat", pack_path_},
      {"info", "--dat", dir_.File("long.dat"), pack_path_},
  };
  int out_of_memory = 0;
  for (int mib = 8; mib <= 96; mib += 4) {
    for (const std::vector<std::string>& args : commands) {
      const ProgramResult result =
          testing::CliAfter("ulimit -v " + std::to_string(mib * 1024) + "\nexec >/dev/null", args);
      // The system's loader could not even start the program.
      if (result.exit_code == 127) continue;
      EXPECT_EQ(result.err.find(".so"), std::string::npos) << mib << " MiB: " << result.err;
      // The info run may also end as the crypto library refuses a digest
      // it has no memory for; memory that runs out is told as such.
      if (result.exit_code == 1 && args[0] != "info") {
        EXPECT_NE(result.err.find("kestrix-cli: Out of memory.\n"), std::string::npos)
            << mib << " MiB: " << result.err;
        ++out_of_memory;
      } else if (result.exit_code != 1 && result.err.find("Out of memory.") != std::string::npos) {
        ADD_FAILURE() << mib << " MiB: out of memory, exit " << result.exit_code << ": "
                      << result.err;
      }
    }
  }
  EXPECT_GT(out_of_memory, 0);
}

TEST_F(CollectionCommandsTest, TheDatOfAPackIdentifiesEveryImageOfIt) {
  const ProgramResult dat = Cli({"dat", "--name", "Mine <&>", pack_path_});
  EXPECT_EQ(dat.exit_code, 0) << dat.err;
  const std::vector<std::string> lines = Lines(dat.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[1].rfind("<!DOCTYPE datafile PUBLIC", 0), 0u);
  EXPECT_EQ(lines[4], "\t\t<name>Mine &lt;&amp;&gt;</name>");
  const DatFile parsed = ParseDat(dat.out, "mine.dat");
  ASSERT_EQ(parsed.Roms().size(), images_.size());
  for (std::size_t i = 0; i < images_.size(); ++i) {
    const RomHashes hashes = Hashes(images_[i]);
    const std::string name = images_[i].name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(parsed.Roms()[i].game, upper);
    EXPECT_EQ(parsed.Roms()[i].name, upper + ".nes");
    EXPECT_EQ(parsed.Roms()[i].size, hashes.length - 16) << name;
    EXPECT_EQ(parsed.Roms()[i].crc32, hashes.crc32) << name;
    EXPECT_EQ(parsed.Roms()[i].md5, *hashes.md5) << name;
    EXPECT_EQ(parsed.Roms()[i].sha1, hashes.sha1) << name;
  }
  EXPECT_NE(dat.out.find("header=\"4e45531a28010008000f000000000000\""), std::string::npos);

  // Read back through a pipe, as a shell hands it over.
  const ProgramResult round_trip = testing::RunProgram(
      "/bin/bash",
      {"-c", "\"$0\" info --json --dat <(\"$0\" dat \"$1\") \"$1\"", KESTRIX_CLI_PATH, pack_path_});
  EXPECT_EQ(round_trip.exit_code, 0) << round_trip.err;
  const std::vector<std::string> identified = Lines(round_trip.out);
  ASSERT_EQ(identified.size(), images_.size());
  for (const std::string& line : identified) {
    EXPECT_NE(line.find("\"dat\": {\"game\""), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kestrix

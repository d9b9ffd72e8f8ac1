// kestrix-cli info end to end: the real binary on packs and images built in
// the test. The checksums are those of the description tests' images,
// worked out apart from Kestrix with Python's zlib and hashlib.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "ident/built_images.h"
#include "pack/catalogue_scan.h"
#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::Cli;
using testing::kTestDat;
using testing::Lines;
using testing::MakeImage;
using testing::PackBuilder;
using testing::ProgramResult;
using testing::TempDir;

// The checksums in kPlainFacts belong to exactly these bytes, so a change to any value here,
// data_seed included, calls for new constants there. flags6 bit 0 is what makes the mirroring
// "vertical".
Bytes PlainImage() {
  return MakeImage(
      {.prg_count = 2, .chr_count = 1, .title_block = "PLAIN", .flags6 = 0x01, .data_seed = 7});
}
Bytes TrainerImage() {
  return testing::ImageWithTrainer(
      {.prg_count = 1, .chr_count = 1, .title_block = "TRAINER", .data_seed = 3});
}

// The text from the opening fact to the last default checksum, without the brace before it and
// with a trailing comma and space, so that each test can append its own ending. The length
// includes more than the ROM: 16 header + 32768 PRG + 8192 CHR + 128 title block = 41104.
const std::string kPlainFacts =
    "\"length\": 41104, \"format\": \"iNES\", \"mapper\": 0, \"mapper_name\": \"NROM\", "
    "\"submapper\": null, "
    "\"prg_rom\": 32768, \"chr_rom\": 8192, \"trainer\": false, \"battery\": false, "
    "\"mirroring\": \"vertical\", \"console\": \"NES\", \"timing\": \"NTSC\", "
    "\"prg_ram\": null, \"prg_nvram\": null, \"chr_ram\": null, \"chr_nvram\": null, "
    "\"crc32\": \"88a62a3d\", \"sha1\": \"ed71223a9d49b3b532904d25b0879f9c5a42dc72\", "
    "\"crc32_headered\": \"6fd430e3\", ";
// The trainer adds 512 bytes to the sum: 16 + 512 + 16384 + 8192 + 128 = 25232. No flags6 is set
// for this image, hence "horizontal" where the plain one has "vertical".
const std::string kTrainerFacts =
    "\"length\": 25232, \"format\": \"iNES\", \"mapper\": 0, \"mapper_name\": \"NROM\", "
    "\"submapper\": null, "
    "\"prg_rom\": 16384, \"chr_rom\": 8192, \"trainer\": true, \"battery\": false, "
    "\"mirroring\": \"horizontal\", \"console\": \"NES\", \"timing\": \"NTSC\", "
    "\"prg_ram\": null, \"prg_nvram\": null, \"chr_ram\": null, \"chr_nvram\": null, "
    "\"crc32\": \"0c64c4ad\", \"sha1\": \"a9ae42bac4ddff9ea31e798657656481d1693161\", "
    "\"crc32_headered\": \"7846fae6\", ";

// The text of the "image" value in a JSON line.
std::string ImageValue(const std::string& line) {
  // The colon and space belong to the key, so the value starts right after the match.
  const std::string key = "\"image\": ";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "(no image key in " + line + ")";
  // The last character, the brace that closes the whole line, is dropped: {"path": "a", "image":
  // null} gives null. This needs "image" to be the last key and the line to come without its
  // newline.
  return line.substr(at + key.size(), line.size() - at - key.size() - 1);
}

// GoogleTest builds a new fixture for every test, so each one gets its own directory, pack and DAT
// and may add files without disturbing the others.
class CliInfoTest : public ::testing::Test {
 protected:
  CliInfoTest() {
    // Three names, two images: the third row has none.
    PackBuilder pack;
    // The names come first and the images follow in the same order, which is how rows 1 and 2 get
    // theirs. With Gap(3) the first image lands at hex 83, that is 131 = 128 + 3, the offset the
    // JSON and table tests expect.
    pack.Name("Plain").Name("Trainer").Name("Lost").EndRecord().Gap(3);
    pack.Raw(PlainImage()).Raw(TrainerImage());
    pack.WriteTo(pack_path_);
    testing::WriteFile(dat_path_, Bytes(kTestDat.begin(), kTestDat.end()));
  }

  // Must stay above the two paths: members are initialised in order of declaration, and both
  // initialisers call dir_.File. The constructor body then writes to those paths.
  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string dat_path_ = dir_.File("set.dat");
};

TEST_F(CliInfoTest, JsonGivesEachRowItsFactsChecksumsAndMatch) {
  const ProgramResult result = Cli({"info", "--json", "--dat", dat_path_, pack_path_});

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0],
            "{\"name\": \"PLAIN\", \"no\": \"1\", \"offset\": \"00000083\", \"title\": \"PLAIN\", "
            "\"image\": {" +
                kPlainFacts +
                "\"warnings\": [], \"dat\": {\"game\": \"Plain Game (World)\", \"rom\": \"Plain "
                "Game (World).nes\", \"status\": \"good\", \"headered\": false, \"source\": \"CLI "
                "Test Set\"}, \"other_matches\": [], \"header\": null, \"dat_header\": null}}");
  // This row covers the other side of the DAT fields: a status other than "good", and a match with
  // "headered" true, where the plain image has false.
  EXPECT_EQ(ImageValue(lines[1]),
            "{" + kTrainerFacts +
                "\"warnings\": [], \"dat\": {\"game\": \"Trainer Game (Japan)\", \"rom\": "
                "\"Trainer Game (Japan).nes\", \"status\": \"baddump\", \"headered\": true, "
                "\"source\": \"CLI Test Set\"}, \"other_matches\": [], \"header\": null, "
                "\"dat_header\": null}");
  // A name without an image keeps its row and number. Its offset is an empty string, while title
  // and image are null.
  EXPECT_EQ(
      lines[2],
      "{\"name\": \"LOST\", \"no\": \"3\", \"offset\": \"\", \"title\": null, \"image\": null}");

  // Without a DAT, "dat" is null; the list's four fields are list's own.
  const ProgramResult plain = Cli({"info", "--json", pack_path_});
  EXPECT_EQ(plain.exit_code, 0);
  const std::vector<std::string> listed = Lines(Cli({"list", "--json", pack_path_}).out);
  const std::vector<std::string> described = Lines(plain.out);
  ASSERT_EQ(described.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // Cutting list's closing brace leaves an open prefix, which info's line must start with before
    // it goes on to "image". The size check above keeps both indexes in range.
    EXPECT_EQ(described[i].substr(0, listed[i].size() - 1),
              listed[i].substr(0, listed[i].size() - 1));
  }
  EXPECT_EQ(ImageValue(described[0]), "{" + kPlainFacts +
                                          "\"warnings\": [], \"dat\": null, \"other_matches\": [], "
                                          "\"header\": null, \"dat_header\": null}");
}

TEST_F(CliInfoTest, ExtraChecksumsComeInTheirOwnOrder) {
  // Extras follow the default checksums in a fixed order, whatever order they were asked for.
  // kPlainFacts ends in a comma and a space, so this text joins on directly.
  const std::string with_extras =
      "\"md5\": \"9b5bae5787f2fac770af7f62cf56d5e4\", "
      "\"sha256\": \"21f6bff87c0bfce718d8fc94d07c4c8ba7946b8b5e9d21328033cdd1db0e6eea\", "
      "\"sha1_headered\": \"87995694b3f3aa4b72544366959be0529cc5946e\", ";
  // Besides the shuffled orders, the second list names crc32, which is printed anyway and must not
  // appear twice, and the third has an empty item between two commas, which is skipped.
  for (const auto& hashes : {"sha1_headered,md5,sha256", "md5,sha256,sha1_headered,crc32",
                             "md5,,sha1_headered,sha256"}) {
    const ProgramResult result = Cli({"info", "--json", "--hash", hashes, pack_path_});
    EXPECT_EQ(result.exit_code, 0) << hashes;
    EXPECT_EQ(ImageValue(Lines(result.out)[0]),
              "{" + kPlainFacts + with_extras +
                  "\"warnings\": [], \"dat\": null, \"other_matches\": [], \"header\": null, "
                  "\"dat_header\": null}")
        << hashes;
  }
  // The same option with its value joined by an equals sign; only the one extra asked for is
  // added.
  const ProgramResult one = Cli({"info", "--json", "--hash=sha256", pack_path_});
  EXPECT_EQ(ImageValue(Lines(one.out)[0]),
            "{" + kPlainFacts +
                "\"sha256\": "
                "\"21f6bff87c0bfce718d8fc94d07c4c8ba7946b8b5e9d21328033cdd1db0e6eea\", "
                "\"warnings\": [], \"dat\": null, \"other_matches\": [], \"header\": null, "
                "\"dat_header\": null}");
}

// NES 2.0's fields are numbers; a cut image says so and is hashed as far
// as it goes.
TEST_F(CliInfoTest, Nes20FactsAndWarnings) {
  // The high half of flags6 gives mapper bits 0 to 3, here 4, and bit 1 is the battery. With the
  // bytes below the mapper is 2 * 256 + 1 * 16 + 4 = 532.
  Bytes nes20 = MakeImage({.prg_count = 1, .chr_count = 1, .flags6 = 0x42});
  nes20[7] = 0x18;   // NES 2.0, mapper bits 4 to 7: 1
  nes20[8] = 0x32;   // submapper 3, mapper bits 8 to 11: 2
  nes20[10] = 0x70;  // PRG-NVRAM 64 << 7
  nes20[11] = 0x07;  // CHR-RAM 64 << 7
  nes20[12] = 0x01;  // PAL
  const std::string image_path = dir_.File("nes20.nes");
  testing::WriteFile(image_path, nes20);
  // The index depends on the order of HashedImages, so the name is asserted next: a reordered list
  // then stops the test there instead of failing on strange checksums.
  const testing::BuiltImage cut = testing::HashedImages()[3];  // cut by the end of the pack
  ASSERT_EQ(cut.name, "cut_by_end");
  const std::string cut_path = dir_.File("cut.bin");
  testing::WriteFile(cut_path, cut.pack);

  const ProgramResult image = Cli({"info", "--image", "--json", image_path});
  EXPECT_EQ(image.exit_code, 0) << image.err;
  // This is the whole output, not one split line, so the character ImageValue drops from the end
  // may be the newline. That does no harm, as only the text before the checksums is compared.
  const std::string value = ImageValue(image.out);
  // The search includes both quotes, so it stops at the crc32 key itself. The RAM sizes that are
  // null for iNES are numbers here, with 0 for a size the header gives as none, and 64 << 7 = 8192
  // for the other two.
  EXPECT_EQ(value.substr(0, value.find("\"crc32\"")),
            "{\"length\": 24720, \"format\": \"NES 2.0\", \"mapper\": 532, \"mapper_name\": null, "
            "\"submapper\": 3, "
            "\"prg_rom\": 16384, \"chr_rom\": 8192, \"trainer\": false, \"battery\": true, "
            "\"mirroring\": \"horizontal\", \"console\": \"NES\", \"timing\": \"PAL\", "
            "\"prg_ram\": 0, \"prg_nvram\": 8192, \"chr_ram\": 8192, \"chr_nvram\": 0, ");

  // The cut image is read as part of a pack, without --image. A warning alone leaves the exit code
  // at 0.
  const ProgramResult pack = Cli({"info", "--json", cut_path});
  EXPECT_EQ(pack.exit_code, 0) << pack.err;
  const std::string first = ImageValue(Lines(pack.out)[0]);
  EXPECT_NE(first.find("\"crc32\": \"a500e777\", \"sha1\": "
                       "\"c8aa217dcbe1d3101766004f6374c3145677c669\", \"crc32_headered\": "
                       "\"b241fdc2\", \"warnings\": [\"cut-by-end-of-pack\"]"),
            std::string::npos)
      << first;
}

// One entry per FILE, in order; a file without an image has "image": null
// and a message, and the others are still described.
TEST_F(CliInfoTest, ImageFilesAreDescribedOneByOne) {
  const std::string plain = dir_.File("plain.nes");
  const std::string text = dir_.File("notes.txt");
  const std::string missing = dir_.File("missing.nes");
  testing::WriteFile(plain, PlainImage());
  testing::WriteFile(text, {'h', 'e', 'l', 'l', 'o', '\n'});
  // A file that is not an image gives exit 1 and one that cannot be opened gives 2. The third case
  // has both, and the higher code stands although the milder failure comes last. Messages follow
  // the order of the files.
  const struct Case {
    std::vector<std::string> files;
    int exit_code;
    std::string err;
  } cases[] = {
      {{plain}, 0, ""},
      {{text, plain},
       1,
       "kestrix-cli: " + text + ": not an iNES image (it does not start with \"NES\" 1A)\n"},
      {{plain, missing, text},
       2,
       "kestrix-cli: " + missing + ": File not found.\n" + "kestrix-cli: " + text +
           ": not an iNES image (it does not start with \"NES\" 1A)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"info", "--image", "--json", "--dat", dat_path_};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.files.size();
    EXPECT_EQ(result.err, c.err);
    const std::vector<std::string> lines = Lines(result.out);
    // One line per file, failed ones included, is what lets lines[i] be compared with c.files[i]
    // below.
    ASSERT_EQ(lines.size(), c.files.size()) << result.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The path goes in unescaped, so this relies on temporary paths that hold nothing JSON would
      // escape.
      const std::string start = "{\"path\": \"" + c.files[i] + "\", \"image\": ";
      EXPECT_EQ(lines[i].substr(0, start.size()), start);
      if (c.files[i] == plain) {
        // An image read from its own file has one more field than a pack row: "basis", at the end
        // of the object.
        EXPECT_EQ(ImageValue(lines[i]),
                  "{" + kPlainFacts +
                      "\"warnings\": [], \"dat\": {\"game\": \"Plain Game (World)\", \"rom\": "
                      "\"Plain Game (World).nes\", \"status\": \"good\", \"headered\": false, "
                      "\"source\": \"CLI Test Set\"}, \"other_matches\": [], "
                      "\"header\": null, \"dat_header\": null, \"basis\": \"declared\"}");
      } else {
        EXPECT_EQ(ImageValue(lines[i]), "null");
      }
    }
  }
}

TEST_F(CliInfoTest, TheTableShowsTheFactsInColumns) {
  const ProgramResult result = Cli({"info", "--dat", dat_path_, pack_path_});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  // One heading line and three rows.
  ASSERT_EQ(lines.size(), 4u) << result.out;
  EXPECT_EQ(
      lines[0],
      "Name     No   Offset   Title  Format  Mapper  Board     PRG    CHR  Mirroring   Battery  "
      "CRC32     SHA-1                                     Identified as                    "
      "Warnings");
  EXPECT_EQ(
      lines[1],
      "PLAIN     1  00000083  PLAIN  iNES         0  NROM   32 KiB  8 KiB  vertical    no       "
      "88a62a3d  ed71223a9d49b3b532904d25b0879f9c5a42dc72  Plain Game (World)");
  // Nothing is printed after the last filled cell, not even padding. The number is right-aligned
  // under "No", and the name column is as wide as TRAINER.
  EXPECT_EQ(lines[3], "LOST      3");

  const ProgramResult image = Cli({"info", "--image", dir_.File("missing.nes")});
  EXPECT_EQ(image.exit_code, 2);
  EXPECT_EQ(Lines(image.out)[1], dir_.File("missing.nes"));
}

TEST_F(CliInfoTest, FailuresNameTheirFile) {
  // The last image's header is cut 10 bytes in, at the end of a whole block
  // of the scan, which ends there with an error: the rows it made are
  // described and printed, then the message.
  PackBuilder cut;
  cut.Name("Plain").Name("Cut").EndRecord();
  const std::size_t first = cut.Size();
  // The 22 blocks must hold the 41104 bytes of the plain image and the 10 of the cut header, or
  // the gap length below would go under zero. That needs a kScanBlockLength of at least 1869.
  const std::size_t end = first + 22 * kScanBlockLength;  // after the plain image
  // The gap places the header's first byte at end - 10. Six bytes of header and a gap of four then
  // bring the pack to exactly end, 6 short of the 16 a header needs.
  cut.Raw(PlainImage()).Gap(end - 10 - cut.Size()).Raw("NES\x1A\x01\x01").Gap(4);
  const std::string cut_path = dir_.File("cut.bin");
  cut.WriteTo(cut_path);
  const ProgramResult result = Cli({"info", "--json", cut_path});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "kestrix-cli: " + cut_path + ": Read beyond end of file.\n");
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(ImageValue(lines[0]), "{" + kPlainFacts +
                                      "\"warnings\": [], \"dat\": null, \"other_matches\": [], "
                                      "\"header\": null, \"dat_header\": null}");
  // The cut header yields no image, so the second name is left with null, just like a name that
  // never had one.
  EXPECT_EQ(ImageValue(lines[1]), "null");

  const std::string broken = dir_.File("broken.dat");
  // Sixty bytes break off inside the DAT's third line, which is the line number the message must
  // give.
  testing::WriteFile(broken, Bytes(kTestDat.begin(), kTestDat.begin() + 60));
  const ProgramResult dat = Cli({"info", "--dat", dat_path_, "--dat", broken, pack_path_});
  // The broken DAT is told and gives exit 2; the good one still names the
  // rows it knows.
  EXPECT_EQ(dat.exit_code, 2);
  EXPECT_NE(dat.out.find("Plain Game (World)"), std::string::npos) << dat.out;
  // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
  // the parser's own wording open.
  EXPECT_EQ(dat.err.rfind("kestrix-cli: " + broken + ", line 3: ", 0), 0u) << dat.err;
}

TEST_F(CliInfoTest, WrongCallsAreToldInTwoLines) {
  // In turn: no file, no file after --image, an unknown checksum beside a known one, an option
  // without its value, and an unknown option. Each must stop before anything reaches standard
  // output.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"info"},
                                             {"info", "--image"},
                                             {"info", "--hash", "md5,crc64", pack_path_},
                                             {"info", "--hash"},
                                             {"info", "--xml", pack_path_}}) {
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(testing::ToldAsWrongCall(result.err)) << ::testing::PrintToString(args) << "\n"
                                                      << result.err;
  }
  // The message names only the item that is not known, not the whole list. The known names stand
  // in the order in which the JSON prints them.
  EXPECT_EQ(Cli({"info", "--hash", "md5,crc64", pack_path_})
                .err.rfind(
                    "kestrix-cli: unknown checksum crc64 (known: crc32, sha1, crc32_headered, md5, "
                    "sha256, sha1_headered)\n",
                    0),
            0u);
}

}  // namespace
}  // namespace kestrix

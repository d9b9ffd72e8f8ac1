/*
 * Checks the text made from an ImageDescription: size cells, the JSON object for one image and the
 * aligned table. The JSON and table tests fill a description by hand, with no image file behind
 * it, and compare the whole output as one string, so a renamed key, a moved field or a changed
 * space fails them. Members a test leaves unset keep their defaults, and some expected cells come
 * from those.
 */
#include "cli/info_format.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestrix::cli {
namespace {

// A nonzero multiple of 1024 shows in KiB: 4095 * 16384 bytes is 65520 KiB. Other counts stay
// plain, as 3 * 512 does with 1536. Zero divides too but shows as "0", and the largest 64-bit
// value must not wrap.
TEST(InfoFormatTest, SizesInKibibytesWhereTheyDivide) {
  const struct {
    std::uint64_t bytes;
    const char* cell;
  } cases[] = {
      {0, "0"},
      {16384, "16 KiB"},
      {1024, "1 KiB"},
      {1, "1"},
      {3 * 512, "1536"},
      {4095u * 16384, "65520 KiB"},
      {~std::uint64_t{0}, "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeCell(c.bytes), c.cell) << c.bytes;
}

// NES 2.0 facts and a DAT match, beside a row without an image.
TEST(InfoFormatTest, ImageJsonListsEveryFieldInOrder) {
  ImageDescription d;
  d.length = 300;
  d.facts.format = HeaderFormat::kNes20;
  // The largest mapper and submapper that NES 2.0 has bits for, 12 and 4. This mapper gets no
  // board name, so mapper_name is null.
  d.facts.mapper = 4095;
  d.facts.submapper = 15;
  d.facts.prg_rom = 1;
  d.facts.chr_rom = 0;
  d.facts.trainer = true;
  d.facts.battery = true;
  d.facts.mirroring = Mirroring::kFourScreen;
  d.facts.console = Console::kVsSystem;
  d.facts.timing = Timing::kDendy;
  d.facts.prg_ram = 0;
  d.facts.prg_nvram = 128;
  // JSON keeps sizes as plain byte counts, so this stays 8192, unlike the KiB cells of the table.
  d.facts.chr_ram = 8192;
  d.facts.chr_nvram = 0;
  d.hashes.crc32 = "01234567";
  d.hashes.sha1 = "sha1";
  d.hashes.crc32_headered = "89abcdef";
  d.hashes.md5 = "md5";
  d.hashes.sha1_headered = "sha1h";
  d.warnings = {"header-garbage", "cut-by-next-image"};
  // The quotes in the game name must come out escaped. The last value, the set's name, is written
  // under "source" here but under "dat" in other_matches.
  d.dat = DatMatch{"G \"1\"", "G.nes", "baddump", true, "Set"};
  d.other_matches = {DatMatch{"G (Alt 1)", "G (Alt 1).unh", "good", false, "Other"}};
  d.basis = ImageDescription::Basis::kFile;

  std::string json;
  // The two hashes asked for follow the three that both objects carry; sha256 is not asked for and
  // gets no key.
  AppendImageJson(json, &d, {.md5 = true, .sha256 = false, .sha1_headered = true});
  EXPECT_EQ(json,
            "{\"length\": 300, \"format\": \"NES 2.0\", \"mapper\": 4095, \"mapper_name\": null, "
            "\"submapper\": 15, "
            "\"prg_rom\": 1, \"chr_rom\": 0, \"trainer\": true, \"battery\": true, "
            "\"mirroring\": \"four-screen\", \"console\": \"Vs. System\", \"timing\": \"Dendy\", "
            "\"prg_ram\": 0, \"prg_nvram\": 128, \"chr_ram\": 8192, \"chr_nvram\": 0, "
            "\"crc32\": \"01234567\", \"sha1\": \"sha1\", \"crc32_headered\": \"89abcdef\", "
            "\"md5\": \"md5\", \"sha1_headered\": \"sha1h\", "
            "\"warnings\": [\"header-garbage\", \"cut-by-next-image\"], "
            "\"dat\": {\"game\": \"G \\\"1\\\"\", \"rom\": \"G.nes\", \"status\": \"baddump\", "
            "\"headered\": true, \"source\": \"Set\"}, \"other_matches\": [{\"dat\": "
            "\"Other\", \"game\": \"G (Alt 1)\", \"rom\": \"G (Alt 1).unh\", \"status\": "
            "\"good\", \"headered\": false}], \"header\": null, \"dat_header\": null, "
            "\"basis\": \"file\"}");

  // A headerless ROM has no header facts.
  ImageDescription headerless;
  // This flag turns the header facts into null, even those with a default such as mirroring, while
  // unset hashes stay empty strings.
  headerless.headerless = true;
  headerless.length = 16;
  headerless.hashes.crc32 = "0";
  std::string bare;
  AppendImageJson(bare, &headerless, {});
  EXPECT_EQ(bare,
            "{\"length\": 16, \"format\": \"headerless\", \"mapper\": null, \"mapper_name\": null, "
            "\"submapper\": null, "
            "\"prg_rom\": null, \"chr_rom\": null, \"trainer\": null, \"battery\": null, "
            "\"mirroring\": null, \"console\": null, \"timing\": null, \"prg_ram\": null, "
            "\"prg_nvram\": null, \"chr_ram\": null, \"chr_nvram\": null, \"crc32\": \"0\", "
            "\"sha1\": \"\", \"crc32_headered\": \"\", \"warnings\": [], \"dat\": null, "
            "\"other_matches\": [], \"header\": null, \"dat_header\": null}");

  std::string none;
  AppendImageJson(none, nullptr, {});
  EXPECT_EQ(none, "null");
}

TEST(InfoFormatTest, TableLinesUpRowsWithAndWithoutAnImage) {
  ImageDescription d;
  d.facts.mapper = 4;
  d.facts.prg_rom = 131072;
  d.facts.chr_rom = 0;
  d.facts.battery = true;
  d.hashes.crc32 = "0badcafe";
  d.hashes.sha1 = "s";
  d.warnings = {"cut-by-end-of-pack"};
  d.dat = DatMatch{"Caf\xC3\xA9 Game", "r", "good", false, "Set"};
  InfoTable table({{"File"}}, {}, true);
  // Row 0 is never added, so its line holds just the file name, with no trailing spaces. Row 1
  // leaves format and mirroring at their defaults, which show as archaic iNES and horizontal.
  table.Add(1, d);
  // The accented letter takes two bytes but one column; padding by bytes would shift the cells
  // after it.
  const std::vector<std::string> files = {"none.nes", "caf\xC3\xA9.nes"};
  std::ostringstream out;
  table.Print(
      2, [&](std::size_t i) { return std::vector<std::string>{files[i]}; }, out);
  EXPECT_EQ(
      out.str(),
      "File      Format        Mapper  Board      PRG  CHR  Mirroring   Battery  CRC32     SHA-1  "
      "Identified as  Warnings\n"
      "none.nes\n"
      "caf\xC3\xA9.nes  archaic iNES       4  MMC3   128 KiB    0  horizontal  yes      0badcafe  "
      "s      "
      "Caf\xC3\xA9 Game      cut-by-end-of-pack\n");
}

}  // namespace
}  // namespace kestrix::cli

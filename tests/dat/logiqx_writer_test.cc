#include "dat/logiqx_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "dat/dat_loader.h"

namespace kestrix {
namespace {

TEST(LogiqxWriterTest, WritesTheDeclarationDoctypeHeaderAndGames) {
  const std::string text = *WriteLogiqxDat(
      {.name = "Set", .description = "Set", .version = "2024-01-02", .author = "kestrix-cli"},
      {{"A & B", {{.name = "A & B.nes", .size = 16, .crc32 = "0000abcd", .status = "good"}}},
       {"Empty", {}}});
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
            "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
            "<datafile>\n"
            "\t<header>\n"
            "\t\t<name>Set</name>\n"
            "\t\t<description>Set</description>\n"
            "\t\t<version>2024-01-02</version>\n"
            "\t\t<author>kestrix-cli</author>\n"
            "\t</header>\n"
            "\t<game name=\"A &amp; B\">\n"
            "\t\t<description>A &amp; B</description>\n"
            "\t\t<rom name=\"A &amp; B.nes\" size=\"16\" crc=\"0000abcd\"/>\n"
            "\t</game>\n"
            "\t<game name=\"Empty\">\n"
            "\t\t<description>Empty</description>\n"
            "\t</game>\n"
            "</datafile>\n");
}

// Whatever a pack's name or a DAT's text holds comes back as it went in, or
// as the nearest text XML can hold.
TEST(LogiqxWriterTest, EveryTextComesBackFromTheReader) {
  struct Case {
    const char* name;
    std::string text;
    std::string read_back;
  } cases[] = {
      {"markup", "<a href=\"x\">'&amp;'</a>", "<a href=\"x\">'&amp;'</a>"},
      {"blanks", " two  spaces\tand tab ", " two  spaces\tand tab "},
      {"utf8", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"latin1", "Caf\xE9", "Caf\xC3\xA9"},
      {"controls", std::string("bell\x07 nul") + '\0' + "end",
       "bell\xEF\xBF\xBD nul\xEF\xBF\xBD"
       "end"},
      {"cut_sequence", "\xE2\x82", "\xC3\xA2\xC2\x82"},
  };
  for (const Case& c : cases) {
    const std::string text = *WriteLogiqxDat(
        {.name = "N", .description = "d", .version = "v", .author = "a"},
        {{c.text, {{.name = c.text, .size = 1, .sha1 = std::string(40, 'a'), .header = "4e"}}}});
    const DatFile dat = ParseDat(text, "written.dat");
    ASSERT_EQ(dat.Roms().size(), 1u) << c.name;
    EXPECT_EQ(dat.Roms()[0].game, c.read_back) << c.name;
    EXPECT_EQ(dat.Roms()[0].name, c.read_back) << c.name;
    EXPECT_EQ(dat.Roms()[0].sha1, std::string(40, 'a')) << c.name;
  }
}

TEST(LogiqxWriterTest, ChecksumsAndStatusAreWrittenWhenGiven) {
  const std::string text =
      *WriteLogiqxDat({}, {{"G",
                            {{.name = "G.nes",
                              .size = 24576,
                              .crc32 = "12345678",
                              .md5 = std::string(32, 'b'),
                              .sha1 = std::string(40, 'c'),
                              .sha256 = std::string(64, 'd'),
                              .status = "baddump",
                              .header = "4e45531a010100000000000000000000"}}}});
  const DatFile dat = ParseDat(text, "w.dat");
  ASSERT_EQ(dat.Roms().size(), 1u);
  const DatRom rom = dat.Roms()[0];
  EXPECT_EQ(rom.size, 24576);
  EXPECT_EQ(rom.crc32, "12345678");
  EXPECT_EQ(rom.md5, std::string(32, 'b'));
  EXPECT_EQ(rom.sha256, std::string(64, 'd'));
  EXPECT_EQ(rom.status, "baddump");
  EXPECT_NE(text.find("header=\"4e45531a010100000000000000000000\""), std::string::npos);
}

}  // namespace
}  // namespace kestrix

// DATs as they are downloaded: zip archives and folders of them.
#include "dat/dat_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dat/dat_piece_parser.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::TempDir;
using testing::ZipMember;

// The size and CRC-32 are fillers: the tests here look at which DATs were loaded and what they are
// called, not at matches.
std::string Logiqx(const std::string& name, const std::string& game) {
  return testing::LogiqxDat(name, {{game, {{game + ".nes", "size=\"16\" crc=\"12345678\""}}}});
}

std::string Clrmamepro(const std::string& name, const std::string& game) {
  return testing::ClrmameproDat(name, {{game, {{game + ".nes", "size 16 crc 12345678"}}}});
}

// Writes the characters as they are, so line numbers in the expected messages can be counted from
// the text itself.
void WriteText(const std::string& path, const std::string& text) {
  testing::WriteFile(path, testing::Bytes(text.begin(), text.end()));
}

// The order of load.dats is kept, so a comparison also checks the order in which the DATs were
// loaded.
std::vector<std::string> Names(const DatSourceLoad& load) {
  std::vector<std::string> names;
  for (const DatFile& dat : load.dats) names.push_back(dat.Name());
  return names;
}

// Each failure becomes the full message a user would read, with path, member and line where it has
// them.
std::vector<std::string> Described(const DatSourceLoad& load) {
  std::vector<std::string> lines;
  for (const Failure& failure : load.failures) lines.push_back(Describe(failure));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(DatSourcesTest, AnArchiveGivesEveryDatMemberInArchiveOrder) {
  TempDir dir;
  const std::string zip = dir.File("No-Intro.zip");
  // The readme and the folder entry are passed over without a failure. The member in sub/ is
  // taken, and its uppercase .DAT counts as well.
  testing::WriteZip(zip, {{"readme.txt", "not a DAT"},
                          {"Nintendo - NES (Headerless).xml", Logiqx("Headerless", "A")},
                          {"sub/Nintendo - NES.DAT", Clrmamepro("Text", "B")},
                          {"folder/", ""}});
  const DatSourceLoad load = LoadDatSource(zip);
  EXPECT_EQ(Names(load), (Lines{"Headerless", "Text"}));
  // The message after << is evaluated only when the expectation fails, so the [0] is not reached
  // while the list is empty.
  EXPECT_TRUE(load.failures.empty()) << Described(load)[0];

  // Its bytes tell it is an archive, whatever its name.
  std::filesystem::rename(zip, dir.File("download"));
  EXPECT_EQ(Names(LoadDatSource(dir.File("download"))), (Lines{"Headerless", "Text"}));
}

TEST(DatSourcesTest, ADatWithoutNameInItsHeaderIsNamedAfterTheMember) {
  TempDir dir;
  const std::string zip = dir.File("set.zip");
  // The DAT gets the member's file name with its extension, without the folder inner/ and without
  // the name of the archive.
  testing::WriteZip(zip, {{"inner/Plain Set.dat", "game ( name a rom ( name a size 1 ) )\n"}});
  EXPECT_EQ(Names(LoadDatSource(zip)), Lines{"Plain Set.dat"});
}

TEST(DatSourcesTest, OneBadDatDoesNotHideTheOthers) {
  TempDir dir;
  const std::string zip = dir.File("mixed.zip");
  testing::WriteZip(zip, {{"good.dat", Clrmamepro("Good", "A")},
                          {"bad.xml", "<datafile>\n<game name=\"x\">\n</datafile>\n"},
                          {"also good.xml", Logiqx("Also", "B")}});
  const DatSourceLoad load = LoadDatSource(zip);
  EXPECT_EQ(Names(load), (Lines{"Good", "Also"}));
  // A failure inside an archive names the archive first, then the member in parentheses, then the
  // line within that member.
  EXPECT_EQ(Described(load), Lines{zip + " (bad.xml), line 3: mismatched tag"});
  ASSERT_EQ(load.failures.size(), 1u);
  EXPECT_EQ(load.failures[0].kind, FailureKind::kBadDat);
}

TEST(DatSourcesTest, AnArchiveWithoutADatSaysSo) {
  TempDir dir;
  const std::string zip = dir.File("empty.zip");
  testing::WriteZip(zip, {{"readme.txt", "hello"}});
  // Finding nothing is reported as a failure, so the caller need not tell an empty result from a
  // successful one.
  const DatSourceLoad load = LoadDatSource(zip);
  EXPECT_TRUE(load.dats.empty());
  EXPECT_EQ(Described(load), Lines{zip + ": no DAT file in the archive"});

  // A file named .zip that is no archive at all.
  WriteText(dir.File("fake.zip"), "game ( name a )");
  const DatSourceLoad fake = LoadDatSource(dir.File("fake.zip"));
  EXPECT_TRUE(fake.dats.empty());
  ASSERT_EQ(fake.failures.size(), 1u);
  EXPECT_EQ(fake.failures[0].path, dir.File("fake.zip"));
}

TEST(DatSourcesTest, AMemberThatInflatesTooFarIsRefusedUnread) {
  TempDir dir;
  const std::string zip = dir.File("bomb.zip");
  // One block of 64 KiB, which the archive holds 32 times over: 32 * 64 KiB = 2 MiB for each large
  // member.
  const std::string zeros(64 * 1024, '\0');
  // 2 MiB of zeros against a limit of 1 MiB: told by the archive, and found
  // while inflating when the archive claims less.
  testing::WriteZip(zip, {{"said.dat", zeros, true, 32},
                          {"unsaid.dat", zeros, false, 32},
                          {"small.dat", Clrmamepro("Small", "A")}});
  // With a claimed size of 100 bytes the member passes the check made before reading, so only the
  // count kept while inflating can stop it.
  testing::ClaimSize(zip, "unsaid.dat", 100);
  // The limit is given in bytes and holds for each member: small.dat still loads after two
  // refusals.
  const DatSourceLoad load = LoadDatSource(zip, 1024 * 1024);
  EXPECT_EQ(Names(load), Lines{"Small"});
  // The wording tells the two checks apart: "not read" for the size the archive states, "refused"
  // for the size found while inflating.
  EXPECT_EQ(Described(load), (Lines{zip + " (said.dat): larger than 1 MiB; not read",
                                    zip + " (unsaid.dat): inflates beyond 1 MiB; refused"}));
}

TEST(DatSourcesTest, AFolderGivesItsDatsArchivesIncludedInNameOrder) {
  TempDir dir;
  const std::string folder = dir.File("dats");
  std::filesystem::create_directory(folder);
  // Its name ends in .dat, so a filter on names alone would try to read it as a file.
  std::filesystem::create_directory(folder + "/sub.dat");  // a folder: passed over
  WriteText(folder + "/b.dat", Clrmamepro("B", "b"));
  WriteText(folder + "/notes.txt", "not a DAT");
  WriteText(folder + "/C.XML", Logiqx("C", "c"));
  WriteText(folder + "/d.dat", "game (\n");
  // a2 is stored before a1 on purpose: files of the folder are sorted by name, but the members of
  // an archive keep their stored order.
  testing::WriteZip(folder + "/a.zip",
                    {{"a2.dat", Clrmamepro("A2", "x")}, {"a1.dat", Clrmamepro("A1", "y")}});
  // This one lies beside the folder, not in it, and must not turn up.
  WriteText(dir.File("deeper.dat"), Clrmamepro("Outside", "z"));

  // The slash at the end must not be doubled in the paths of failures, as the expected message
  // with a single slash shows.
  const DatSourceLoad load = LoadDatSource(folder + "/");
  EXPECT_EQ(Names(load), (Lines{"C", "A2", "A1", "B"}));  // "C.XML" sorts before "a.zip"
  EXPECT_EQ(Described(load),
            Lines{folder + "/d.dat, line 2: the text ends inside the game group of line 1"});

  std::filesystem::create_directory(dir.File("none"));
  EXPECT_EQ(Described(LoadDatSource(dir.File("none"))),
            Lines{dir.File("none") + ": no DAT file in the folder"});
}

TEST(DatSourcesTest, AFileThatCannotBeReadIsNamed) {
  TempDir dir;
  // A missing file comes back as a failure in the result, in contrast to DatLibrary::Load, which
  // throws.
  const DatSourceLoad load = LoadDatSource(dir.File("missing.dat"));
  EXPECT_EQ(Described(load), Lines{dir.File("missing.dat") + ": File not found"});
}

std::string Repeated(const std::string& unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// Elements and groups nest only so deep; the message names the line.
TEST(DatSourcesTest, NestingIsBounded) {
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  // The first two go past the limit: 40 elements inside datafile, and 9 groups inside the game
  // group. The last two stop exactly at it. There <datafile> and <game> already take two levels,
  // hence kDeepestElement - 2, and the game group takes one, hence kDeepestGroup - 1. The last
  // parenthesis closes that game group.
  const Case cases[] = {
      {"elements", "<datafile>\n" + Repeated("<a>", 40), false},
      {"groups", "game ( name A\n" + Repeated("x ( ", 9), false},
      {"elements as deep as may be",
       "<datafile>\n<game name=\"A\">" + Repeated("<a>", kDeepestElement - 2) +
           Repeated("</a>", kDeepestElement - 2) + "</game></datafile>",
       true},
      {"groups as deep as may be",
       "game ( name A\n" + Repeated("x ( ", kDeepestGroup - 1) + Repeated(") ", kDeepestGroup - 1) +
           ")",
       true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string file = dir.File(std::string(c.name) + ".dat");
    WriteText(file, c.text);
    // Each text is read twice, as a plain file and as a member of an archive, so that the limit
    // holds on both ways in.
    const std::string zip = dir.File(std::string(c.name) + ".zip");
    testing::WriteZip(zip, {{"in.dat", c.text}});
    if (c.read) {
      EXPECT_EQ(LoadDatSource(file).dats.size(), 1u) << c.name;
      EXPECT_EQ(LoadDatSource(zip).dats.size(), 1u) << c.name;
    } else {
      EXPECT_EQ(Described(LoadDatSource(file)), Lines{file + ", line 2: nested too deeply"})
          << c.name;
      EXPECT_EQ(Described(LoadDatSource(zip)), Lines{zip + " (in.dat), line 2: nested too deeply"})
          << c.name;
    }
  }
}

// A tag without end (a name of megabytes, an attribute never closed) is
// refused once it is longer than any DAT's; a long game name below that
// loads.
TEST(DatSourcesTest, ATagWithoutEndIsRefused) {
  TempDir dir;
  // 9 << 20 is 9 MiB of name, more than the 8 MiB a tag may have, and neither the quote nor the
  // tag is ever closed.
  const std::string endless = "<datafile>\n<game name=\"" + std::string(9 << 20, 'N');
  const std::string file = dir.File("endless.dat");
  WriteText(file, endless);
  EXPECT_EQ(Described(LoadDatSource(file)),
            Lines{file + ", line 2: a tag longer than 8 MiB; refused"});

  // A name of 1 MiB in a tag that does end. Together with the case above it brackets the limit
  // from both sides.
  const std::string long_name = "<datafile>\n<game name=\"" + std::string(1 << 20, 'N') +
                                "\"><rom name=\"a.nes\" size=\"16\" crc=\"12345678\"/></game>"
                                "</datafile>";
  WriteText(file, long_name);
  const DatSourceLoad load = LoadDatSource(file);
  ASSERT_EQ(load.dats.size(), 1u);
  // The name has to arrive at its full length, not cut.
  EXPECT_EQ(load.dats[0].Games().front().name.size(), std::size_t{1} << 20);
}

// A small archive that inflates to hundreds of MiB of text is refused at
// the text's first fault, never held whole: nesting without end, or text
// without a game.
TEST(DatSourcesTest, InflatedTextIsRefusedAtItsFirstFault) {
  TempDir dir;
  const std::string zip = dir.File("bombs.zip");
  // deep.dat repeats 65540 bytes 4096 times, about 256 MiB of opening tags. gameless.dat repeats
  // 65538 bytes 1400 times, about 87.5 MiB, which is past the 64 MiB allowed without a game. Its
  // groups close at once, so depth is not what stops it. set.dat shows that members after the
  // refused ones are still read.
  testing::WriteZip(zip, {{"deep.dat", Repeated("<datafile>", 6554), true, 4096},
                          {"gameless.dat", Repeated("x ( ) ", 10923), true, 1400},
                          {"set.dat", Clrmamepro("Set", "A")}});
  const DatSourceLoad load = LoadDatSource(zip);
  EXPECT_EQ(Names(load), Lines{"Set"});
  EXPECT_EQ(Described(load),
            (Lines{zip + " (deep.dat), line 1: nested too deeply",
                   zip + " (gameless.dat): no game in its first 64 MiB; refused"}));
}

}  // namespace
}  // namespace kestrix

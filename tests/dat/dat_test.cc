#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/errors.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::TempDir;

// A headerless game listed with a SHA-1, a headered machine listed by CRC
// only, a bad dump, and a ROM never dumped.
constexpr char kLogiqx[] = R"dat(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
  <header>
    <name>Nintendo - Test Set</name>
    <version>1</version>
  </header>
  <game name="Plain Game (World)">
    <description>Plain Game (World)</description>
    <rom name="Plain Game (World).nes" size="40960" crc="88A62A3D" md5="9b5bae5787f2fac770af7f62cf56d5e4" sha1="ED71223A9D49B3B532904D25B0879F9C5A42DC72" status="verified"/>
  </game>
  <machine name="Headered Machine">
    <rom name="Headered Machine.nes" size="24608" crc="348f2197"/>
  </machine>
  <game name="Bad Game">
    <rom name="Bad Game.nes" size="8192" crc="1234abcd" status="baddump"/>
  </game>
  <game name="Lost Game">
    <rom name="Lost Game.nes" size="8192" crc="00000000" status="nodump"/>
  </game>
</datafile>
)dat";

// The same set in clrmamepro's text, with a header group of its own and a
// group that is passed over.
constexpr char kClrmamepro[] = R"dat(clrmamepro (
	name "Nintendo - Text Set"
	version 1
)

emulator (
	name "none"
)

game (
	name "Plain Game (World)"
	description "Plain Game (World)"
	rom ( name "Plain Game (World).nes" size 40960 crc 88a62a3d sha1 ed71223a9d49b3b532904d25b0879f9c5a42dc72 flags verified )
)

machine (
	name "Headered Machine"
	rom ( name "Headered Machine.nes" size 24608 crc 348F2197 )
)

game (
	name "Bad Game"
	rom ( name "Bad Game.nes" size 8192 crc 1234abcd status baddump )
)

game (
	name "Lost Game"
	rom ( name "Lost Game.nes" size 8192 crc 00000000 flags nodump )
)
)dat";

// Checksums of a ROM as RomDigest gives them.
RomHashes Hashes(std::int64_t length, std::string crc32, std::string sha1,
                 std::string crc32_headered, std::optional<std::string> sha1_headered = {}) {
  // header_length is not set here and keeps its default. Checksums are given in lowercase, as the
  // lookups below expect them.
  RomHashes hashes;
  hashes.length = length;
  hashes.crc32 = std::move(crc32);
  hashes.sha1 = std::move(sha1);
  hashes.crc32_headered = std::move(crc32_headered);
  // Stays empty unless the caller gives one, which stands for a headered SHA-1 that was never
  // computed.
  hashes.sha1_headered = std::move(sha1_headered);
  return hashes;
}

// The "plain" image of the description tests (headerless SHA-1 listed), and
// a ROM whose headered CRC-32 and size the headered machine lists.
const RomHashes kPlain =
    Hashes(40976, "88a62a3d", "ed71223a9d49b3b532904d25b0879f9c5a42dc72", "6fd430e3");
// Its plain CRC-32 and SHA-1 are fillers that no entry lists, so only the headered CRC-32 with the
// whole length of 24608 can match.
const RomHashes kHeadered =
    Hashes(24608, "00000001", "1111111111111111111111111111111111111111", "348f2197");

// The ROMs of dat that key finds by hash and size, by name.
std::vector<std::string> Found(const DatFile& dat, DatKey key, std::string_view hash,
                               std::int64_t size) {
  std::vector<std::size_t> found;
  dat.Find(key, hash, size, found);
  std::vector<std::string> names;
  for (const std::size_t index : found) names.emplace_back(dat.Roms()[index].name);
  return names;
}

using Names = std::vector<std::string>;

TEST(DatTest, BothFormatsListTheSameRoms) {
  for (const auto& [text, path, name] :
       {std::tuple{kLogiqx, "test.xml.dat", "Nintendo - Test Set"},
        std::tuple{kClrmamepro, "test.txt.dat", "Nintendo - Text Set"}}) {
    const DatFile dat = ParseDat(text, path);
    EXPECT_EQ(dat.Name(), name);
    EXPECT_EQ(Found(dat, DatKey::kSha1, "ed71223a9d49b3b532904d25b0879f9c5a42dc72", 1),
              Names{"Plain Game (World).nes"})
        << path;
    const DatRom& plain = dat.Roms()[0];
    EXPECT_EQ(plain.game, "Plain Game (World)") << path;
    EXPECT_EQ(plain.status, "verified") << path;
    // Listed with a SHA-1, so never found by CRC-32 and size.
    EXPECT_EQ(Found(dat, DatKey::kCrc32, "88a62a3d", 40960), Names{}) << path;
    EXPECT_EQ(Found(dat, DatKey::kCrc32, "348f2197", 24608), Names{"Headered Machine.nes"}) << path;
    EXPECT_EQ(dat.Roms()[1].game, "Headered Machine") << path;
    EXPECT_EQ(dat.Roms()[1].status, "good") << path;
    EXPECT_EQ(Found(dat, DatKey::kCrc32, "1234abcd", 8192), Names{"Bad Game.nes"}) << path;
    EXPECT_EQ(dat.Roms()[2].status, "baddump") << path;
    EXPECT_EQ(Found(dat, DatKey::kCrc32, "1234abcd", 8193), Names{}) << path;
    // Never dumped: its CRC-32 is a placeholder.
    EXPECT_EQ(Found(dat, DatKey::kCrc32, "00000000", 8192), Names{}) << path;
    ASSERT_EQ(dat.Games().size(), 4u) << path;
    EXPECT_EQ(dat.Games()[3].name, "Lost Game") << path;
    EXPECT_EQ(dat.Games()[3].first_rom, 3u) << path;
    EXPECT_EQ(dat.Games()[3].rom_count, 1u) << path;
  }
}

// A ROM added from the DAT's own texts, as the pool that holds them moves
// to grow, and an added ROM in a copy of the DAT only.
TEST(DatTest, AddsRomsViewingItsOwnTextsAndCopiesStayApart) {
  DatFile dat = ParseDat(kLogiqx, "test.xml.dat");
  const std::size_t parsed = dat.RomCount();
  for (int i = 0; i < 2000; ++i) dat.Add(dat.Roms()[static_cast<std::size_t>(i) % parsed]);
  dat.Finish();
  const DatFile copy = dat;
  dat.Add({.game = "Extra", .name = "extra.nes", .size = 1, .crc32 = "0000abcd"});
  dat.Finish();
  ASSERT_EQ(copy.RomCount(), parsed + 2000);
  EXPECT_EQ(dat.RomCount(), copy.RomCount() + 1);
  for (std::size_t i = parsed; i < copy.RomCount(); ++i) {
    const DatRom added = copy.Roms()[i];
    const DatRom first = copy.Roms()[(i - parsed) % parsed];
    ASSERT_EQ(added.name, first.name) << i;
    EXPECT_EQ(added.game, first.game) << i;
    EXPECT_EQ(added.sha1, first.sha1) << i;
    EXPECT_EQ(added.status, first.status) << i;
  }
  // The first of the four ROMs and its 500 copies.
  ASSERT_EQ(parsed, 4u);
  EXPECT_EQ(Found(copy, DatKey::kSha1, "ed71223a9d49b3b532904d25b0879f9c5a42dc72", 1).size(), 501u);
  EXPECT_EQ(Found(copy, DatKey::kCrc32, "0000abcd", 1), Names{});
  EXPECT_EQ(Found(dat, DatKey::kCrc32, "0000abcd", 1), Names{"extra.nes"});
}

TEST(DatTest, IdentifiesHeaderlessThenHeadered) {
  DatLibrary library;
  library.Add(ParseDat(kLogiqx, "test.dat"));

  // The file is 40976 bytes long, 16 of them header, and the entry lists the remaining 40960. The
  // match comes from the SHA-1 of those bytes, hence headered is false.
  const auto plain = library.Identify(kPlain);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->game, "Plain Game (World)");
  EXPECT_EQ(plain->rom, "Plain Game (World).nes");
  EXPECT_EQ(plain->status, "verified");
  EXPECT_FALSE(plain->headered);
  EXPECT_EQ(plain->source, "Nintendo - Test Set");

  // Here the entry's size of 24608 is the length of the whole file, so the match is made on the
  // headered CRC-32.
  const auto headered = library.Identify(kHeadered);
  ASSERT_TRUE(headered);
  EXPECT_EQ(headered->game, "Headered Machine");
  EXPECT_TRUE(headered->headered);

  // Where the DAT has a SHA-1 it decides, even when CRC-32 and size agree.
  RomHashes other_sha1 = kPlain;
  // The CRC-32 and the length of kPlain stay as they were, so a fallback to them would show up as
  // a match.
  other_sha1.sha1 = "0000000000000000000000000000000000000000";
  EXPECT_FALSE(library.Identify(other_sha1));
  // CRC-32 alone is not enough: the size must agree too.
  RomHashes other_size = kHeadered;
  // One byte longer than listed, with the CRC-32 unchanged.
  other_size.length += 1;
  EXPECT_FALSE(library.Identify(other_size));
}

TEST(DatTest, HeaderedShaOneIsNeededOnlyForListedSizes) {
  DatLibrary library;
  // The line break between crc and sha1 lies inside the tag, where XML takes it as a blank.
  library.Add(ParseDat(R"(<datafile><game name="G"><rom name="G.nes" size="40976" crc="6fd430e3"
      sha1="87995694b3f3aa4b72544366959be0529cc5946e"/></game></datafile>)",
                       "dir/headered.dat"));
  // The argument is the length of the whole file. At 40976 it equals the listed size, so the
  // headered SHA-1 could decide; at 40960 no entry has that size as a whole, and computing it
  // would be wasted.
  EXPECT_TRUE(library.HashesNeeded(40976).sha1_headered);
  EXPECT_FALSE(library.HashesNeeded(40960).sha1_headered);
  // Only the last part of the path is used, without dir/.
  EXPECT_EQ(library.Dats()[0].Name(), "headered.dat");  // no header: the file's name

  // Without the headered SHA-1 the SHA-1 entry cannot be matched, even by CRC.
  EXPECT_FALSE(library.Identify(kPlain));
  // The same ROM with the one checksum the entry asks for filled in, so that nothing else can
  // explain the match.
  RomHashes with_headered = kPlain;
  with_headered.sha1_headered = "87995694b3f3aa4b72544366959be0529cc5946e";
  const auto match = library.Identify(with_headered);
  ASSERT_TRUE(match);
  EXPECT_TRUE(match->headered);
}

TEST(DatTest, FirstDatToMatchWins) {
  DatLibrary library;
  // Both DATs list kPlain with the same SHA-1, so the source of the match is what tells which of
  // them was asked first.
  library.Add(ParseDat(kClrmamepro, "first.dat"));
  library.Add(ParseDat(kLogiqx, "second.dat"));
  const auto match = library.Identify(kPlain);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->source, "Nintendo - Text Set");
  // A ROM that no DAT lists gives an empty result, not an error.
  EXPECT_FALSE(library.Identify(Hashes(100, "0", "0", "0")));
}

TEST(DatTest, LoadsFilesAndNamesTheFileThatCannotBeRead) {
  TempDir dir;
  const std::string path = dir.File("set.dat");
  // sizeof counts the terminating zero of the literal, which must not end up in the file, hence
  // the - 1.
  testing::WriteFile(path, testing::Bytes(kClrmamepro, kClrmamepro + sizeof kClrmamepro - 1));
  DatLibrary library;
  library.Load(path);
  EXPECT_TRUE(library.Identify(kPlain));

  const std::string missing = dir.File("missing.dat");
  try {
    library.Load(missing);
    // Reached only when Load does not throw. FAIL also leaves the test, so the check of the
    // library after the catch is not run then.
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(Describe(error.failure()), missing + ": File not found");
    EXPECT_EQ(error.failure().line, 0);
  }
  // The failed Load added nothing and removed nothing: set.dat is still the only DAT.
  EXPECT_EQ(library.Dats().size(), 1u);
}

TEST(DatTest, ParseErrorsNameTheLine) {
  struct Case {
    const char* name;
    const char* text;
    // Lines count from 1. A text that is cut short is reported on the line where it ends, so one
    // that closes with a line break names the line after it.
    int line;
    const char* message;
  };
  // Several XML texts stop right after the bad value, without closing tags. They show that a value
  // is checked as soon as its tag is read, before the missing end can be noticed. For groups the
  // message holds two lines: where the text ended and where the group was opened, as in
  // text_cut_inside_game with 4 and 1.
  const Case cases[] = {
      {"xml_mismatched_tag", "<datafile>\n<game name=\"a\">\n</datafile>\n", 3, "mismatched tag"},
      {"xml_not_a_datafile", "<?xml version=\"1.0\"?>\n<softwarelist/>\n", 2,
       "the root element is <softwarelist>, not <datafile>"},
      {"xml_bad_crc", "<datafile>\n<game name=\"a\">\n<rom name=\"a\" size=\"1\" crc=\"xyz\"/>\n",
       3, "crc \"xyz\" is not a CRC-32"},
      {"xml_bad_size", "<datafile><game name=\"a\">\n\n<rom name=\"a\" size=\"12k\"/>", 3,
       "size \"12k\" is not a number of bytes"},
      {"xml_short_sha1", "<datafile><game name=\"a\"><rom name=\"a\" sha1=\"abc\"/></game>", 1,
       "sha1 \"abc\" is not a SHA-1"},
      {"xml_cut", "<datafile>\n<game name=\"a\">\n", 3, "no element found"},
      {"text_unclosed_quote", "game (\n\tname \"a\n)\n", 2,
       "a quoted text is not closed on its line"},
      {"text_no_open", "clrmamepro (\n)\ngame\nname \"a\"\n", 4, "expected \"(\" after game"},
      {"text_cut_inside_game", "game (\n\tname \"a\"\n\trom ( name a size 1 )\n", 4,
       "the text ends inside the game group of line 1"},
      {"text_cut_inside_rom", "game (\n\trom ( name a\n", 3,
       "the text ends inside the rom group of line 2"},
      {"text_bad_size", "game (\n\n\trom ( name a size -4 )\n)\n", 3,
       "size \"-4\" is not a number of bytes"},
      {"text_key_without_value", "game (\n\tname )\n", 2, "the key name has no value"},
      {"text_stray_close", "game ( name a )\n)\n", 2, "expected the name of a group"},
      // A group named in the message is cut like any value from the file.
      {"text_cut_inside_long_group",
       "game (\n\t"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxx"
       " ( y\n",
       3,
       "the text ends inside the "
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "... group of line 2"},
  };
  for (const Case& c : cases) {
    try {
      ParseDat(c.text, "bad.dat");
      // ADD_FAILURE does not leave the test, unlike FAIL, so the remaining cases still run and
      // c.name tells which one raised no error.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.failure().line, c.line) << c.name;
      EXPECT_EQ(Describe(error.failure()),
                "bad.dat, line " + std::to_string(c.line) + ": " + c.message)
          << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrix

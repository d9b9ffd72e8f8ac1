// DATs as collectors meet them: the dialects of their text, and which entry
// names a ROM when several match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"

namespace kestrix {
namespace {

using Lines = std::vector<std::string>;

// A ROM of 32 bytes: a 16-byte header and 16 of data.
std::string Rom() {
  // The literal gives four bytes, and the resize below pads them with zeros to the 16 of a header.
  // The letters 'a' to 'p' follow, so an entry for the data alone has size 16 and one for the
  // whole file has size 32.
  std::string rom = "NES\x1A";
  rom.resize(16, '\0');
  for (int i = 0; i < 16; ++i) rom += static_cast<char>('a' + i);
  return rom;
}

// Pass 0 as header_length for bytes that carry no header. With the default, the plain checksums
// cover what follows the header and the _headered ones cover the whole string.
RomHashes HashOf(const std::string& bytes, int header_length = kHeaderLength) {
  // The tests read md5 and sha256_headered with a bare *, which is undefined on an empty optional,
  // so what they dereference has to be selected here.
  const HashSelection all{.md5 = true,
                          .sha256 = true,
                          .sha1_headered = true,
                          .md5_headered = true,
                          .sha256_headered = true};
  // The span only borrows the characters of bytes, which outlive the call.
  return HashRom(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), all,
                 header_length);
}

// "GAME/ROM (headered)" for each match, in order.
Lines Matches(const DatLibrary& library, const RomHashes& hashes) {
  Lines lines;
  // The order of MatchAll is kept and nothing is sorted, so comparing the lines also checks which
  // match comes first.
  for (const DatMatch& match : library.MatchAll(hashes)) {
    lines.push_back(match.source + ": " + match.game + "/" + match.rom +
                    (match.headered ? " (headered)" : ""));
  }
  return lines;
}

TEST(DatDialectsTest, CrcsMayCarryAHexPrefix) {
  const RomHashes hashes = HashOf(Rom());
  // One dialect per pass: XML with a lowercase 0x, then clrmamepro text with an uppercase 0X. The
  // digits after the prefix have to compare equal to the bare ones in hashes.crc32.
  for (const std::string& text :
       {"<datafile><game name=\"G\"><rom name=\"G.nes\" size=\"16\" crc=\"0x" + hashes.crc32 +
            "\"/></game></datafile>",
        "game ( name G rom ( name G.nes size 16 crc 0X" + hashes.crc32 + " ) )"}) {
    // A fresh library for each text, or the second pass would also list the match of the first.
    DatLibrary library;
    library.Add(ParseDat(text, "prefix.dat"));
    EXPECT_EQ(Matches(library, hashes), Lines{"prefix.dat: G/G.nes"}) << text;
  }
}

TEST(DatDialectsTest, QuotedTextsKeepEscapedQuotesAndBackslashes) {
  const DatFile dat = ParseDat(
      "game (\n\trom ( name \"Say \\\"Hi\\\" \\\\ Bye.nes\" size 1 crc 1 )\n"
      "\tname \"Say \\\"Hi\\\" \\\\ Bye\"\n)\ngame ( name \"C:\\dos\" )\n",
      "escapes.dat");
  ASSERT_EQ(dat.Roms().size(), 1u);
  EXPECT_EQ(dat.Roms()[0].name, "Say \"Hi\" \\ Bye.nes");
  // The name came after the ROM, and still names it.
  EXPECT_EQ(dat.Roms()[0].game, "Say \"Hi\" \\ Bye");
  // The second game has no ROM but is still listed, hence two games beside one ROM.
  ASSERT_EQ(dat.Games().size(), 2u);
  EXPECT_EQ(dat.Games()[1].name, "C:\\dos");  // a lone backslash stays
}

TEST(DatDialectsTest, XmlInWindowsAndLatinCodePages) {
  // 0x80 is the euro sign in windows-1252 and U+0080 in ISO-8859-1; 0xE9 is
  // "é" in both.
  const struct {
    const char* encoding;
    // The expected name in UTF-8, whatever the DAT's own encoding: the euro sign becomes E2 82 AC,
    // U+0080 becomes C2 80 and "é" becomes C3 A9.
    const char* game;
  } cases[] = {{"windows-1252", "\xE2\x82\xAC Caf\xC3\xA9"},
               {"ISO-8859-1", "\xC2\x80 Caf\xC3\xA9"},
               {"Windows-1252", "\xE2\x82\xAC Caf\xC3\xA9"}};
  // The third case differs from the first only in its capital W, so the name of an encoding has to
  // be taken in either case.
  for (const auto& c : cases) {
    const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                             "\"?>\n<datafile><game name=\"\x80 Caf\xE9\">"
                             "<rom name=\"r\" size=\"1\" crc=\"1\"/></game></datafile>";
    const DatFile dat = ParseDat(text, "cp.dat");
    ASSERT_EQ(dat.Games().size(), 1u) << c.encoding;
    EXPECT_EQ(dat.Games()[0].name, c.game) << c.encoding;
  }
  // An encoding the reader does not know is an error, even for a DAT without games, rather than
  // text read with wrong letters.
  EXPECT_THROW(ParseDat("<?xml version=\"1.0\" encoding=\"EBCDIC\"?><datafile/>", "x.dat"),
               Exception);
}

TEST(DatDialectsTest, EntriesWithOnlyMd5OrOnlySha256MatchByThatAndSize) {
  const RomHashes hashes = HashOf(Rom());
  DatLibrary library;
  // M lists the 16 bytes after the header, S the whole 32 bytes. W has the right MD5 but size 17,
  // so it must not match. M is listed before S, yet the headered match is expected first.
  library.Add(
      ParseDat("<datafile>"
               "<game name=\"M\"><rom name=\"M.nes\" size=\"16\" md5=\"" +
                   *hashes.md5 +
                   "\"/></game>"
                   "<game name=\"S\"><rom name=\"S.nes\" size=\"32\" sha256=\"" +
                   *hashes.sha256_headered +
                   "\"/></game>"
                   "<game name=\"Wrong size\"><rom name=\"W.nes\" size=\"17\" md5=\"" +
                   *hashes.md5 + "\"/></game></datafile>",
               "strong.dat"));
  EXPECT_EQ(Matches(library, hashes),
            (Lines{"strong.dat: S/S.nes (headered)", "strong.dat: M/M.nes"}));
  // The checksums are made only where an entry of that size could want them.
  const HashSelection needed = library.HashesNeeded(32);
  // For a file of 32 bytes the data after the header is 16 long, the size of the entry M with its
  // MD5.
  EXPECT_TRUE(needed.md5);
  // The whole file is 32 long, the size of the entry S with its SHA-256.
  EXPECT_TRUE(needed.sha256_headered);
  // No entry of size 16 has a SHA-256 and none of size 32 has an MD5, so these two need not be
  // computed.
  EXPECT_FALSE(needed.sha256);
  EXPECT_FALSE(needed.md5_headered);
  // A file of 64 bytes could only match entries of size 64 or 48, and there are none.
  EXPECT_FALSE(library.HashesNeeded(64).md5);
}

TEST(DatDialectsTest, AnEntryWithACrcAloneMatchesNothingAndIsCounted) {
  const RomHashes hashes = HashOf(Rom());
  DatLibrary library;
  // A and B have the right CRC-32 but no size, N was never dumped, and E has no checksum at all.
  library.Add(ParseDat("game ( name A rom ( name A.nes crc " + hashes.crc32 +
                           " ) )\n"
                           "game ( name B rom ( name B.nes crc " +
                           hashes.crc32 +
                           " ) )\n"
                           "game ( name N rom ( name N.nes crc 1 flags nodump ) )\n"
                           "game ( name E rom ( name E.nes ) )\n",
                       "crc.dat"));
  // Only A and B are counted. N and E are not, though they match nothing either.
  EXPECT_EQ(library.Dats()[0].PassedOver(), 2u);
  EXPECT_TRUE(Matches(library, hashes).empty());
}

TEST(DatMatchingTest, HeaderedBeforeHeaderlessWithinADatAndTheFirstDatWins) {
  const std::string rom = Rom();
  const RomHashes hashes = HashOf(rom);
  // Listed twice in one DAT, headerless first, as clrmamepro DATs do.
  const std::string both =
      "clrmamepro ( name Both )\ngame ( name \"G (Alt 1)\" rom ( name "
      "\"G (Alt 1).unh\" size 16 crc " +
      hashes.crc32 + " flags baddump ) )\ngame ( name G rom ( name G.nes size 32 crc " +
      hashes.crc32_headered + " ) )\n";
  // P and Q list the same SHA-1, so both match, and they come out in the order of the file.
  const std::string headerless =
      "clrmamepro ( name Plain )\ngame ( name P rom ( name P.nes size 16 sha1 " + hashes.sha1 +
      " ) )\ngame ( name Q rom ( name Q.nes size 16 sha1 " + hashes.sha1 + " ) )\n";
  DatLibrary library;
  library.Add(ParseDat(headerless, "plain.dat"));
  library.Add(ParseDat(both, "both.dat"));
  // The order of the DATs ranks above the header: both headerless matches of Plain, added first,
  // precede the headered match of Both. Within Both, G comes before the alternative listed ahead
  // of it. A bad dump still matches.
  EXPECT_EQ(Matches(library, hashes),
            (Lines{"Plain: P/P.nes", "Plain: Q/Q.nes", "Both: G/G.nes (headered)",
                   "Both: G (Alt 1)/G (Alt 1).unh"}));

  DatLibrary both_only;
  both_only.Add(ParseDat(both, "both.dat"));
  // Identify gives a single match, the one MatchAll would put first: the headered G.nes.
  const std::optional<DatMatch> named = both_only.Identify(hashes);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->rom, "G.nes");
  // EntryOf leads from the match back to the DAT's own entry, whose size of 32 shows that it is
  // the headered one.
  EXPECT_EQ(both_only.EntryOf(*named).size, 32);
}

TEST(DatMatchingTest, AHeaderlessRomIsMatchedWhole) {
  // Only the 16 bytes of data remain, so a header length of 0 makes the plain and the headered
  // checksums cover the same bytes.
  const std::string body = Rom().substr(kHeaderLength);
  const RomHashes whole = HashOf(body, 0);
  EXPECT_EQ(whole.header_length, 0);
  EXPECT_EQ(whole.crc32, whole.crc32_headered);
  EXPECT_EQ(whole.md5, whole.md5_headered);
  // The same checksums as the headered ROM's bytes after its header.
  EXPECT_EQ(whole.sha1, HashOf(Rom()).sha1);
  DatLibrary library;
  library.Add(
      ParseDat("game ( name G rom ( name G.nes size 16 crc " + whole.crc32 + " ) )", "h.dat"));
  // The entry fits both the plain and the headered checksums here, yet it is expected once and
  // without the headered mark.
  EXPECT_EQ(Matches(library, whole), Lines{"h.dat: G/G.nes"});
}

}  // namespace
}  // namespace kestrix

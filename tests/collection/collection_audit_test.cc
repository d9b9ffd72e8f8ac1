#include "collection/collection_audit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection/fixdat.h"
#include "dat/dat_loader.h"
#include "ident/image_description.h"
#include "support/dat_text.h"

namespace kestrix {
namespace {

// Whole: one ROM. Pair: two ROMs. Half dumped: one ROM and one never dumped.
// Lost: never dumped at all. Empty: no ROM.
const std::string kSet = testing::ClrmameproDat(
    "Set",
    {{"Whole", {{"Whole.nes", "size 16 crc 00000001"}}},
     {"Pair", {{"Pair-a.nes", "size 16 crc 00000002"}, {"Pair-b.nes", "size 16 crc 00000003"}}},
     {"Half dumped",
      {{"Half.nes", "size 16 crc 00000004"}, {"Gone.nes", "size 16 crc 00000000 flags nodump"}}},
     {"Lost", {{"Lost.nes", "size 16 crc 00000000 flags nodump"}}},
     {"Empty", {}},
     {"Missing",
      {{"Missing.nes", "size 16 md5 0123456789abcdef0123456789abcdef status baddump"}}}});

// A description whose image matches the ROMs at these places of DAT 0.
ImageDescription Matching(std::vector<std::size_t> roms) {
  ImageDescription description;
  // Places count through the whole DAT, not within a game: 0 is Whole.nes, 1 and 2 are the Pair, 3
  // is Half.nes. The first place becomes the main match and the rest go to other_matches.
  for (std::size_t i = 0; i < roms.size(); ++i) {
    DatMatch match;
    match.dat_index = 0;
    match.rom_index = roms[i];
    if (i == 0) {
      description.dat = match;
    } else {
      description.other_matches.push_back(match);
    }
  }
  return description;
}

struct Seen {
  std::string game;
  std::string status;
  std::vector<std::string> sources;  // "-" for a ROM not had, "nodump" for one not needed
};

std::vector<Seen> Audited(const CollectionAudit& audit) {
  std::vector<Seen> seen;
  audit.ForEachGame([&](const AuditedGame& game) {
    Seen line{std::string(game.game.name), std::string(GameStatusWord(game.status)), {}};
    for (const AuditedRom& rom : game.roms) {
      line.sources.push_back(!rom.required ? "nodump" : rom.source ? *rom.source : "-");
    }
    seen.push_back(line);
  });
  return seen;
}

TEST(CollectionAuditTest, EachGameIsHadPartlyHadMissingOrUnavailable) {
  DatLibrary dats;
  dats.Add(ParseDat(kSet, "set.dat"));
  CollectionAudit audit(dats);
  audit.Found(Matching({0}), "PACK row 1");
  audit.Found(Matching({0, 2}), "PACK row 2");  // Whole again: the first place stays
  audit.Found(Matching({3}), "loose.nes");
  audit.Found(ImageDescription{}, "PACK row 3");  // matches nothing

  const std::vector<Seen> seen = Audited(audit);
  ASSERT_EQ(seen.size(), 6u);
  // The game's name goes into the messages because a failure is reported at a line in this lambda,
  // not at the call that caused it.
  const auto expect = [&](std::size_t i, const char* game, const char* status,
                          std::vector<std::string> sources) {
    EXPECT_EQ(seen[i].game, game);
    EXPECT_EQ(seen[i].status, status) << game;
    EXPECT_EQ(seen[i].sources, sources) << game;
  };
  expect(0, "Whole", "have", {"PACK row 1"});
  // Place 2 is Pair-b.nes, so one of two needed ROMs is found and the game is partial. In the next
  // game the nodump ROM does not count, and one found ROM is enough for "have".
  expect(1, "Pair", "partial", {"-", "PACK row 2"});
  expect(2, "Half dumped", "have", {"loose.nes", "nodump"});
  expect(3, "Lost", "unavailable", {"nodump"});
  // A game without ROMs needs nothing, yet it counts as unavailable rather than had.
  expect(4, "Empty", "unavailable", {});
  expect(5, "Missing", "missing", {"-"});

  const std::vector<AuditSummary> summaries = audit.Summaries();
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].games, 6u);
  EXPECT_EQ(summaries[0].have, 2u);
  EXPECT_EQ(summaries[0].partial, 1u);
  EXPECT_EQ(summaries[0].missing, 1u);
  EXPECT_EQ(summaries[0].unavailable, 2u);
}

TEST(CollectionAuditTest, TheFixdatListsWhatIsStillNeeded) {
  DatLibrary dats;
  dats.Add(ParseDat(kSet, "set.dat"));
  CollectionAudit audit(dats);
  audit.Found(Matching({0}), "PACK row 1");
  audit.Found(Matching({2}), "PACK row 2");

  const DatFile fixdat = ParseDat(*WriteFixdat(audit, "2024-01-02", "kestrix-cli"), "fix.dat");
  EXPECT_EQ(fixdat.Name(), "Set (fixdat)");
  ASSERT_EQ(fixdat.Games().size(), 3u);
  EXPECT_EQ(fixdat.Games()[0].name, "Pair");
  EXPECT_EQ(fixdat.Games()[1].name, "Half dumped");
  EXPECT_EQ(fixdat.Games()[2].name, "Missing");
  ASSERT_EQ(fixdat.Roms().size(), 3u);
  EXPECT_EQ(fixdat.Roms()[0].name, "Pair-a.nes");  // Pair-b is had
  EXPECT_EQ(fixdat.Roms()[0].crc32, "00000002");
  EXPECT_EQ(fixdat.Roms()[1].name, "Half.nes");  // Gone.nes is never needed
  EXPECT_EQ(fixdat.Roms()[2].md5, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(fixdat.Roms()[2].status, "baddump");
}

}  // namespace
}  // namespace kestrix

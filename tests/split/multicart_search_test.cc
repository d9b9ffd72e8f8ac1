// The search of a multicart for the games the DATs know, on multicarts laid
// out as the boards of mappers 58, 200 and 225 and a CHR-RAM board lay out
// their games.
#include "split/multicart_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "split/multicart_fixture.h"
#include "split/multicart_kind.h"
#include "split/split_index.h"

namespace kestrix {
namespace {

using testing::Append;
using testing::Bytes;
using testing::MakeNromGame;
using testing::Multicart;
using testing::NromGame;

constexpr std::int64_t K = 1024;

// Where a game is expected: its name, PRG offset and size, CHR offset (none
// for CHR RAM), and the first find it repeats, if any.
struct Expected {
  std::string game;
  std::int64_t prg_offset;
  std::int64_t prg_size;
  std::optional<std::int64_t> chr_offset;
  std::optional<std::size_t> same_as = std::nullopt;
};

struct ExpectedWindow {
  std::int64_t offset;
  std::int64_t size;
};

struct Layout {
  std::string name;
  Multicart multicart;
  std::vector<NromGame> known;  // what the DAT names
  std::vector<Expected> games;
  std::vector<ExpectedWindow> candidates;
};

// A menu: a 16 KiB bank of code that no DAT names.
NromGame Menu(unsigned seed) { return MakeNromGame("menu", 16 * K, 0, seed); }

// Mapper 58: 32 KiB games and 16 KiB games mirrored into a 32 KiB slot,
// one CHR bank each, the menu in the last bank.
Layout Mapper58() {
  const NromGame a = MakeNromGame("Alpha", 32 * K, 8 * K, 1);
  const NromGame b = MakeNromGame("Bravo", 16 * K, 8 * K, 2);
  const NromGame c = MakeNromGame("Charlie", 32 * K, 8 * K, 3);
  const NromGame menu = Menu(4);
  Multicart cart{.mapper = 58};
  for (const Bytes* prg : {&a.prg, &b.prg, &b.prg, &c.prg, &menu.prg}) Append(cart.prg, *prg);
  for (const Bytes* chr : {&a.chr, &b.chr, &c.chr}) Append(cart.chr, *chr);
  return {"mapper 58",
          cart,
          {a, b, c},
          {{"Alpha", 0, 32 * K, 0},
           {"Bravo", 32 * K, 16 * K, 8 * K},
           {"Bravo", 48 * K, 16 * K, 8 * K, 1},
           {"Charlie", 64 * K, 32 * K, 16 * K}},
          {{96 * K, 16 * K}}};
}

// Mapper 200: 16 KiB games with a CHR bank each, dumped twice over (an
// overdump whose second half mirrors the first): every game is found four
// times, each PRG copy with each CHR copy.
Layout Mapper200() {
  std::vector<NromGame> games;
  Multicart cart{.mapper = 200, .vertical = true};
  for (unsigned i = 0; i < 4; ++i) {
    games.push_back(MakeNromGame("Game " + std::to_string(i), 16 * K, 8 * K, 10 + i));
  }
  for (int copy = 0; copy < 2; ++copy) {
    for (const NromGame& game : games) {
      Append(cart.prg, game.prg);
      Append(cart.chr, game.chr);
    }
  }
  Layout layout{"mapper 200", cart, games, {}, {}};
  // Window by window, CHR bank by bank.
  for (std::int64_t prg_copy = 0; prg_copy < 2; ++prg_copy) {
    for (std::size_t i = 0; i < games.size(); ++i) {
      for (std::int64_t chr_copy = 0; chr_copy < 2; ++chr_copy) {
        const bool first = prg_copy == 0 && chr_copy == 0;
        layout.games.push_back({games[i].name,
                                (prg_copy * 4 + static_cast<std::int64_t>(i)) * 16 * K, 16 * K,
                                (chr_copy * 4 + static_cast<std::int64_t>(i)) * 8 * K,
                                first ? std::nullopt : std::optional<std::size_t>(i * 2)});
      }
    }
  }
  return layout;
}

// Mapper 225: 16 and 32 KiB games, a game whose PRG a menu patched (one byte
// changed: not found, its window left as a candidate), and a decoy whose
// pair has the CRC-32 of a game the DAT names but other bytes.
Layout Mapper225() {
  const NromGame a = MakeNromGame("Delta", 16 * K, 8 * K, 20);
  const NromGame b = MakeNromGame("Echo", 32 * K, 8 * K, 21);
  const NromGame original = MakeNromGame("Foxtrot", 32 * K, 8 * K, 22);
  NromGame changed = original;
  changed.prg[0x100] ^= 0x5A;
  const NromGame& patched = changed;
  const NromGame target = MakeNromGame("Golf", 16 * K, 8 * K, 23);
  // The decoy's PRG differs from Golf's, but with Golf's CHR bank its CRC is
  // Golf's.
  Bytes forged = target.Rom();
  forged[0x200] ^= 0xFF;
  testing::ForceCrc(forged, 0x1000, testing::Crc32(target.Rom()));
  const Bytes decoy(forged.begin(), forged.begin() + 16 * K);
  const NromGame menu = Menu(24);
  Multicart cart{.mapper = 225};
  for (const Bytes* prg : {&a.prg, &menu.prg, &b.prg, &patched.prg, &decoy}) {
    Append(cart.prg, *prg);
  }
  for (const Bytes* chr : {&a.chr, &b.chr, &patched.chr, &target.chr}) Append(cart.chr, *chr);
  return {"mapper 225",
          cart,
          {a, b, original, target},
          {{"Delta", 0, 16 * K, 0}, {"Echo", 32 * K, 32 * K, 8 * K}},
          {{16 * K, 16 * K}, {64 * K, 32 * K}, {96 * K, 16 * K}}};
}

// CHR RAM: PRG alone, 16 and 32 KiB games.
Layout ChrRam() {
  const NromGame a = MakeNromGame("Hotel", 32 * K, 0, 30);
  const NromGame b = MakeNromGame("India", 16 * K, 0, 31);
  const NromGame menu = Menu(32);
  Multicart cart{.mapper = 231};
  for (const Bytes* prg : {&menu.prg, &b.prg, &a.prg, &b.prg}) Append(cart.prg, *prg);
  return {"CHR RAM",
          cart,
          {a, b},
          {{"India", 16 * K, 16 * K, std::nullopt},
           {"Hotel", 32 * K, 32 * K, std::nullopt},
           {"India", 64 * K, 16 * K, std::nullopt, 0}},
          {{0, 16 * K}}};
}

MulticartSearch Search(const Multicart& cart, const DatLibrary& dats) {
  const MulticartRoms roms{.header = {}, .prg = cart.prg, .chr = cart.chr};
  return SearchMulticart(roms, SplitIndex(dats), dats);
}

DatLibrary DatsOf(const std::string& text) {
  DatLibrary dats;
  dats.Add(ParseDat(text, "test.dat"));
  return dats;
}

TEST(MulticartSearchTest, FindsEachKnownGameOfEachLayoutAndTheWindowsOfUnknownCode) {
  for (const Layout& layout : {Mapper58(), Mapper200(), Mapper225(), ChrRam()}) {
    const DatLibrary dats = DatsOf(testing::DatOf(layout.known));
    const MulticartSearch search = Search(layout.multicart, dats);
    ASSERT_EQ(search.games.size(), layout.games.size()) << layout.name;
    for (std::size_t i = 0; i < layout.games.size(); ++i) {
      const Expected& expected = layout.games[i];
      const FoundGame& found = search.games[i];
      EXPECT_EQ(found.match.game, expected.game) << layout.name << " find " << i;
      EXPECT_EQ(found.prg_offset, expected.prg_offset) << layout.name << " find " << i;
      EXPECT_EQ(found.prg_size, expected.prg_size) << layout.name << " find " << i;
      EXPECT_EQ(found.chr_offset, expected.chr_offset) << layout.name << " find " << i;
      EXPECT_EQ(found.chr_size, expected.chr_offset ? 8 * K : 0) << layout.name << " find " << i;
      EXPECT_EQ(found.same_as, expected.same_as) << layout.name << " find " << i;
    }
    ASSERT_EQ(search.candidates.size(), layout.candidates.size()) << layout.name;
    for (std::size_t i = 0; i < layout.candidates.size(); ++i) {
      EXPECT_EQ(search.candidates[i].offset, layout.candidates[i].offset) << layout.name;
      EXPECT_EQ(search.candidates[i].size, layout.candidates[i].size) << layout.name;
    }
  }
}

TEST(MulticartSearchTest, TheDecoyHasTheCrcOfAGameTheDatNamesAndIsNotTakenForIt) {
  const Layout layout = Mapper225();
  const NromGame& golf = layout.known.back();
  Bytes decoy_pair(layout.multicart.prg.end() - 16 * K, layout.multicart.prg.end());
  Append(decoy_pair, golf.chr);
  ASSERT_EQ(testing::Crc32(decoy_pair), testing::Crc32(golf.Rom()));
  ASSERT_NE(decoy_pair, golf.Rom());
  const DatLibrary dats = DatsOf(testing::DatOf(layout.known));
  for (const FoundGame& found : Search(layout.multicart, dats).games) {
    EXPECT_NE(found.match.game, "Golf");
  }
}

TEST(MulticartSearchTest, AHeaderedEntryIsFoundByTheRomAfterTheHeaderItGives) {
  const Layout layout = Mapper58();
  // NES 2.0, vertical mirroring: not the header a pair would be given.
  const Bytes header = {0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
  const DatLibrary dats =
      DatsOf(testing::LogiqxDat("Headered", {testing::DatEntry(layout.known[0], header),
                                             testing::DatEntry(layout.known[2])}));
  const MulticartSearch search = Search(layout.multicart, dats);
  ASSERT_EQ(search.games.size(), 2u);
  EXPECT_EQ(search.games[0].match.game, "Alpha");
  EXPECT_TRUE(search.games[0].match.headered);
  EXPECT_EQ(search.games[1].match.game, "Charlie");
  EXPECT_FALSE(search.games[1].match.headered);
  // Bravo is in no DAT now: both its copies hold code.
  ASSERT_EQ(search.candidates.size(), 3u);
  EXPECT_EQ(search.candidates[0].offset, 32 * K);
  EXPECT_EQ(search.candidates[1].offset, 48 * K);
}

TEST(MulticartSearchTest, SmallPrgWindowsAreSearchedForSmallPrgGames) {
  const NromGame small = MakeNromGame("Small", 8 * K, 8 * K, 40);
  const NromGame other = MakeNromGame("Other", 16 * K, 8 * K, 41);
  Multicart cart{.mapper = 58};
  Append(cart.prg, other.prg);
  Append(cart.prg, small.prg);
  Append(cart.prg, small.prg);
  Append(cart.chr, other.chr);
  Append(cart.chr, small.chr);
  const DatLibrary dats = DatsOf(testing::DatOf({small, other}));
  const MulticartSearch search = Search(cart, dats);
  ASSERT_EQ(search.games.size(), 3u);
  EXPECT_EQ(search.games[0].match.game, "Small");
  EXPECT_EQ(search.games[0].prg_offset, 16 * K);
  EXPECT_EQ(search.games[0].prg_size, 8 * K);
  EXPECT_EQ(search.games[1].prg_offset, 24 * K);
  EXPECT_EQ(search.games[1].same_as, std::optional<std::size_t>(0));
  EXPECT_EQ(search.games[2].match.game, "Other");
  EXPECT_EQ(search.DistinctGames(), 2);
}

TEST(MulticartSearchTest, ResetVectorsInsideAndOutsideTheirWindow) {
  struct Case {
    std::int64_t size;
    unsigned reset;
    bool inside;
  };
  const Case cases[] = {{16 * K, 0xC000, true}, {16 * K, 0xFFFF, true},  {16 * K, 0xBFFF, false},
                        {32 * K, 0x8000, true}, {32 * K, 0x7FFF, false}, {16 * K, 0x0000, false}};
  for (const Case& c : cases) {
    Bytes prg(static_cast<std::size_t>(c.size), 0xEA);
    prg[prg.size() - 4] = static_cast<unsigned char>(c.reset & 0xFF);
    prg[prg.size() - 3] = static_cast<unsigned char>(c.reset >> 8);
    const std::optional<std::uint16_t> reset = ResetInside(prg, 0, c.size);
    EXPECT_EQ(reset.has_value(), c.inside) << std::hex << c.reset << " in " << c.size;
    if (reset) {
      EXPECT_EQ(*reset, c.reset);
    }
  }
  EXPECT_FALSE(ResetInside(Bytes(16 * K), 16 * K, 16 * K)) << "past the end";
}

TEST(MulticartSearchTest, AMulticartIsKnownByItsMapperOrByItsWindowsOfCode) {
  EXPECT_TRUE(LooksLikeMulticart(58, Bytes(32 * K)));
  EXPECT_TRUE(LooksLikeMulticart(225, Bytes(32 * K)));
  EXPECT_FALSE(LooksLikeMulticart(0, Bytes(32 * K)));
  // MMC1 with one fixed bank of code, and with two.
  Bytes prg(128 * K);
  EXPECT_FALSE(LooksLikeMulticart(1, prg));
  prg[prg.size() - 3] = 0xC0;
  EXPECT_FALSE(LooksLikeMulticart(1, prg));
  prg[16 * K - 3] = 0xC0;
  EXPECT_TRUE(LooksLikeMulticart(1, prg));
  EXPECT_FALSE(LooksLikeMulticart(1, std::span(prg).first(64 * K))) << "too small";
}

}  // namespace
}  // namespace kestrix

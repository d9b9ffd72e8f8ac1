/*
 * Checks how output file names are chosen for extracted rows. A rule word is parsed exactly, then
 * one naming object takes a run's rows in order and its answers are compared with a table of
 * expected names. Order matters under the full and DAT rules, where an earlier row's name forces a
 * numbered suffix on a later one.
 */
#include "extract/output_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/game_list.h"

namespace kestrix {
namespace {

using namespace std::string_literals;

TEST(NameRuleTest, ReadsTheThreeWordsOnly) {
  EXPECT_EQ(ParseNameRule("pack"), NameRule::kPack);
  EXPECT_EQ(ParseNameRule("full"), NameRule::kFull);
  EXPECT_EQ(ParseNameRule("dat"), NameRule::kDat);
  // Matching is exact: an empty word, another case, an extra letter or a leading space gives no
  // rule.
  for (const char* word : {"", "Full", "packs", " dat"}) {
    EXPECT_FALSE(ParseNameRule(word)) << word;
  }
}

struct Row {
  std::string name;
  std::optional<std::string> title = std::nullopt;
  // Only the DAT rule uses this: under the pack rule, "DAT" with "x.nes" stays "DAT".
  std::optional<std::string> dat_rom = std::nullopt;
};

// The names one run gives rows in order; each row's number is its place.
std::vector<std::string> NamesOfRun(NameRule rule, const std::vector<Row>& rows) {
  // One object must serve the whole run, because it remembers the names it gave; a new one per row
  // would name both TWIN rows "TWIN.nes".
  OutputNames names(rule);
  std::vector<std::string> given;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The row's own number is fixed at 1, so "row 2.nes" can come only from the place passed to
    // For.
    const GameRow row{.name = rows[i].name, .number = 1, .offset = 0, .title = rows[i].title};
    given.push_back(
        names.For(row, static_cast<int>(i) + 1, rows[i].dat_rom ? &*rows[i].dat_rom : nullptr));
  }
  return given;
}

TEST(OutputNamesTest, NamesEachRowByItsRule) {
  const struct Case {
    const char* what;
    NameRule rule;
    std::vector<Row> rows;
    std::vector<std::string> names;
  } cases[] = {
      // The window's rule: the extractor's ".NES" rule comes later, a
      // nameless row has no name, and a name given twice is given twice.
      {"pack",
       NameRule::kPack,
       {{"DR. PIXEL"}, {"", "BONUS DISK"}, {"TWIN"}, {"TWIN"}, {"AC/DC"}, {"DAT", {}, "x.nes"}},
       {"DR. PIXEL", "", "TWIN", "TWIN", "AC_DC", "DAT"}},
      {"full keeps the whole name",
       NameRule::kFull,
       {{"DR. PIXEL"}, {"HARBOR.BIN"}, {"GAME.NES"}, {"game.Nes"}, {"A.NESS"}, {".nes"}},
       {"DR. PIXEL.nes", "HARBOR.BIN.nes", "GAME.NES", "game.Nes", "A.NESS.nes", ".nes"}},
      {"full makes names safe",
       NameRule::kFull,
       {{"AC/DC"}, {"../UP"}, {"CAF\xE9"}, {"BELL\x07"}},
       {"AC_DC.nes", ".._UP.nes", "CAF\xC3\xA9.nes", "BELL_.nes"}},
      {"full names a nameless row after its title, else its number",
       NameRule::kFull,
       {{"", "BONUS DISK"}, {"", ""}, {""}, {"", "A/B"}},
       {"BONUS DISK.nes", "row 2.nes", "row 3.nes", "A_B.nes"}},
      {"full never repeats a name",
       NameRule::kFull,
       {{"TWIN"}, {"TWIN"}, {"TWIN.nes"}, {"TWIN (2)"}, {"X.NES"}, {"X.NES"}, {"", "TWIN"}},
       {"TWIN.nes", "TWIN (2).nes", "TWIN (3).nes", "TWIN (2) (2).nes", "X.NES", "X (2).NES",
        "TWIN (4).nes"}},
      {"dat",
       NameRule::kDat,
       {{"STAR", {}, "Star Lancer (World).nes"},
        {"DR. PIXEL", {}, "Dr. Pixel (USA)"},
        {"NOT KNOWN"},
        {"", "BONUS"},
        {"BAD", {}, "a/b\x01.NES"},
        {"AGAIN", {}, "Star Lancer (World).nes"},
        {"CAF\xE9", {}, "Caf\xC3\xA9.nes"}},
       {"Star Lancer (World).nes", "Dr. Pixel (USA).nes", "NOT KNOWN.nes", "BONUS.nes", "a_b_.NES",
        "Star Lancer (World) (2).nes", "Caf\xC3\xA9.nes"}},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesOfRun(c.rule, c.rows), c.names) << c.what;
}

// Input here is already UTF-8, so its two-byte é must pass unchanged, unlike the single byte E9 in
// a pack name, which becomes C3 A9.
TEST(OutputNamesTest, Utf8NamesKeepTheirCharactersAndLoseTheirSeparators) {
  EXPECT_EQ(SafeUtf8FileName("Caf\xC3\xA9 (Europe).nes"), "Caf\xC3\xA9 (Europe).nes");
  // The NUL is appended to a std::string because a plain C string would end there; escape, delete
  // and NUL each become one underscore.
  EXPECT_EQ(SafeUtf8FileName("a/b\\c\x1B[0m\x7F"s + '\0'),
#ifndef _WIN32
            "a_b\\c_[0m__"
#else
            "a_b_c_[0m__"
#endif
  );
}

}  // namespace
}  // namespace kestrix

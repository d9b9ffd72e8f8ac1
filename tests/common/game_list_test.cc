/*
 * Checks that GameList gives back its rows as they were put in, whether the offset and title came
 * with Add or later through SetImage. Rows are read by index and view their texts, so some tests
 * hold a view while the list grows or is moved and compare it afterwards. A missing offset or
 * title is kept apart from a zero offset or an empty title. The last tests cover texts that are
 * refused and a list filled again after a move or Clear.
 */
#include "common/game_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrix {
namespace {

using namespace std::string_literals;

TEST(GameListTest, RowsComeBackAsAddedWithTheirCells) {
  // A row views its texts: they must outlive the rows made from them.
  const std::string name_with_zero = "A\0B"s;
  // 255 bytes is the longest text a row takes; a later test has 256 refused.
  const std::string longest_name(255, 'x');
  const std::string longest_title(255, 'y');
  // The cells tell a missing value from a zero one: no offset gives an empty cell, while offset 0
  // gives "00000000".
  const struct {
    GameRow row;
    const char* no;
    const char* offset;
  } cases[] = {
      {{.name = "SUPER MARIO", .number = 1}, "1", ""},
      {{.name = "CAF\xE9", .number = 12, .offset = 0xCA0, .title = "T\xE9"}, "12", "00000CA0"},
      {{.offset = 0x7FFFFFFF, .title = ""}, "", "7FFFFFFF"},  // an image beyond the names
      {{.name = name_with_zero, .number = 3, .offset = 0}, "3", "00000000"},
      {{.name = longest_name, .title = longest_title}, "", ""},
  };
  GameList list;
  for (const auto& c : cases) list.Add(c.row);
  ASSERT_EQ(list.Count(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < list.Count(); ++i) {
    const auto& c = cases[i];
    const GameRow row = list[i];
    EXPECT_EQ(row.name, c.row.name) << i;
    EXPECT_EQ(row.number, c.row.number) << i;
    EXPECT_EQ(row.offset, c.row.offset) << i;
    EXPECT_EQ(row.title, c.row.title) << i;
    EXPECT_EQ(NoCell(row), c.no) << i;
    EXPECT_EQ(OffsetCell(row), c.offset) << i;
  }
}

TEST(GameListTest, SetImageGivesARowItsOffsetAndTitle) {
  GameList list;
  list.Add({.name = "ONE", .number = 1});
  list.Add({.name = "TWO", .number = 2});
  list.Add({.name = "THREE", .number = 3});
  // Row 1 is passed over, so an image written to the wrong row would show there.
  list.SetImage(0, 96, "FIRST");
  list.SetImage(2, 5000, "");  // an empty title is still a title
  EXPECT_EQ(list[0].offset, 96);
  EXPECT_EQ(list[0].title, "FIRST");
  EXPECT_EQ(list[0].name, "ONE");
  // A row whose image was never found has neither.
  EXPECT_EQ(list[1].offset, kNoOffset);
  EXPECT_EQ(list[1].title, std::nullopt);
  EXPECT_EQ(OffsetCell(list[1]), "");
  EXPECT_EQ(list[2].title, "");
  EXPECT_EQ(list[2].name, "THREE");
}

// Many rows fill many blocks; texts read early stay valid, since stored text
// never moves.
TEST(GameListTest, TextsStayPutWhileTheListGrows) {
  GameList list;
  list.Add({.name = "FIRST NAME", .number = 1});
  const std::string_view first = list[0].name;
  const int rows = 200'000;
  // Row 0 already has number 1, so row i of the list holds number i + 1.
  for (int i = 2; i <= rows; ++i) {
    // The i % 23 dots vary the length of the names, and name dies at the end of each turn, so the
    // list must hold its own copy.
    const std::string name = "GAME " + std::to_string(i) + std::string(i % 23, '.');
    list.Add({.name = name, .number = i});
  }
  for (int i = 0; i < rows; i += 997) list.SetImage(i, i * 16, "TITLE " + std::to_string(i));
  EXPECT_EQ(first, "FIRST NAME");
  ASSERT_EQ(list.Count(), rows);
  // Row 0 has a name outside the pattern. Row 997, for example, holds number 998, a name ending in
  // nine dots, the title "TITLE 997" and offset 15952.
  for (int i = 1; i < rows; ++i) {
    const int number = i + 1;
    ASSERT_EQ(list[i].name, "GAME " + std::to_string(number) + std::string(number % 23, '.'));
    ASSERT_EQ(list[i].number, number);
    if (i % 997 == 0) {
      ASSERT_EQ(list[i].title, "TITLE " + std::to_string(i));
      ASSERT_EQ(list[i].offset, i * 16);
    } else {
      ASSERT_EQ(list[i].title, std::nullopt) << i;
    }
  }
}

TEST(GameListTest, TextsLongerThanTheLimitAreRefusedAndChangeNothing) {
  GameList list;
  list.Add({.name = "KEPT", .number = 1});
  EXPECT_THROW(list.Add({.name = std::string(256, 'n')}), std::length_error);
  EXPECT_THROW(list.Add({.title = std::string(256, 't')}), std::length_error);
  // The offset is valid and only the title is too long, so the row must not keep the offset alone.
  EXPECT_THROW(list.SetImage(0, 10, std::string(256, 't')), std::length_error);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].name, "KEPT");
  EXPECT_EQ(list[0].offset, kNoOffset);
}

TEST(GameListTest, AListMovedFromIsEmpty) {
  GameList list;
  list.Add({.name = "ONE", .number = 1, .offset = 7, .title = "T"});
  const std::string_view name = list[0].name;
  GameList moved(std::move(list));
  EXPECT_EQ(list.Count(), 0);  // NOLINT(bugprone-use-after-move): what is left is the point
  ASSERT_EQ(moved.Count(), 1);
  EXPECT_EQ(moved[0].name, "ONE");
  EXPECT_EQ(name, "ONE");  // the texts did not move
  // The list that was moved from takes rows again, and its new row 0 must not show the old title
  // "T".
  list.Add({.name = "AGAIN", .number = 1});
  EXPECT_EQ(list[0].name, "AGAIN");
  EXPECT_EQ(list[0].title, std::nullopt);
}

TEST(GameListTest, ClearEmptiesTheList) {
  GameList list;
  list.Add({.name = "ONE", .number = 1, .offset = 1, .title = "T"});
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Add({.name = "AGAIN", .number = 1});
  EXPECT_EQ(list[0].name, "AGAIN");
  EXPECT_EQ(list[0].title, std::nullopt);
}

}  // namespace
}  // namespace kestrix

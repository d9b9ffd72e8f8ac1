#include "cli/row_format.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/game_list.h"

namespace kestrix::cli {
namespace {

using namespace std::string_literals;

TEST(RowFormatTest, JsonStringEscapesAndEncodesLatin1AsUtf8) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"\x01\x1F"s + '\0', "\"\\u0001\\u001f\\u0000\""},
      {"\x7F", "\"\x7F\""},
      {"\xE9\xFF\xA0", "\"\xC3\xA9\xC3\xBF\xC2\xA0\""},
      // C1 controls are escaped as C0 ones are.
      {"\x80\x9B[2J\x9F", "\"\\u0080\\u009b[2J\\u009f\""},
      {"/", "\"/\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

// A DAT's names and file names are UTF-8; bytes that are not are read as
// Latin-1, so the JSON is valid UTF-8 whatever came in.
TEST(RowFormatTest, JsonUtf8KeepsValidSequencesAndMendsTheRest) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "\"\""},
      {"Caf\xC3\xA9 (Europe)", "\"Caf\xC3\xA9 (Europe)\""},
      {"\xE2\x82\xAC \xF0\x9F\x8E\xAE",
       "\"\xE2\x82\xAC \xF0\x9F\x8E\xAE\""},  // three and four bytes
      {"q\"b\\\t\x01", "\"q\\\"b\\\\\\t\\u0001\""},
      {"Caf\xE9", "\"Caf\xC3\xA9\""},                             // Latin-1
      {"\xC3", "\"\xC3\x83\""},                                   // cut short
      {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},                       // overlong "/"
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\\u0080\""},            // a surrogate
      {"\xF4\x90\x80\x80", "\"\xC3\xB4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
      // C1 controls, encoded or as stray Latin-1 bytes, are escaped.
      {"\xC2\x9B[2J\xC2\xA0", "\"\\u009b[2J\xC2\xA0\""},
      {"\x9B[2J", "\"\\u009b[2J\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendJsonUtf8(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
  EXPECT_EQ(DisplayWidth("Caf\xC3\xA9 \xE2\x82\xAC"), 6u);
}

TEST(RowFormatTest, TerminalTextHidesControlBytes) {
  EXPECT_EQ(TerminalText("a\x1B[2Jb\x7F\xE9"), "a?[2Jb?\xC3\xA9");
  EXPECT_EQ(TerminalText("\x9B"
                         "31mX\x80\x9F\xA0"),
            "?31mX??\xC2\xA0");  // C1 controls
}

// UTF-8 text on a terminal: every C0, DEL and C1 control shows as "?",
// whether C1 comes encoded (0xC2 0x9B) or as a stray byte (0x9B, the 8-bit
// CSI, which a terminal taking 8-bit controls obeys); the rest stays as it
// came.
TEST(RowFormatTest, TerminalSafeHidesEveryControlCharacter) {
  const struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"a\x1B[2Jb\x7F", "a?[2Jb?"},
      {"caf\xC3\xA9 \xC2\x9B"
       "2J \xC2",
       "caf\xC3\xA9 ?2J \xC2"},
      {"\x9B"
       "31mred",
       "?31mred"},
      {"x\x80\x9Fy\xC2\x80\xC2\xA0", "x??y?\xC2\xA0"},
      {"\xE9t\xE9", "\xE9t\xE9"},  // Latin-1 letters are no controls
      {"Game (World) [!]", "Game (World) [!]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.in), c.out) << c.in;
}

TEST(RowFormatTest, TableCentresNoAndOffsetAndCountsLatin1AsOneColumn) {
  GameList list;
  list.Add({.name = "CAF\xE9", .number = 12, .offset = 0xABCD, .title = "T\xE9"});
  list.Add({.name = "X", .number = 3});
  std::ostringstream out;
  PrintTable(list, out);
  EXPECT_EQ(out.str(),
            "Name  No   Offset   Title\n"
            "CAF\xC3\xA9  12  0000ABCD  T\xC3\xA9\n"
            "X      3\n");
}

// No is as wide as its widest number, whichever row holds it; Offset is
// eight digits once any row has one.
TEST(RowFormatTest, TableColumnsAreAsWideAsTheirWidestCell) {
  GameList list;
  list.Add({.name = "A", .number = 9});
  list.Add({.name = "B", .number = 123456});
  list.Add({.name = "C", .number = -42});
  list.Add({.offset = 0x10, .title = ""});
  std::ostringstream out;
  PrintTable(list, out);
  EXPECT_EQ(out.str(),
            "Name    No     Offset   Title\n"
            "A        9\n"
            "B     123456\n"
            "C       -42\n"
            "              00000010\n");

  GameList names;
  names.Add({.name = "LONGER THAN NAME", .number = 1});
  names.Add({.name = "X", .number = -1000});  // the smallest number is the widest
  std::ostringstream narrow;
  PrintTable(names, narrow);
  EXPECT_EQ(narrow.str(),
            "Name                No   Offset  Title\n"
            "LONGER THAN NAME    1\n"
            "X                 -1000\n");
}

TEST(RowFormatTest, JsonLinesGiveEveryCellAndNullForNoTitle) {
  GameList list;
  list.Add({.name = "A\"B", .number = 1, .offset = 0xCA0, .title = "T"});
  list.Add({.name = "C", .number = 2});
  list.Add({.offset = 0x7FFFFFFF, .title = ""});
  std::ostringstream out;
  PrintJsonLines(list, out);
  EXPECT_EQ(out.str(),
            "{\"name\": \"A\\\"B\", \"no\": \"1\", \"offset\": \"00000CA0\", \"title\": \"T\"}\n"
            "{\"name\": \"C\", \"no\": \"2\", \"offset\": \"\", \"title\": null}\n"
            "{\"name\": \"\", \"no\": \"\", \"offset\": \"7FFFFFFF\", \"title\": \"\"}\n");
}

}  // namespace
}  // namespace kestrix::cli

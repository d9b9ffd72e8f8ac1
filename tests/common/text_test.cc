#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/errors.h"

namespace kestrix {
namespace {

using namespace std::string_literals;

TEST(TextTest, TrimRemovesControlBytesAndSpacesAtBothEndsOnly) {
  EXPECT_EQ(Trim("\0\x01  ab\x07 c \x20\x1F"s), "ab\x07 c");
  EXPECT_EQ(Trim(std::string(28, ' ')), "");
  EXPECT_EQ(Trim("\xE9t\xE9\0"s), "\xE9t\xE9");
  EXPECT_EQ(Trim(""), "");
}

TEST(TextTest, UpperCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("super mario 3\xE9\xFFz"), "SUPER MARIO 3\xE9\xFFZ");
}

TEST(TextTest, FieldTextEndsBeforeFirstZero) {
  // Neither array ends in a zero, so in the second one only the size passed stops the reading.
  const unsigned char with_zero[] = {'a', 'b', 0, 'c'};
  const unsigned char without_zero[] = {'a', 'b', 'c'};
  EXPECT_EQ(FieldText(with_zero, sizeof with_zero), "ab");
  EXPECT_EQ(FieldText(without_zero, sizeof without_zero), "abc");
}

TEST(TextTest, GroupedNumberSetsDigitsInThrees) {
  const struct {
    std::int64_t number;
    const char* text;
  } cases[] = {{0, "0"},        {999, "999"},           {1000, "1,000"},
               {4512, "4,512"}, {2113552, "2,113,552"}, {-123456, "-123,456"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.number), c.text) << c.number;
}

TEST(TextTest, StrToIntAcceptsNumbers) {
  // Hexadecimal texts give the 32 bits as they stand, so "$80000000" is INT32_MIN and "$FFFFFFFF"
  // is -1, while decimal texts must fit the signed range.
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"123", 123},
      {"-45", -45},
      {"+7", 7},
      {"   12", 12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$00000CA0", 3232},
      {"$ca0", 3232},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$000000001", 1},  // nine digits, but the value needs one
      {"  $10", 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  }
}

TEST(TextTest, StrToIntRefusesNonNumbersWithTheWholeTextInTheMessage) {
  // Spaces may lead but not follow, and a leading tab is no space. A sign cannot stand before "$",
  // and "$100000000" needs a 33rd bit.
  const char* errors[] = {"",     "$",   "$G",          "12 ",        " ",   "1x",
                          "-",    "+",   "$100000000",  "2147483648", "-$1", "$ 1",
                          "0x10", "--1", "-2147483649", "$FFFFFFFFF", "1.5", "\t1"};
  for (const char* text : errors) {
    EXPECT_EQ(TryStrToInt(text), std::nullopt) << '"' << text << '"';
    try {
      StrToInt(text);
      // Reached only when StrToInt returns instead of throwing.
      ADD_FAILURE() << "no error for \"" << text << '"';
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(TextTest, IntToHex8PadsWithZerosInUpperCase) {
  EXPECT_EQ(IntToHex8(3232), "00000CA0");
  EXPECT_EQ(IntToHex8(0), "00000000");
  EXPECT_EQ(IntToHex8(0x7FFFFFFF), "7FFFFFFF");
  EXPECT_EQ(IntToHex8(-1), "FFFFFFFF");
}

TEST(TextTest, FolderPartAndExtensionOfPaths) {
  // The extension starts at the last dot after the last slash, so the dot in "/out.v1/GAME" gives
  // none and "c.d.e" gives ".e".
  struct Case {
    const char* path;
    const char* folder;
    const char* extension;
  } cases[] = {
      {"/out/GAME.BIN", "/out/", ".BIN"},
      {"/out/ROAD RACER", "/out/", ""},
      {"/out.v1/GAME", "/out.v1/", ""},
      {"/out/DR. ROBO", "/out/", ". ROBO"},
      {"/out/GAME.", "/out/", "."},
      {"GAME.nes", "", ".nes"},
      {"/out/", "/out/", ""},
      {"", "", ""},
      {"a/b/c.d.e", "a/b/", ".e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.extension) << c.path;
  }
}

TEST(TextTest, Latin1BecomesUtf8) {
  // 0xE9 splits into its top two bits, 3, and its low six, 0x29, which make the bytes 0xC3 and
  // 0xA9.
  EXPECT_EQ(Latin1ToUtf8("Caf\xE9 \xFF"), "Caf\xC3\xA9 \xC3\xBF");
  EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
}

}  // namespace
}  // namespace kestrix

// DAT texts for the tests, written in one place. A ROM's attributes are
// given as they stand in the file (size="16" crc="0x1234ABCD"), so a test
// writes the spellings it reads; texts that are broken on purpose stay
// literal in their tests.
#ifndef KESTRIX_TESTS_SUPPORT_DAT_TEXT_H_
#define KESTRIX_TESTS_SUPPORT_DAT_TEXT_H_

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace kestrix::testing {

// Header bytes as No-Intro's header attribute spells them:
// "4E 45 53 1A 02 01 ...".
inline std::string SpacedHex(std::span<const unsigned char> bytes) {
  std::string text;
  for (const unsigned char byte : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", byte);
    text += hex;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

struct DatRomText {
  std::string name;
  std::string attributes;  // Logiqx: size="16" crc="..."; clrmamepro: size 16 crc ...
};

struct DatGameText {
  std::string name;
  std::vector<DatRomText> roms;
  std::string element = "game";  // or "machine"
};

inline constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\"?>";

// A Logiqx XML DAT: the declaration, a header that names the set, and one
// line per game and per ROM.
inline std::string LogiqxDat(const std::string& set_name, const std::vector<DatGameText>& games,
                             const std::string& declaration = kXmlDeclaration) {
  std::string text =
      declaration + "\n<datafile>\n  <header><name>" + set_name + "</name></header>\n";
  for (const DatGameText& game : games) {
    text += "  <" + game.element + " name=\"" + game.name + "\">\n";
    for (const DatRomText& rom : game.roms) {
      text += "    <rom name=\"" + rom.name + "\" " + rom.attributes + "/>\n";
    }
    text += "  </" + game.element + ">\n";
  }
  return text + "</datafile>\n";
}

// The same set as a clrmamepro text DAT.
inline std::string ClrmameproDat(const std::string& set_name,
                                 const std::vector<DatGameText>& games) {
  std::string text = "clrmamepro (\n\tname \"" + set_name + "\"\n)\n";
  for (const DatGameText& game : games) {
    text += "\n" + game.element + " (\n\tname \"" + game.name + "\"\n";
    for (const DatRomText& rom : game.roms) {
      text += "\trom ( name \"" + rom.name + "\" " + rom.attributes + " )\n";
    }
    text += ")\n";
  }
  return text;
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SUPPORT_DAT_TEXT_H_

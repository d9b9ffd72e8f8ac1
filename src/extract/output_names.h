// How the command line's extract names the files it writes: the window's
// rule, or a name that keeps the whole Name (or a DAT's ROM name) with the
// extension ".nes" and never repeats within one run.
#ifndef KESTRIX_EXTRACT_OUTPUT_NAMES_H_
#define KESTRIX_EXTRACT_OUTPUT_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrix {

struct GameRow;

enum class NameRule {
  // The window's rule: the Name as SafeFileName makes it, and the
  // extractor's ".NES" rule after it ("DR. PIXEL" gives "DR.NES"). A row
  // without a Name has no file name; repeated names are written over.
  kPack,
  // The whole Name plus ".nes" ("DR. PIXEL.nes"); a row without a Name is
  // named after its Title, else "row N". Names are never repeated.
  kFull,
  // The ROM name a DAT gives for the row, plus ".nes" unless it has it; a
  // row no DAT knows is named as under kFull. Names are never repeated.
  kDat,
};

// A Name as a file name in the chosen folder: path delimiters, zero bytes
// and control bytes (0x01 to 0x1F, 0x7F) become "_", so no name reaches
// outside the folder or steers a terminal that lists it, and the Latin-1
// bytes are encoded as UTF-8 for the file system.
std::string SafeFileName(std::string_view name);

// "pack", "full" or "dat"; nothing for any other word.
std::optional<NameRule> ParseNameRule(std::string_view word);

// Whether name ends in ".nes" in any case.
bool HasNesExtension(std::string_view name);

// UTF-8 text (a DAT's ROM name) as a file name in the chosen folder, by the
// rule SafeFileName applies to a Name: path delimiters, zero bytes and
// control bytes (0x01 to 0x1F, 0x7F) become "_".
std::string SafeUtf8FileName(std::string_view name);

// Gives the rows of one run their file names, in the order asked.
class OutputNames {
 public:
  explicit OutputNames(NameRule rule) : rule_(rule) {}

  // The file name, without the folder, for row, which is row number
  // row_number (counted from 1 in the list). dat_rom is the ROM name a DAT
  // gave the row, if any; it counts only under NameRule::kDat. Empty when
  // the pack rule finds no name: the row has none. Under kFull and kDat a
  // name given before in this run gets " (2)", " (3)"... before its ".nes".
  std::string For(const GameRow& row, int row_number, const std::string* dat_rom = nullptr);

 private:
  // name with " (2)", " (3)"... before its last four bytes, the first of
  // those not given yet.
  std::string Unrepeated(std::string name);

  NameRule rule_;
  // Each name given, and the number its next copy tries first.
  std::unordered_map<std::string, int> given_;
};

}  // namespace kestrix

#endif  // KESTRIX_EXTRACT_OUTPUT_NAMES_H_

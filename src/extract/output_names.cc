/*
 * Turns a game row into an output file name. For picks the text by rule: the pack rule returns the
 * cleaned Name alone, while the others clean their text, ensure a ".nes" ending and pass it to
 * Unrepeated. That step records names in given_, so a result depends on the rows asked before.
 */
#include "extract/output_names.h"

#include "common/game_list.h"
#include "common/text.h"

namespace kestrix {
namespace {

constexpr std::string_view kNesExtension = ".nes";

std::string WithNesExtension(std::string name) {
  if (!HasNesExtension(name)) name += kNesExtension;
  return name;
}

// The name of a row as the pack gives it, whole: its Name, else its Title,
// else "row N".
std::string FullName(const GameRow& row, int row_number) {
  if (!row.name.empty()) return SafeFileName(row.name);
  if (row.title && !row.title->empty()) return SafeFileName(*row.title);
  return "row " + std::to_string(row_number);
}

}  // namespace

std::string SafeFileName(std::string_view name) { return Latin1ToUtf8(SafeUtf8FileName(name)); }

std::optional<NameRule> ParseNameRule(std::string_view word) {
  if (word == "pack") return NameRule::kPack;
  if (word == "full") return NameRule::kFull;
  if (word == "dat") return NameRule::kDat;
  return std::nullopt;
}

bool HasNesExtension(std::string_view name) {
  // The size test must come first: for a shorter name the subtraction would wrap and substr would
  // throw.
  return name.size() >= kNesExtension.size() &&
         UpperCase(name.substr(name.size() - kNesExtension.size())) == ".NES";
}

std::string SafeUtf8FileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || IsPathDelimiter(c)) c = '_';
  }
  return safe;
}

std::string OutputNames::For(const GameRow& row, int row_number, const std::string* dat_rom) {
  switch (rule_) {
    case NameRule::kPack:
      return SafeFileName(row.name);
    case NameRule::kDat:
      if (dat_rom != nullptr && !dat_rom->empty()) {
        return Unrepeated(WithNesExtension(SafeUtf8FileName(*dat_rom)));
      }
      [[fallthrough]];
    case NameRule::kFull:
      break;
  }
  return Unrepeated(WithNesExtension(FullName(row, row_number)));
}

std::string OutputNames::Unrepeated(std::string name) {
  const auto [given, fresh] = given_.try_emplace(name, 2);
  if (fresh) return name;
  // Counting on from the last copy keeps a name repeated many times cheap.
  // The reference stays valid while the map grows.
  int& copy = given->second;
  // Cannot wrap, as callers pass names through WithNesExtension first.
  const std::size_t stem = name.size() - kNesExtension.size();
  for (;; ++copy) {
    std::string numbered = name;
    numbered.insert(stem, " (" + std::to_string(copy) + ")");
    // Numbered names are recorded too. After "A.nes" and "A (2).nes", a second "A.nes" finds 2
    // taken and becomes "A (3).nes", leaving 4 to try next.
    if (given_.try_emplace(numbered, 2).second) {
      ++copy;
      return numbered;
    }
  }
}

}  // namespace kestrix

/*
 * Turns an image's description into output in two forms: a JSON object appended to a string, or
 * one line of a text table. The JSON side builds the object member by member, so the order of the
 * calls is the order of the keys. The table side first collects the fact cells of each described
 * line as one joined string, then measures every cell, and only then prints. Columns and cells are
 * matched by position alone, so the constructor and the cell builder must list the same facts
 * under the same conditions.
 */
#include "cli/info_format.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/row_format.h"
#include "ines/mapper_names.h"

namespace kestrix::cli {
namespace {

// The key is copied without escaping, so it must be text that needs none in JSON.
void AppendKey(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\": ";
}

// Ends with a comma and a space, like the other member helpers below, so another member has to
// follow; AppendDat, which ends without one, comes after them all.
void AppendNumber(std::string& out, std::string_view key, std::uint64_t value) {
  AppendKey(out, key);
  out += std::to_string(value);
  out += ", ";
}

// An absent value becomes null while a present zero stays 0, so a reader can tell the two apart.
template <typename Number>
void AppendOptionalNumber(std::string& out, std::string_view key,
                          const std::optional<Number>& value) {
  AppendKey(out, key);
  out += value ? std::to_string(*value) : "null";
  out += ", ";
}

void AppendBool(std::string& out, std::string_view key, bool value) {
  AppendKey(out, key);
  out += value ? "true" : "false";
  out += ", ";
}

// Words and checksums are plain ASCII.
void AppendWord(std::string& out, std::string_view key, std::string_view word) {
  AppendKey(out, key);
  AppendJsonUtf8(out, word);
  out += ", ";
}

// {"game", "rom", "status", "headered"} and the DAT's name under key_of_dat.
void AppendMatch(std::string& out, const DatMatch& match, std::string_view key_of_dat) {
  // The DAT's name comes first under "dat" and last under "source"; with any other key it would
  // not be written at all.
  const auto add_dat = [&] {
    out += '"';
    out += key_of_dat;
    out += "\": ";
    AppendJsonUtf8(out, match.source);
  };
  out += '{';
  if (key_of_dat == "dat") {
    add_dat();
    out += ", ";
  }
  out += "\"game\": ";
  AppendJsonUtf8(out, match.game);
  out += ", \"rom\": ";
  AppendJsonUtf8(out, match.rom);
  out += ", \"status\": ";
  AppendJsonUtf8(out, match.status);
  out += ", \"headered\": ";
  out += match.headered ? "true" : "false";
  if (key_of_dat == "source") {
    out += ", ";
    add_dat();
  }
  out += '}';
}

// Leaves no comma at the end, so whatever follows must bring its own or close the object.
void AppendDat(std::string& out, const ImageDescription& description) {
  AppendKey(out, "dat");
  if (description.dat) {
    AppendMatch(out, *description.dat, "source");
  } else {
    out += "null";
  }
  out += ", ";
  AppendKey(out, "other_matches");
  out += '[';
  for (std::size_t i = 0; i < description.other_matches.size(); ++i) {
    if (i > 0) out += ", ";
    AppendMatch(out, description.other_matches[i], "dat");
  }
  out += ']';
  // The header against the one the DAT gives, where it gives one.
  out += ", ";
  AppendKey(out, "header");
  // Without a DAT header there is nothing to compare, yet both keys are still written, so the
  // object keeps the same members.
  if (!description.dat_header) {
    out += "null, ";
    AppendKey(out, "dat_header");
    out += "null";
    return;
  }
  const std::vector<int> differences = HeaderDifferences(description);
  std::string told = "as the DAT";
  if (!differences.empty()) {
    told = "differs from the DAT: bytes";
    for (std::size_t i = 0; i < differences.size(); ++i) {
      told += (i == 0 ? " " : ", ") + std::to_string(differences[i]);
    }
  }
  AppendJsonUtf8(out, told);
  out += ", ";
  AppendKey(out, "dat_header");
  std::string hex;
  for (const unsigned char byte : *description.dat_header) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The space goes before each byte but the first. A byte 0x1A gives '1' from its high half and
    // 'A' from its low half.
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  AppendJsonUtf8(out, hex);
}

// The width must be at least the cell's display width, or the unsigned subtraction wraps round to
// a huge padding. Centring puts the odd space in front: a cell 3 wide in a column of 6 has room 3,
// so 2 spaces go before it and 1 after, plus the 2 that part the columns. The last cell gets
// nothing after it.
void AppendCell(std::string& line, std::string_view cell, std::size_t width,
                InfoTable::Column::Align align, bool last) {
  const std::size_t room = width - DisplayWidth(cell);
  std::size_t before = 0;
  if (align == InfoTable::Column::Align::kRight) before = room;
  if (align == InfoTable::Column::Align::kCentre) before = (room + 1) / 2;
  line.append(before, ' ');
  line.append(cell);
  if (!last) line.append(room - before + 2, ' ');
}

// Calls take(i, cell) for each zero-ended cell of joined.
template <typename Take>
void ForEachCell(std::string_view joined, Take take) {
  // Empty cells count: "a", zero, zero, "b", zero gives cells 0 "a", 1 empty and 2 "b". The last
  // cell needs its zero byte too; without it find returns npos, end + 1 wraps to 0 and the loop
  // starts over.
  std::size_t i = 0;
  for (std::size_t start = 0; start < joined.size(); ++i) {
    const std::size_t end = joined.find('\0', start);
    take(i, joined.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string IdentifiedCell(const DatMatch& match) {
  std::string cell = TerminalSafe(match.game);
  if (match.status == "baddump") cell += " [bad dump]";
  return cell;
}

void AppendImageJson(std::string& out, const ImageDescription* description,
                     const HashSelection& extras) {
  if (description == nullptr) {
    out += "null";
    return;
  }
  const ImageFacts& facts = description->facts;
  const RomHashes& hashes = description->hashes;
  out += '{';
  AppendNumber(out, "length", static_cast<std::uint64_t>(description->length));
  if (description->headerless) {
    // No header, so no facts to tell.
    AppendWord(out, "format", "headerless");
    // These keys must stay the same, and in the same order, as those the other branch writes.
    for (const char* fact :
         {"mapper", "mapper_name", "submapper", "prg_rom", "chr_rom", "trainer", "battery",
          "mirroring", "console", "timing", "prg_ram", "prg_nvram", "chr_ram", "chr_nvram"}) {
      AppendKey(out, fact);
      out += "null, ";
    }
  } else {
    AppendWord(out, "format", FormatName(facts.format));
    AppendNumber(out, "mapper", static_cast<std::uint64_t>(facts.mapper));
    // An empty name means the mapper has no known board name, which is told as null and not as an
    // empty string.
    if (const std::string_view board = MapperName(facts.mapper); !board.empty()) {
      AppendWord(out, "mapper_name", board);
    } else {
      AppendKey(out, "mapper_name");
      out += "null, ";
    }
    AppendOptionalNumber(out, "submapper", facts.submapper);
    AppendOptionalNumber(out, "prg_rom", facts.prg_rom);
    AppendOptionalNumber(out, "chr_rom", facts.chr_rom);
    AppendBool(out, "trainer", facts.trainer);
    AppendBool(out, "battery", facts.battery);
    AppendWord(out, "mirroring", MirroringName(facts.mirroring));
    AppendWord(out, "console", ConsoleName(facts.console));
    AppendWord(out, "timing", TimingName(facts.timing));
    AppendOptionalNumber(out, "prg_ram", facts.prg_ram);
    AppendOptionalNumber(out, "prg_nvram", facts.prg_nvram);
    AppendOptionalNumber(out, "chr_ram", facts.chr_ram);
    AppendOptionalNumber(out, "chr_nvram", facts.chr_nvram);
  }
  AppendWord(out, "crc32", hashes.crc32);
  AppendWord(out, "sha1", hashes.sha1);
  AppendWord(out, "crc32_headered", hashes.crc32_headered);
  // Whether a key appears depends on the selection alone; a checksum asked for but absent is an
  // empty string.
  if (extras.md5) AppendWord(out, "md5", hashes.md5.value_or(""));
  if (extras.sha256) AppendWord(out, "sha256", hashes.sha256.value_or(""));
  if (extras.sha1_headered) AppendWord(out, "sha1_headered", hashes.sha1_headered.value_or(""));
  AppendKey(out, "warnings");
  out += '[';
  for (std::size_t i = 0; i < description->warnings.size(); ++i) {
    if (i > 0) out += ", ";
    AppendJsonUtf8(out, description->warnings[i]);
  }
  out += "], ";
  AppendDat(out, *description);
  // Basis is the one member that may be left out, so it carries its own leading comma.
  if (description->basis) {
    out += ", \"basis\": ";
    out += *description->basis == ImageDescription::Basis::kFile ? "\"file\"" : "\"declared\"";
  }
  out += '}';
}

// Zero is taken first, as it also divides by 1024 and would read "0 KiB". A size that is no whole
// number of KiB stays in bytes: 1536 gives "1536", 8192 gives "8 KiB".
std::string SizeCell(std::uint64_t bytes) {
  if (bytes == 0) return "0";
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes);
}

// The leading columns are counted before the fact columns join them; this relies on columns_ being
// declared ahead of leading_count_. The count is later the offset of the first fact cell in a
// line.
InfoTable::InfoTable(std::vector<Column> leading, const HashSelection& extras, bool identified)
    : columns_(std::move(leading)),
      leading_count_(columns_.size()),
      extras_(extras),
      identified_(identified) {
  using Align = Column::Align;
  columns_.insert(columns_.end(), {{"Format"},
                                   {"Mapper", Align::kRight},
                                   {"Board"},
                                   {"PRG", Align::kRight},
                                   {"CHR", Align::kRight},
                                   {"Mirroring"},
                                   {"Battery"},
                                   {"CRC32"},
                                   {"SHA-1"}});
  if (extras.md5) columns_.push_back({"MD5"});
  if (extras.sha256) columns_.push_back({"SHA-256"});
  if (extras.sha1_headered) columns_.push_back({"SHA-1 headered"});
  if (identified) columns_.push_back({"Identified as"});
  columns_.push_back({"Warnings"});
}

// Cells come in the order of the constructor's fact columns. A fact with no value still adds an
// empty cell, since a skipped one would shift all later cells a column to the left: headerless
// images fill positions 0 to 6, so CRC32 is at 7 as for the others.
std::string InfoTable::FactCells(const ImageDescription& description) const {
  const ImageFacts& facts = description.facts;
  const RomHashes& hashes = description.hashes;
  std::string cells;
  const auto add = [&](std::string_view cell) {
    cells += cell;
    cells += '\0';
  };
  if (description.headerless) {
    add("headerless");
    for (int fact = 0; fact < 6; ++fact) add("");  // Mapper to Battery: no header
  } else {
    add(FormatName(facts.format));
    add(std::to_string(facts.mapper));
    add(MapperName(facts.mapper));
    add(facts.prg_rom ? SizeCell(*facts.prg_rom) : "");
    add(facts.chr_rom ? SizeCell(*facts.chr_rom) : "");
    add(MirroringName(facts.mirroring));
    add(facts.battery ? "yes" : "no");
  }
  add(hashes.crc32);
  add(hashes.sha1);
  if (extras_.md5) add(hashes.md5.value_or(""));
  if (extras_.sha256) add(hashes.sha256.value_or(""));
  if (extras_.sha1_headered) add(hashes.sha1_headered.value_or(""));
  if (identified_) add(description.dat ? IdentifiedCell(*description.dat) : "");
  std::string warnings;
  for (const std::string& warning : description.warnings) {
    if (!warnings.empty()) warnings += ", ";
    warnings += warning;
  }
  add(warnings);
  return cells;
}

// Each index may be added once only, and in rising order, because Print walks the kept lines in a
// single pass; one out of order would never match and would hold back those after it.
void InfoTable::Add(std::size_t index, const ImageDescription& description) {
  facts_.emplace_back(index, FactCells(description));
}

// Goes over the lines twice, to measure and then to print, so leading is called twice for each
// index. It must return the same cells both times, at least one for each leading column, or the
// widths no longer hold.
void InfoTable::Print(std::size_t line_count, const LeadingCells& leading,
                      std::ostream& out) const {
  std::vector<std::size_t> widths(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) widths[i] = DisplayWidth(columns_[i].caption);
  for (std::size_t index = 0; index < line_count; ++index) {
    const std::vector<std::string> cells = leading(index);
    for (std::size_t i = 0; i < leading_count_; ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    }
  }
  for (const auto& [index, cells] : facts_) {
    ForEachCell(cells, [&](std::size_t i, std::string_view cell) {
      std::size_t& width = widths[leading_count_ + i];
      width = std::max(width, DisplayWidth(cell));
    });
  }

  std::string text;
  // These are views, not copies: they point into the captions, the cells of the current turn and
  // facts_, so a line must be added before its cells go out of scope.
  std::vector<std::string_view> line(columns_.size());
  const auto add_line = [&] {
    const std::size_t start = text.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      AppendCell(text, line[i], widths[i], columns_[i].align, i + 1 == line.size());
    }
    EndLine(text, start);
    WriteWhenFull(text, out);
  };
  for (std::size_t i = 0; i < columns_.size(); ++i) line[i] = columns_[i].caption;
  add_line();
  auto facts = facts_.begin();
  for (std::size_t index = 0; index < line_count; ++index) {
    const std::vector<std::string> cells = leading(index);
    // Clears the fact cells of the line before, which a line without an image would otherwise show
    // again.
    std::fill(line.begin(), line.end(), std::string_view());
    for (std::size_t i = 0; i < leading_count_; ++i) line[i] = cells[i];
    // The iterator moves on only when its line is reached, so lines without an image print with
    // blank facts.
    if (facts != facts_.end() && facts->first == index) {
      ForEachCell(facts->second,
                  [&](std::size_t i, std::string_view cell) { line[leading_count_ + i] = cell; });
      ++facts;
    }
    add_line();
  }
  // Writes what is still held in text after the last line.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace kestrix::cli

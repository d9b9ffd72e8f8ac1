#include "cli/row_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <vector>

#include "common/game_list.h"
#include "common/text.h"

namespace kestrix::cli {
namespace {

struct Column {
  const char* caption;
  bool centred;
};

constexpr std::array<Column, 4> kColumns = {{
    {"Name", false},
    {"No", true},
    {"Offset", true},
    {"Title", false},
}};

// Cells of a row in column order, as raw bytes.
std::array<std::string_view, 4> RowCells(const GameRow& row) {
  return {row.caption, row.Cell(kNoCell), row.Cell(kOffsetCell), row.Cell(kTitleCell)};
}

// Every byte is one character in Latin-1, so the width is the byte count.
void PrintCell(std::ostream& out, std::string_view text, std::size_t width, bool centred,
               bool last) {
  const std::size_t room = width - text.size();
  const std::size_t before = centred ? (room + 1) / 2 : 0;
  out << std::string(before, ' ') << TerminalText(text);
  if (!last) out << std::string(room - before, ' ') << "  ";
}

}  // namespace

std::string JsonString(std::string_view latin1) {
  std::string result = "\"";
  for (char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        result += "\\\"";
        break;
      case '\\':
        result += "\\\\";
        break;
      case '\b':
        result += "\\b";
        break;
      case '\f':
        result += "\\f";
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          result += escape;
        } else {
          result += Latin1ToUtf8(std::string_view(&ch, 1));
        }
    }
  }
  result += '"';
  return result;
}

std::string TerminalSafe(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // U+0080 to U+009F are encoded as 0xC2 0x80 to 0xC2 0x9F.
    const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      shown += '?';
      if (c1) ++i;
    } else {
      shown += utf8[i];
    }
  }
  return shown;
}

std::string TerminalText(std::string_view latin1) { return TerminalSafe(Latin1ToUtf8(latin1)); }

void PrintTable(const GameList& list, std::ostream& out) {
  std::array<std::size_t, 4> widths{};
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    widths[i] = std::char_traits<char>::length(kColumns[i].caption);
  }
  for (const GameRow& row : list.Rows()) {
    const auto cells = RowCells(row);
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }
  const auto print_line = [&](const std::array<std::string_view, 4>& cells) {
    std::ostringstream line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      PrintCell(line, cells[i], widths[i], kColumns[i].centred, i + 1 == cells.size());
    }
    std::string text = line.str();
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << '\n';
  };
  print_line({kColumns[0].caption, kColumns[1].caption, kColumns[2].caption, kColumns[3].caption});
  for (const GameRow& row : list.Rows()) print_line(RowCells(row));
}

void PrintJsonLines(const GameList& list, std::ostream& out) {
  for (const GameRow& row : list.Rows()) {
    out << "{\"name\": " << JsonString(row.caption) << ", \"no\": " << JsonString(row.Cell(kNoCell))
        << ", \"offset\": " << JsonString(row.Cell(kOffsetCell))
        << ", \"title\": " << (row.HasTitle() ? JsonString(row.Cell(kTitleCell)) : "null") << "}\n";
  }
}

}  // namespace kestrix::cli

#include "cli/row_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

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

// The cells of a row in column order, as raw bytes.
struct RowCells {
  explicit RowCells(const GameRow& row)
      : no(NoCell(row)),
        offset(OffsetCell(row)),
        cells{row.name, no, offset, row.title.value_or("")} {}
  RowCells(const RowCells&) = delete;  // cells views the row's own texts
  RowCells& operator=(const RowCells&) = delete;

  std::string no;
  std::string offset;
  std::array<std::string_view, 4> cells;
};

void AppendUtf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Every byte is one character in Latin-1, so the width is the byte count.
void AppendCell(std::string& line, std::string_view text, std::size_t width, bool centred,
                bool last) {
  const std::size_t room = width - text.size();
  const std::size_t before = centred ? (room + 1) / 2 : 0;
  line.append(before, ' ');
  AppendTerminalText(line, text);
  if (!last) line.append(room - before + 2, ' ');
}

}  // namespace

std::string JsonString(std::string_view latin1) {
  std::string result;
  AppendJsonString(result, latin1);
  return result;
}

void AppendJsonString(std::string& result, std::string_view latin1) {
  result += '"';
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
          AppendUtf8(result, c);
        }
    }
  }
  result += '"';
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

std::string TerminalText(std::string_view latin1) {
  std::string shown;
  AppendTerminalText(shown, latin1);
  return shown;
}

void AppendTerminalText(std::string& out, std::string_view latin1) {
  for (char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    // C0, DEL and C1 (0x80 to 0x9F, U+0080 to U+009F) control characters.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += '?';
    } else {
      AppendUtf8(out, c);
    }
  }
}

void PrintTable(const GameList& list, std::ostream& out) {
  std::array<std::size_t, 4> widths{};
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    widths[i] = std::char_traits<char>::length(kColumns[i].caption);
  }
  const int count = list.Count();
  for (int index = 0; index < count; ++index) {
    const RowCells row(list[index]);
    for (std::size_t i = 0; i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], row.cells[i].size());
    }
  }
  std::string line;
  const auto print_line = [&](const std::array<std::string_view, 4>& cells) {
    line.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      AppendCell(line, cells[i], widths[i], kColumns[i].centred, i + 1 == cells.size());
    }
    line.erase(line.find_last_not_of(' ') + 1);
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  };
  print_line({kColumns[0].caption, kColumns[1].caption, kColumns[2].caption, kColumns[3].caption});
  for (int index = 0; index < count; ++index) print_line(RowCells(list[index]).cells);
}

void PrintJsonLines(const GameList& list, std::ostream& out) {
  std::string line;
  const int count = list.Count();
  for (int index = 0; index < count; ++index) {
    const GameRow row = list[index];
    line = "{\"name\": ";
    AppendJsonString(line, row.name);
    line += ", \"no\": ";
    AppendJsonString(line, NoCell(row));
    line += ", \"offset\": ";
    AppendJsonString(line, OffsetCell(row));
    line += ", \"title\": ";
    if (row.title) {
      AppendJsonString(line, *row.title);
    } else {
      line += "null";
    }
    line += "}\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
}

}  // namespace kestrix::cli

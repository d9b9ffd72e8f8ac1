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
  bool from_pack;  // raw bytes that may hold control characters
};

constexpr std::array<Column, 4> kColumns = {{
    {"Name", false, true},
    {"No", true, false},
    {"Offset", true, false},
    {"Title", false, true},
}};

// Printed lines are gathered into writes of about this many bytes.
constexpr std::size_t kWriteSize = 64 * 1024;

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

// The Latin-1 character c in a JSON string: the control characters C0 and
// C1 escaped, so that JSON shown on a terminal cannot steer it either.
void AppendJsonCharacter(std::string& out, unsigned char c) {
  if (c < 0x20 || (c >= 0x80 && c <= 0x9F)) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", c);
    out += escape;
  } else {
    AppendUtf8(out, c);
  }
}

// Every byte is one character in Latin-1, so the width is the byte count.
void AppendCell(std::string& line, std::string_view text, std::size_t width, const Column& column,
                bool last) {
  const std::size_t room = width - text.size();
  const std::size_t before = column.centred ? (room + 1) / 2 : 0;
  line.append(before, ' ');
  if (column.from_pack) {
    AppendTerminalText(line, text);
  } else {
    line.append(text);
  }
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
        AppendJsonCharacter(result, c);
    }
  }
  result += '"';
}

void AppendJsonUtf8(std::string& result, std::string_view utf8) {
  result += '"';
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t run = i;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    if (run > i) {
      const std::string quoted = JsonString(utf8.substr(i, run - i));
      result.append(quoted, 1, quoted.size() - 2);
      i = run;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(utf8, i);
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (length == 2 && lead == 0xC2) {
      // U+0080 to U+00FF: the C1 controls among them are escaped.
      AppendJsonCharacter(result, static_cast<unsigned char>(utf8[i + 1]));
    } else if (length > 0) {
      result.append(utf8.substr(i, length));
    } else {
      AppendJsonCharacter(result, lead);
    }
    i += length > 0 ? length : 1;
  }
  result += '"';
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::string TerminalSafe(std::string_view utf8) {
  // Most names are printable ASCII throughout, and an audit shows tens of
  // thousands of them: those are taken whole.
  std::size_t i = 0;
  while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) >= 0x20 &&
         static_cast<unsigned char>(utf8[i]) < 0x7F) {
    ++i;
  }
  if (i == utf8.size()) return std::string(utf8);
  std::string shown;
  shown.reserve(utf8.size());
  shown.append(utf8.substr(0, i));
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = c < 0x80 ? 1 : Utf8SequenceLength(utf8, i);
    // U+0080 to U+009F are encoded as 0xC2 0x80 to 0xC2 0x9F; a byte of
    // 0x80 to 0x9F outside any sequence is the same control to a terminal
    // that takes 8-bit controls (0x9B starts a control sequence).
    const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    const bool stray_c1 = length == 0 && c <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1 || stray_c1) {
      shown += '?';
    } else if (length == 0) {
      shown += utf8[i];
    } else {
      shown.append(utf8.substr(i, length));
    }
    i += length == 0 ? 1 : length;
  }
  return shown;
}

std::string TerminalText(std::string_view latin1) {
  std::string shown;
  AppendTerminalText(shown, latin1);
  return shown;
}

void AppendTerminalText(std::string& out, std::string_view latin1) {
  std::size_t plain = 0;  // the start of a run of printable ASCII, taken whole
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    const auto c = static_cast<unsigned char>(latin1[i]);
    if (c >= 0x20 && c < 0x7F) continue;
    out.append(latin1.substr(plain, i - plain));
    plain = i + 1;
    // C0, DEL and C1 (0x80 to 0x9F, U+0080 to U+009F) control characters.
    if (c < 0x20 || c <= 0x9F) {
      out += '?';
    } else {
      AppendUtf8(out, c);
    }
  }
  out.append(latin1.substr(plain));
}

void AppendRowJsonMembers(std::string& out, const GameRow& row) {
  out += "\"name\": ";
  AppendJsonString(out, row.name);
  out += ", \"no\": ";
  AppendJsonString(out, NoCell(row));
  out += ", \"offset\": ";
  AppendJsonString(out, OffsetCell(row));
  out += ", \"title\": ";
  if (row.title) {
    AppendJsonString(out, *row.title);
  } else {
    out += "null";
  }
}

void EndLine(std::string& text, std::size_t start) {
  const std::size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos || end < start ? start : end + 1);
  text += '\n';
}

void WriteWhenFull(std::string& text, std::ostream& out) {
  if (text.size() < kWriteSize) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  text.clear();
}

void PrintTable(const GameList& list, std::ostream& out) {
  std::array<std::size_t, 4> widths{};
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    widths[i] = std::char_traits<char>::length(kColumns[i].caption);
  }
  // The widest No cell is that of the largest or of the smallest number, and
  // every Offset cell is as wide as any other: only Name and Title are
  // measured row by row.
  const int count = list.Count();
  GameRow largest;
  GameRow smallest;
  GameRow with_offset;
  for (int index = 0; index < count; ++index) {
    const GameRow row = list[index];
    widths[0] = std::max(widths[0], row.name.size());
    if (row.title) widths[3] = std::max(widths[3], row.title->size());
    if (row.number > largest.number) largest.number = row.number;
    if (row.number < smallest.number) smallest.number = row.number;
    if (row.offset != kNoOffset) with_offset.offset = row.offset;
  }
  widths[1] = std::max({widths[1], NoCell(largest).size(), NoCell(smallest).size()});
  widths[2] = std::max(widths[2], OffsetCell(with_offset).size());

  // Lines are gathered into large writes.
  std::string text;
  const auto add_line = [&](const std::array<std::string_view, 4>& cells) {
    const std::size_t start = text.size();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      AppendCell(text, cells[i], widths[i], kColumns[i], i + 1 == cells.size());
    }
    EndLine(text, start);
    WriteWhenFull(text, out);
  };
  add_line({kColumns[0].caption, kColumns[1].caption, kColumns[2].caption, kColumns[3].caption});
  for (int index = 0; index < count; ++index) add_line(RowCells(list[index]).cells);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void PrintJsonLines(const GameList& list, std::ostream& out, std::string_view file) {
  std::string text;
  const int count = list.Count();
  for (int index = 0; index < count; ++index) {
    text += '{';
    if (!file.empty()) {
      text += "\"file\": ";
      AppendJsonUtf8(text, file);
      text += ", ";
    }
    AppendRowJsonMembers(text, list[index]);
    text += "}\n";
    WriteWhenFull(text, out);
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace kestrix::cli

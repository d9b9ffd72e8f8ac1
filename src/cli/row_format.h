// How kestrix-cli prints the game list: an aligned table, or JSON lines.
#ifndef KESTRIX_CLI_ROW_FORMAT_H_
#define KESTRIX_CLI_ROW_FORMAT_H_

#include <ostream>
#include <string>
#include <string_view>

namespace kestrix {

class GameList;
struct GameRow;

namespace cli {

// Latin-1 bytes as a JSON string literal in UTF-8, quotes included.
std::string JsonString(std::string_view latin1);
void AppendJsonString(std::string& out, std::string_view latin1);

// UTF-8 text (a file name, a DAT's names) as a JSON string literal, quotes
// included. A byte that does not start a valid UTF-8 sequence is taken as a
// Latin-1 character, as an older DAT would mean it.
void AppendJsonUtf8(std::string& out, std::string_view utf8);

// The characters UTF-8 text shows on a terminal: its bytes that do not
// continue a sequence.
std::size_t DisplayWidth(std::string_view utf8);

// UTF-8 text with every control character (C0, DEL and C1, which a hostile
// pack could use to steer the terminal) shown as "?".
std::string TerminalSafe(std::string_view utf8);

// Latin-1 bytes as UTF-8 for a terminal, control characters shown as "?"
// as TerminalSafe does.
std::string TerminalText(std::string_view latin1);
void AppendTerminalText(std::string& out, std::string_view latin1);

// A row's "name", "no", "offset" and "title" JSON members, comma-separated,
// with no braces around them; "title" is null for a row without a Title cell.
void AppendRowJsonMembers(std::string& out, const GameRow& row);

// Ends the line that starts at text[start]: drops its trailing spaces and
// adds the newline.
void EndLine(std::string& text, std::size_t start);

// Writes text to out and empties it once it holds a large write's worth, so
// printed lines reach the stream in few, large writes.
void WriteWhenFull(std::string& text, std::ostream& out);

// Columns Name, No, Offset, Title under a header line, padded to line up.
void PrintTable(const GameList& list, std::ostream& out);

// {"name": ..., "no": ..., "offset": ..., "title": ...} per row, one a line;
// "title" is null for a row without a Title cell. With file, each object
// starts with "file": the file the rows are of (a pack found in a folder or
// an archive).
void PrintJsonLines(const GameList& list, std::ostream& out, std::string_view file = {});

}  // namespace cli
}  // namespace kestrix

#endif  // KESTRIX_CLI_ROW_FORMAT_H_

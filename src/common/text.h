// Single-byte text helpers. Names and titles are raw bytes: nothing here
// knows about code pages.
#ifndef KESTRIX_COMMON_TEXT_H_
#define KESTRIX_COMMON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

// Removes bytes 0x00 to 0x20 from both ends.
std::string Trim(std::string_view text);
// The same, as a part of text.
std::string_view TrimmedPart(std::string_view text);

// Changes a to z into A to Z; every other byte stays.
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string& text);

// The text of a fixed-size byte field: up to its first zero byte, or the
// whole field when it has none.
std::string FieldText(const unsigned char* field, std::size_t size);

// Reads a number. Leading spaces are skipped; "$" makes it hexadecimal (at
// most eight significant digits; values of 2^31 and up wrap to negative);
// otherwise decimal with an optional sign, in the signed 32-bit range. Any
// other character, trailing blanks included, makes the text no number:
// the result is then empty.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt; throws EConvertError "'TEXT' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Eight upper-case hexadecimal digits, zero padded (3232 gives "00000CA0").
std::string IntToHex8(std::int32_t value);

// Whether c separates folders in a path on this platform: "/" on POSIX;
// "\", "/" and ":" on Windows.
bool IsPathDelimiter(char c);

// Everything up to and including the last path delimiter; empty without one.
std::string ExtractFilePath(std::string_view path);

// From the last "." to the end when no delimiter follows that dot; else empty.
std::string ExtractFileExt(std::string_view path);

// Everything after the last path delimiter: the file's own name.
std::string ExtractFileName(std::string_view path);

// A file's name without its folder and without its extension
// (ExtractFileExt): "roms/Star Lancer.nes" gives "Star Lancer".
std::string FileNameStem(std::string_view path);

// A count as people read it, its digits in threes: 2113552 as "2,113,552".
std::string GroupedNumber(std::int64_t number);

// Whether path names a headerless ROM file, as ROM managers name one:
// *.unh, in any case.
bool IsHeaderlessName(std::string_view path);

// Latin-1 bytes as UTF-8, for showing names and titles and for file names.
std::string Latin1ToUtf8(std::string_view bytes);

// UTF-8 text (a file's name) as the single-byte text of a list: a
// character past U+00FF becomes "?", a byte that starts no valid sequence
// stays as it is.
std::string Utf8ToLatin1(std::string_view utf8);

// The length of the valid UTF-8 sequence at text[at], or 0 when none starts
// there (a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF, a sequence cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_TEXT_H_

#include "common/text.h"

#include <limits>

#include "common/errors.h"
#include "common/operating_system.h"

namespace kestrix {
namespace {

bool IsFill(unsigned char c) { return c <= 0x20; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view TrimmedPart(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsFill(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && IsFill(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string Trim(std::string_view text) { return std::string(TrimmedPart(text)); }

void UpperCaseInPlace(std::string& text) {
  for (char& c : text) {
    // Without a branch, so that the compiler can work on many bytes at once.
    const bool lower = static_cast<unsigned char>(c - 'a') < 26;
    // The cast to unsigned char wraps bytes below 'a' to large values ('A' gives 224), so the one
    // comparison with 26 checks both ends of the range.
    c = static_cast<char>(c - (lower ? 'a' - 'A' : 0));
  }
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  UpperCaseInPlace(result);
  return result;
}

std::string FieldText(const unsigned char* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // A sign and "$" do not combine: "-$10" fails at the "$" in the decimal loop, and "$-10" at the
  // "-" here.
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      // Tested after each digit, so magnitude stays below 2^36 and cannot overflow its 64 bits
      // however long the text is. Leading zeros cost nothing: "$00000000FF" is 255.
      if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    }
    // Two's complement wrap: $80000000 and above read as negative numbers.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Empty text, spaces alone and a lone sign end here; without this they would read as 0.
  if (i == text.size()) return std::nullopt;
  // The negative side reaches one further: "-2147483648" is a number, "2147483648" is not.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  // Negated in 64 bits, since 2147483648 itself does not fit in an int32_t.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<std::int32_t>(magnitude);
}

std::int32_t StrToInt(std::string_view text) {
  const std::optional<std::int32_t> value = TryStrToInt(text);
  if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return *value;
}

std::string IntToHex8(std::int32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so that the shifts bring in zeros; -1 gives "FFFFFFFF".
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  std::string result(8, '0');
  for (int i = 7; i >= 0; --i) {
    result[static_cast<std::size_t>(i)] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  return result;
}

bool IsPathDelimiter(char c) { return os::IsPathDelimiter(c); }

std::string ExtractFilePath(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !IsPathDelimiter(path[end - 1])) --end;
  return std::string(path.substr(0, end));
}

std::string ExtractFileExt(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    // A dot in a folder's name is no extension: "a.b/c" gives an empty one.
    if (IsPathDelimiter(c)) break;
    if (c == '.') return std::string(path.substr(i - 1));
  }
  return {};
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(ExtractFilePath(path).size()));
}

std::string FileNameStem(std::string_view path) {
  const std::string name = ExtractFileName(path);
  // A name whose only dot comes first is all extension, so ".nes" has an empty stem.
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

std::string GroupedNumber(std::int64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

bool IsHeaderlessName(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ending(path.substr(path.size() - 4));
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ending == ".unh";
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = Utf8SequenceLength(utf8, at);
    if (length == 0) {
      result += utf8[at++];
      continue;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
    // 0xC3 is the last lead byte whose characters stay within U+00FF: C3 A9 gives 3 << 6 | 0x29 =
    // 0xE9. A longer valid sequence becomes a single "?", not one for each byte.
    if (length == 2 && byte(0) <= 0xC3) {
      result += static_cast<char>((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
    } else {
      result += '?';
    }
    at += length;
  }
  return result;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else {
      // Two bytes always suffice up to U+00FF: 0xE9 becomes C3 A9.
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

// The caller must keep at below text.size(), as the lead byte is read unchecked. The lead byte
// sets the length and, for four of its values, a narrower range for the second byte: that is where
// overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4) show.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace kestrix

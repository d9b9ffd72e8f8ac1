#include "dat/rom_fields.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "common/failure.h"

namespace kestrix {
namespace {

// Each byte's lower-case hex digit, or 0 for a byte that is none.
constexpr std::array<char, 256> kHexDigits = [] {
  std::array<char, 256> digits{};
  for (char c = '0'; c <= '9'; ++c) digits[static_cast<unsigned char>(c)] = c;
  for (char c = 'a'; c <= 'f'; ++c) digits[static_cast<unsigned char>(c)] = c;
  for (char c = 'A'; c <= 'F'; ++c)
    digits[static_cast<unsigned char>(c)] = static_cast<char>(c - 'A' + 'a');
  return digits;
}();

// value in lower case, left-padded with zeros to digits, or empty when it is
// not hexadecimal or too long. A "0x" in front, as some DATs write their
// checksums, is not part of it.
std::string NormalizedHex(std::string_view value, std::size_t min_digits, std::size_t digits) {
  if (value.starts_with("0x") || value.starts_with("0X")) value.remove_prefix(2);
  if (value.size() < min_digits || value.size() > digits) return {};
  std::string hex(digits, '0');
  char* out = hex.data() + (digits - value.size());
  for (const char c : value) {
    const char digit = kHexDigits[static_cast<unsigned char>(c)];
    if (digit == 0) return {};
    *out++ = digit;
  }
  return hex;
}

}  // namespace

std::string SetRomField(OwnedDatRom& rom, std::string_view key, std::string_view value) {
  if (key == "name") {
    rom.name = std::string(value);
  } else if (value.empty()) {
    // An empty checksum or size, as some DATs give for a ROM never dumped.
  } else if (key == "size") {
    std::int64_t size = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (error != std::errc() || end != value.data() + value.size() || size < 0) {
      return "size \"" + EchoedValue(value) + "\" is not a number of bytes";
    }
    rom.size = size;
  } else if (key == "crc") {
    rom.crc32 = NormalizedHex(value, 1, 8);
    if (rom.crc32.empty()) return "crc \"" + EchoedValue(value) + "\" is not a CRC-32";
  } else if (key == "sha1") {
    rom.sha1 = NormalizedHex(value, 40, 40);
    if (rom.sha1.empty()) return "sha1 \"" + EchoedValue(value) + "\" is not a SHA-1";
  } else if (key == "md5") {
    rom.md5 = NormalizedHex(value, 32, 32);
    if (rom.md5.empty()) return "md5 \"" + EchoedValue(value) + "\" is not an MD5";
  } else if (key == "sha256") {
    rom.sha256 = NormalizedHex(value, 64, 64);
    if (rom.sha256.empty()) return "sha256 \"" + EchoedValue(value) + "\" is not a SHA-256";
  } else if (key == "header") {
    // 16 bytes in hex, with or without a space between each; anything else
    // is no header the ROM can be checked against, and left out.
    std::string compact;
    for (const char c : value) {
      if (c != ' ') compact += c;
    }
    rom.header = NormalizedHex(compact, 32, 32);
  } else if (key == "status") {
    rom.status = std::string(value);
  }
  return {};
}

}  // namespace kestrix

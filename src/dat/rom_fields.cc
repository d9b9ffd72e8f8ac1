#include "dat/rom_fields.h"

#include <charconv>
#include <cstdint>

#include "common/failure.h"

namespace kestrix {
namespace {

// value in lower case, left-padded with zeros to digits, or empty when it is
// not hexadecimal or too long. A "0x" in front, as some DATs write their
// checksums, is not part of it.
std::string NormalizedHex(std::string_view value, std::size_t min_digits, std::size_t digits) {
  if (value.starts_with("0x") || value.starts_with("0X")) value.remove_prefix(2);
  if (value.size() < min_digits || value.size() > digits) return {};
  std::string hex(digits - value.size(), '0');
  for (const char c : value) {
    if (c >= '0' && c <= '9') {
      hex += c;
    } else if (c >= 'a' && c <= 'f') {
      hex += c;
    } else if (c >= 'A' && c <= 'F') {
      hex += static_cast<char>(c - 'A' + 'a');
    } else {
      return {};
    }
  }
  return hex;
}

}  // namespace

std::string SetRomField(DatRom& rom, std::string_view key, std::string_view value) {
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
  } else if (key == "status") {
    rom.status = std::string(value);
  }
  return {};
}

}  // namespace kestrix

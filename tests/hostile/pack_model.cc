#include "hostile/pack_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace kestrix::testing {
namespace {

// The layout, stated again here rather than taken from the core's header.
constexpr std::int64_t kRecord = 32;
constexpr std::int64_t kNameBytes = 28;
constexpr std::int64_t kWindow = 28;
constexpr std::int64_t kBlock = 2048;
constexpr std::int64_t kCopyBlock = 264192;
constexpr std::int64_t kSignatureBytes = 4;
constexpr std::int64_t kTitleBytes = 128;
constexpr unsigned char kSignature[] = {'N', 'E', 'S', 0x1A};

using TitleBuffer = std::array<unsigned char, kTitleBytes>;

std::int64_t Size(ByteView pack) { return static_cast<std::int64_t>(pack.size()); }

// The first place in [from, to) where a whole signature starts, or -1.
std::int64_t FirstSignature(ByteView pack, std::int64_t from, std::int64_t to) {
  if (to - from < kSignatureBytes) return -1;
  // A search of text: byte by byte, checked, it took most of a fuzz run
  // through packs of megabytes.
  const std::string_view bytes(reinterpret_cast<const char*>(pack.data()) + from,
                               static_cast<std::size_t>(to - from));
  const std::size_t found =
      bytes.find(std::string_view(reinterpret_cast<const char*>(kSignature), kSignatureBytes));
  return found == std::string_view::npos ? -1 : from + static_cast<std::int64_t>(found);
}

// Copies up to 128 bytes from at into the front of buffer; returns how many.
std::int64_t ReadUpTo128(ByteView pack, std::int64_t at, TitleBuffer& buffer) {
  const std::int64_t count = std::clamp<std::int64_t>(Size(pack) - at, 0, kTitleBytes);
  for (std::int64_t i = 0; i < count; ++i) {
    buffer[static_cast<std::size_t>(i)] = pack[static_cast<std::size_t>(at + i)];
  }
  return count;
}

// The bytes before the first zero, less bytes up to 0x20 at both ends.
std::string TrimmedText(const TitleBuffer& buffer) {
  std::string text;
  for (unsigned char c : buffer) {
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
  return text.substr(first, last - first);
}

std::string NameFromRecord(ByteView pack, std::int64_t at) {
  std::string name;
  for (std::int64_t i = 0; i < kNameBytes; ++i) {
    name += static_cast<char>(pack[static_cast<std::size_t>(at + i)]);
  }
  std::size_t first = 0;
  std::size_t last = name.size();
  while (first < last && static_cast<unsigned char>(name[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(name[last - 1]) <= 0x20) --last;
  name = name.substr(first, last - first);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return name;
}

std::string Hex8(std::int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

std::optional<std::int64_t> ModelImageLength(ByteView pack, std::int64_t entry) {
  if (entry < 0 || entry + 6 > Size(pack)) return std::nullopt;
  // Header bytes past the end of the pack read as zero.
  const auto byte = [&](int i) -> unsigned {
    return entry + i < Size(pack) ? pack[static_cast<std::size_t>(entry + i)] : 0u;
  };
  const std::int64_t available = Size(pack) - entry;
  const std::int64_t trainer = (byte(6) & 4) ? 512 : 0;
  // NES 2.0 sizes, worked out in 128 bits so that any of them compares
  // with the pack's size without overflow.
  const auto nes20_size = [](unsigned low, unsigned nibble, unsigned __int128 unit) {
    if (nibble != 15) return ((nibble << 8) + low) * unit;
    return (static_cast<unsigned __int128>(1) << (low >> 2)) * ((low & 3) * 2 + 1);
  };
  const unsigned __int128 nes20 = 16 + trainer + nes20_size(byte(4), byte(9) & 15, 16384) +
                                  nes20_size(byte(5), byte(9) >> 4, 8192);
  std::int64_t declared =
      16 + trainer + 16384 * std::int64_t{byte(4)} + 8192 * std::int64_t{byte(5)};
  if ((byte(7) & 0x0C) == 0x08 && nes20 <= static_cast<unsigned __int128>(available)) {
    declared = static_cast<std::int64_t>(nes20);
  } else if ((byte(7) & 0x0C) == 0 && byte(12) == 0 && byte(13) == 0 && byte(14) == 0 &&
             byte(15) == 0 && (byte(7) & 3) == 2) {
    declared += 8192;  // PlayChoice-10 INST-ROM; both console bits read as Vs. System
  }
  return declared + 128;
}

ModelTitle ModelReadTitle(ByteView pack, std::int64_t entry, bool printable_only) {
  if (entry + 6 > Size(pack)) return {kModelReadBeyondEnd, {}};
  const std::int64_t prg = pack[static_cast<std::size_t>(entry + 4)];
  const std::int64_t chr = pack[static_cast<std::size_t>(entry + 5)];

  TitleBuffer buffer{};
  std::int64_t got = ReadUpTo128(pack, entry + 16 + 16384 * prg + 8192 * chr, buffer);
  if (TrimmedText(buffer).empty()) {
    const std::int64_t internal = entry + 16384 * prg - 16;
    if (internal < 0) return {kModelNegativeSeek, {}};
    got = ReadUpTo128(pack, internal, buffer);
    for (unsigned char& c : buffer) {
      if (c != 0xFF) break;
      c = ' ';
    }
  }
  // A place cut short by the end of the file gives no title at all.
  if (got < kTitleBytes) return {0, {}};
  if (printable_only) {
    for (unsigned char& c : buffer) {
      if (c < 0x20 || c > 0x7E) c = 0;
    }
  }
  return {0, TrimmedText(buffer)};
}

ModelScan ModelScanPack(ByteView pack, std::string_view single_image_name) {
  ModelScan scan;
  const std::int64_t size = Size(pack);
  std::int64_t pos = 0;

  if (FirstSignature(pack, 0, std::min<std::int64_t>(size, kSignatureBytes)) == 0) {
    scan.first_image_offset = 0;
    scan.rows.push_back({std::string(single_image_name), "1", "", {}});
    const ModelTitle title = ModelReadTitle(pack, 0, true);
    scan.error = title.error;
    if (title.error == 0) {
      scan.rows[0].offset = Hex8(0);
      scan.rows[0].title = title.title.size() == 1 ? std::string() : title.title;
    }
    return scan;
  }

  // The name table: whole 28-byte name fields until a field starting 0xFF.
  while (pos < size) {
    if (pos + kNameBytes > size) {
      scan.error = kModelReadBeyondEnd;
      return scan;
    }
    const bool end_record = pack[static_cast<std::size_t>(pos)] == 0xFF;
    if (end_record) {
      pos += kNameBytes;
      break;
    }
    scan.rows.push_back({NameFromRecord(pack, pos), std::to_string(scan.rows.size() + 1), "", {}});
    pos += kRecord;
  }

  // The first signature after it, in 28-byte windows that overlap by 4.
  scan.first_image_offset = 0;
  for (;;) {
    const std::int64_t got = pos < size ? std::min(kWindow, size - pos) : 0;
    const std::int64_t found = FirstSignature(pack, pos, pos + got);
    if (found >= 0) {
      scan.first_image_offset = static_cast<std::int32_t>(found);
      break;
    }
    if (pos + got >= size) break;
    pos += got - kSignatureBytes;
  }
  if (*scan.first_image_offset == 0) return scan;

  // Whole 2048-byte blocks; the first signature in a block is an image, and
  // the next block starts 2048 bytes after it.
  std::size_t images = 0;
  pos = *scan.first_image_offset;
  while (pos + kBlock <= size) {
    const std::int64_t found = FirstSignature(pack, pos, pos + kBlock);
    pos += kBlock;
    if (found < 0) continue;
    const ModelTitle title = ModelReadTitle(pack, found, true);
    if (title.error != 0) {
      scan.error = title.error;
      return scan;
    }
    if (found + kBlock > size) {
      scan.error = kModelReadBeyondEnd;
      return scan;
    }
    pos = found + kBlock;
    if (images == scan.rows.size()) scan.rows.push_back({"", "", "", {}});
    ModelRow& row = scan.rows[images++];
    row.offset = Hex8(found);
    row.title = title.title.size() == 1 ? std::string() : title.title;
  }
  return scan;
}

ModelCopy ModelExtract(ByteView pack, std::int64_t offset, std::optional<std::int64_t> cut) {
  if (offset < 0) return {kModelNegativeSeek, 0};
  const std::optional<std::int64_t> image_length = ModelImageLength(pack, offset);
  if (!image_length) return {kModelReadBeyondEnd, 0};
  // The size when the pack was opened, and how much of it a read still finds.
  const std::int64_t size = Size(pack);
  std::int64_t readable = size;

  // Blocks of the pack, each after the first starting 4 bytes before the end
  // of the last, written at the matching place of the output; the file ends
  // at the furthest byte written.
  std::int64_t in = offset;
  std::int64_t out = 0;
  std::int64_t furthest = 0;
  for (bool first = true;; first = false) {
    const std::int64_t got = in < readable ? std::min(kCopyBlock, readable - in) : 0;
    if (first && cut) readable = std::clamp<std::int64_t>(*cut, 0, size);
    // A block that ends before the size the pack had at opening: the pack
    // was cut, and the copy ends with an error.
    if (got < kCopyBlock && in + got < size) return {kModelReadBeyondEnd, furthest};
    const bool at_end = in + got >= size;
    const std::int64_t next = first ? -1 : FirstSignature(pack, in, in + got);
    std::int64_t count = got;
    if (next >= 0) {
      count = next - in;
    } else {
      in += got - kSignatureBytes;
    }
    if (out > 0) out -= kSignatureBytes;
    count = std::min(count, *image_length - out);
    out += count;
    furthest = std::max(furthest, out);
    if (got == 0 || next >= 0 || at_end || out >= *image_length) break;
  }
  return {0, furthest};
}

std::optional<std::int32_t> ModelReadNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  std::string_view digits = text.substr(i);
  if (digits.front() == '$') {
    digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
      const std::string_view hex = "0123456789abcdef";
      const char lower = (c >= 'A' && c <= 'F') ? static_cast<char>(c + 32) : c;
      const std::size_t digit = hex.find(lower);
      if (digit == std::string_view::npos) return std::nullopt;
      value = value * 16 + digit;
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > (std::int64_t{1} << 31)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace kestrix::testing

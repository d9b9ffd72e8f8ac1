#include "inputs/input_kind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/file_record.h"
#include "pack/pack_layout.h"
#include "pack/signature_search.h"

namespace kestrix {
namespace {

// A pack's name table ends within this many bytes (131,072 names), and its
// first image follows within the next ones.
constexpr std::int64_t kNameTableReach = std::int64_t{4} << 20;
constexpr std::int64_t kFirstImageReach = std::int64_t{2} << 20;
constexpr std::int64_t kPiece = 256 * 1024;
constexpr int kRecordLength = kNameFieldLength + kNameRecordTail;

// The magic bytes that start the archives archive/ reads, at their offsets.
struct Magic {
  std::int64_t offset;
  std::string_view bytes;
};
constexpr std::array kArchiveMagics = {
    Magic{0, std::string_view("PK\x03\x04", 4)},
    Magic{0, std::string_view("PK\x05\x06", 4)},
    Magic{0, std::string_view("7z\xBC\xAF\x27\x1C", 6)},
    Magic{0, std::string_view("\x1F\x8B", 2)},  // gzip
    Magic{0, std::string_view("\xFD"
                              "7zXZ\x00",
                              6)},                      // xz
    Magic{0, std::string_view("\x28\xB5\x2F\xFD", 4)},  // zstd
    Magic{0, std::string_view("BZh", 3)},               // bzip2
    Magic{0, std::string_view("Rar!\x1A\x07", 6)},
    Magic{257, std::string_view("ustar", 5)},  // tar
};

bool StartsAt(const FileRecord& file, std::int64_t offset, std::string_view bytes) {
  std::array<char, 16> held{};
  const auto count = static_cast<std::int64_t>(bytes.size());
  const os::Transfer got = file.ReadShared(offset, held.data(), count);
  return got.error == 0 && got.count == count &&
         std::string_view(held.data(), bytes.size()) == bytes;
}

// Where the first record of the name table whose first byte is the end
// marker lies, if it does within reach and no signature comes before it.
std::optional<std::int64_t> EndRecord(const FileRecord& file, std::vector<unsigned char>& piece) {
  for (std::int64_t at = 0; at < kNameTableReach; at += kPiece) {
    const os::Transfer got = file.ReadShared(at, piece.data(), kPiece);
    if (got.error != 0 || got.count == 0) return std::nullopt;
    // Names are text: a signature among them tells it is no name table.
    const std::ptrdiff_t signature =
        FindSignature(piece.data(), static_cast<std::size_t>(got.count));
    for (std::int64_t record = 0; record < got.count; record += kRecordLength) {
      if (signature >= 0 && record > signature) return std::nullopt;
      if (piece[static_cast<std::size_t>(record)] == kEndRecordMarker) return at + record;
    }
    if (got.count < kPiece) return std::nullopt;
  }
  return std::nullopt;
}

bool LooksLikePack(const FileRecord& file) {
  std::vector<unsigned char> piece(kPiece + kSignatureLength);
  const std::optional<std::int64_t> end = EndRecord(file, piece);
  if (!end) return false;
  const std::int64_t from = *end + kNameFieldLength;
  for (std::int64_t at = from; at < from + kFirstImageReach; at += kPiece) {
    const os::Transfer got = file.ReadShared(at, piece.data(), kPiece + kSignatureLength - 1);
    if (got.error != 0 || got.count == 0) return false;
    if (FindSignature(piece.data(), static_cast<std::size_t>(got.count)) >= 0) return true;
    if (got.count < kPiece) return false;
  }
  return false;
}

}  // namespace

InputKind KindOfFile(const FileRecord& file) {
  const std::string_view signature(reinterpret_cast<const char*>(kImageSignature),
                                   kSignatureLength);
  if (StartsAt(file, 0, signature)) return InputKind::kImage;
  if (StartsAsArchive(file)) return InputKind::kArchive;
  return LooksLikePack(file) ? InputKind::kPack : InputKind::kOther;
}

bool StartsAsArchive(const FileRecord& file) {
  for (const Magic& magic : kArchiveMagics) {
    if (StartsAt(file, magic.offset, magic.bytes)) return true;
  }
  return false;
}

}  // namespace kestrix

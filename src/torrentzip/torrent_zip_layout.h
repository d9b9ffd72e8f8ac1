// The zip records a TorrentZip is made of, byte by byte, and the fixed
// values that make two zips of the same members identical. Every number is
// little-endian.
#ifndef KESTRIX_TORRENTZIP_TORRENT_ZIP_LAYOUT_H_
#define KESTRIX_TORRENTZIP_TORRENT_ZIP_LAYOUT_H_

#include <cstdint>
#include <vector>

namespace kestrix::torrentzip {

// Local file header: signature (4), version needed (2), flags (2), method
// (2), time (2), date (2), CRC-32 (4), compressed size (4), size (4), name
// length (2), extra length (2); then the name and the deflated bytes.
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr int kLocalHeaderSize = 30;
// Where the CRC-32 and the two sizes sit in a local header, filled in once
// the member is deflated.
inline constexpr int kLocalCrcOffset = 14;

// Central directory header: signature (4), version made by (2), version
// needed (2), flags (2), method (2), time (2), date (2), CRC-32 (4),
// compressed size (4), size (4), name length (2), extra length (2), comment
// length (2), disk (2), internal attributes (2), external attributes (4),
// local header offset (4); then the name.
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr int kCentralHeaderSize = 46;

// End of central directory: signature (4), this disk (2), directory's disk
// (2), entries here (2), entries (2), directory size (4), directory offset
// (4), comment length (2); then the comment.
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr int kEndSize = 22;

// Version 2.0 of the format (deflate), made by MS-DOS (host 0).
inline constexpr std::uint16_t kVersion = 20;
// Bit 1: deflated at the maximum compression.
inline constexpr std::uint16_t kFlags = 2;
inline constexpr std::uint16_t kMethodDeflate = 8;
// 23:32:00 on 24 December 1996 in MS-DOS form.
inline constexpr std::uint16_t kDosTime = 0xBC00;
inline constexpr std::uint16_t kDosDate = 0x2198;

// "TORRENTZIPPED-" and the CRC-32 of the central directory in 8 upper-case
// hex digits.
inline constexpr char kCommentPrefix[] = "TORRENTZIPPED-";
inline constexpr int kCommentSize = sizeof(kCommentPrefix) - 1 + 8;

// The name length field.
inline constexpr std::uint64_t kMostNameBytes = 0xFFFF;

inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace kestrix::torrentzip

#endif  // KESTRIX_TORRENTZIP_TORRENT_ZIP_LAYOUT_H_

// Zips in the TorrentZip form, which ROM managers verify: the same members
// always give the same bytes, so a zip can be checked by its own checksum
// and rebuilt exactly.
#ifndef KESTRIX_TORRENTZIP_TORRENT_ZIP_H_
#define KESTRIX_TORRENTZIP_TORRENT_ZIP_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace kestrix {

struct ZipMember {
  std::string name;                    // member name inside the zip (UTF-8, '/' separated)
  std::span<const std::uint8_t> data;  // its bytes
};

// The most one zip without zip64 holds: a count or size of all ones would
// send a reader looking for a zip64 record. Lower limits may be asked for;
// higher ones are taken as these.
struct TorrentZipLimits {
  std::uint64_t members = 0xFFFE;
  // Bytes of the whole zip, and so of any member in it.
  std::uint64_t bytes = 0xFFFFFFFE;
};

// The TorrentZip form of the members: sorted by lower-case name; deflate
// (zlib level 9, raw window 15 bits, memLevel 8, default strategy); DOS time
// 0xBC00, date 0x2198; general purpose flag 2; version 20 needed and made
// by; no extra fields; comment "TORRENTZIPPED-XXXXXXXX" (upper-case hex
// CRC-32 of the central directory). Same members -> byte-identical bytes.
//
// Refused, before anything is deflated where it can be told: a member of
// more than limits.bytes bytes, or a zip that would be (kFileTooLarge);
// more than limits.members members, or two of the same name (kCannotZip);
// a name of more than 65,535 bytes, or one a zip may not hold: empty, with
// a zero byte or a backslash, beginning with "/" or a drive ("C:"), or with
// an empty, "." or ".." part (kInvalidFilename). A failure about one member
// gives its name as member; none gives a path, which the caller, who knows
// where the zip goes, sets. Memory that runs out is kOutOfMemory.
Result<std::vector<std::uint8_t>> BuildTorrentZip(std::span<const ZipMember> members);
Result<std::vector<std::uint8_t>> BuildTorrentZip(std::span<const ZipMember> members,
                                                  const TorrentZipLimits& limits);

}  // namespace kestrix

#endif  // KESTRIX_TORRENTZIP_TORRENT_ZIP_H_

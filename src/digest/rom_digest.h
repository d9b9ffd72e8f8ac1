// Checksums of a ROM's bytes, as ROM managers list them in DAT files:
// CRC-32 and SHA-1 of the bytes after the 16-byte header (headerless DATs),
// CRC-32 of all of them (headered DATs), and on request MD5, SHA-256 and the
// headered SHA-1. All in one pass over the bytes.
#ifndef KESTRIX_DIGEST_ROM_DIGEST_H_
#define KESTRIX_DIGEST_ROM_DIGEST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ines/ines_header.h"

namespace kestrix {

// The checksums beyond crc32, sha1 and crc32_headered, which are made unless
// turned off.
struct HashSelection {
  // The CRC-32s (of the bytes after the header, and of all of them) and the
  // SHA-1 of the bytes after the header: off only where nothing reports them
  // and no DAT can find the ROM by them (an identification alone).
  bool crc32 = true;
  bool sha1 = true;
  bool md5 = false;            // of the bytes after the header
  bool sha256 = false;         // of the bytes after the header
  bool sha1_headered = false;  // of all the bytes
  // Of all the bytes, made only to look a ROM up in DATs that list MD5 or
  // SHA-256 alone; never asked for on the command line.
  bool md5_headered = false;
  bool sha256_headered = false;

  HashSelection& operator|=(const HashSelection& other);
};

// Reads a comma-separated list of hash names as used on the command line and
// in output ("md5,sha256,sha1_headered"); "crc32", "sha1" and
// "crc32_headered" are accepted and change nothing. Empty items are skipped.
// An unknown name gives no selection, and unknown_name (when given) holds it.
std::optional<HashSelection> ParseHashList(std::string_view list,
                                           std::string* unknown_name = nullptr);

// Every checksum in lower-case hexadecimal.
struct RomHashes {
  std::int64_t length = 0;  // bytes hashed, the header included
  // 16, or 0 for a headerless ROM, whose "headered" checksums are those of
  // all its bytes too.
  int header_length = kHeaderLength;
  // Each empty when its selection turned it off.
  std::string crc32;           // 8 digits, bytes after the header
  std::string sha1;            // 40 digits, bytes after the header
  std::string crc32_headered;  // 8 digits, all bytes
  std::optional<std::string> md5;
  std::optional<std::string> sha256;
  std::optional<std::string> sha1_headered;
  std::optional<std::string> md5_headered;
  std::optional<std::string> sha256_headered;
};

// Hashes a ROM fed in pieces of any size. The first header_length bytes
// fed (16, or 0 for a headerless ROM) are the header; a ROM of fewer bytes
// is hashed as it is (its headerless part is empty). Raises Exception when
// the crypto library refuses a digest.
class RomDigest {
 public:
  explicit RomDigest(HashSelection extra = {}, int header_length = kHeaderLength);
  ~RomDigest();
  RomDigest(const RomDigest&) = delete;
  RomDigest& operator=(const RomDigest&) = delete;

  void Update(std::span<const unsigned char> bytes);
  // The checksums of everything fed; call once, last.
  RomHashes Finish();

 private:
  struct Contexts;
  void UpdateHeader(std::span<const unsigned char> bytes);
  void UpdateBody(std::span<const unsigned char> bytes);

  std::unique_ptr<Contexts> contexts_;
  int header_length_;
  std::int64_t length_ = 0;
  bool crc_ = true;               // whether the CRC-32s are made
  std::uint32_t header_crc_ = 0;  // 0: the CRC-32 of no bytes
  std::uint32_t body_crc_ = 0;
};

// The CRC-32 of bytes, 8 lower-case hexadecimal digits as RomHashes holds
// it; far cheaper than any digest, so it may pick what is worth digesting.
std::string Crc32Hex(std::span<const unsigned char> bytes);

// How many bytes the digests beyond the CRC-32s have been fed, counted over
// every digest and thread since the process began: the work a way of
// hashing costs, told without a clock.
std::int64_t DigestedBytes();

// The checksums of a ROM held in memory.
RomHashes HashRom(std::span<const unsigned char> rom, HashSelection extra = {},
                  int header_length = kHeaderLength);

}  // namespace kestrix

#endif  // KESTRIX_DIGEST_ROM_DIGEST_H_

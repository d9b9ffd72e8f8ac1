// Files Kestrix keeps to spare itself work it did before (a DAT parsed, a
// file written and checked), in $XDG_CACHE_HOME/kestrix, else
// ~/.cache/kestrix. An entry is outside input like any file: it is used
// only when its kind, version and key are the ones asked for and its
// lengths and CRC-32 hold; anything else reads as no entry. Nothing here
// fails aloud: an entry that cannot be read or written is work done again,
// never a changed result.
//
// An entry's bytes: magic (8 bytes), version (4), key length (4), payload
// length (8), CRC-32 of key and payload (4), the key, zero bytes up to the
// next multiple of 8, the payload; numbers little-endian. Read into a
// ReadBuffer, the payload lies on an 8-byte boundary, so that records of
// numbers in it can be used where they lie.
#ifndef KESTRIX_COMMON_CACHE_ENTRY_H_
#define KESTRIX_COMMON_CACHE_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_coding.h"
#include "common/operating_system.h"
#include "common/read_buffer.h"

namespace kestrix {

inline constexpr std::size_t kCacheEntryHeaderSize = 8 + 4 + 4 + 8 + 4;

// Where the payload of an entry with a key of that length starts.
constexpr std::size_t CachePayloadOffset(std::size_t key_length) {
  return (kCacheEntryHeaderSize + key_length + 7) / 8 * 8;
}

// What an entry holds, and in which layout.
struct CacheKind {
  std::string_view magic;  // 8 bytes
  std::uint32_t version;
};

// The cache folder; none when KESTRIX_NO_CACHE is set (to anything but ""
// or "0") or neither XDG_CACHE_HOME nor HOME gives an absolute path.
std::optional<std::string> CacheFolderPath();

std::vector<unsigned char> MakeCacheEntry(const CacheKind& kind, std::span<const unsigned char> key,
                                          std::span<const unsigned char> payload);

// Where the payload lies in the bytes of an entry of that kind and key:
// none when the bytes are not one, whole.
struct PayloadPlace {
  std::size_t offset = 0;
  std::size_t length = 0;
};
std::optional<PayloadPlace> FindCachePayload(std::span<const unsigned char> entry,
                                             const CacheKind& kind,
                                             std::span<const unsigned char> key);

struct CachedPayload {
  // The entry file's bytes (made without being cleared first: they are
  // read over at once).
  ReadBuffer entry;
  PayloadPlace place;
  // When the entry file was last written.
  std::int64_t written_ns = 0;
  std::span<const unsigned char> Payload() const {
    return std::span<const unsigned char>(entry.get() + place.offset, place.length);
  }
};

// The entry file name of the cache folder, when it is one of that kind and
// key (FindCachePayload).
std::optional<CachedPayload> ReadCacheEntry(const std::string& name, const CacheKind& kind,
                                            std::span<const unsigned char> key);

// Makes the entry file name in the cache folder (made when missing, 0700)
// hold an entry of that kind, key and payload: written whole under a
// temporary name, 0600, and then renamed into place.
void WriteCacheEntry(const std::string& name, const CacheKind& kind,
                     std::span<const unsigned char> key, std::span<const unsigned char> payload);

// The entry file name for the file of that identity among the entries
// whose names start with prefix: "PREFIX-DEVICE-INODE", in hex. One entry
// per file, whatever its version.
std::string CacheEntryName(std::string_view prefix, const os::FileIdentity& identity);

// A file's version as a key's bytes, and read back from them.
void PutFileVersion(ByteWriter& writer, const os::FileVersion& version);
os::FileVersion GetFileVersion(ByteReader& reader);

// Whether an entry written at written_ns may speak for a file of this
// version: its bytes and its status last changed before the entry was
// written. A file changed within the clock's resolution of the write could
// have changed after it, with the same times, and is not trusted; for a
// modification time in whole seconds that resolution is taken as two
// seconds.
bool ChangedBefore(const os::FileVersion& version, std::int64_t written_ns);

}  // namespace kestrix

#endif  // KESTRIX_COMMON_CACHE_ENTRY_H_

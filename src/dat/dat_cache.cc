#include "dat/dat_cache.h"

#include <memory>
#include <new>

#include "common/cache_entry.h"
#include "common/text.h"
#include "dat/dat_cache_format.h"

namespace kestrix {
namespace {

// Raised whenever parsing comes to give other games or ROMs for the same
// text, or the payload's layout changes, so that no older entry is used.
constexpr CacheKind kDatCache{"KXDATS\r\n", 2};

// One entry for each file, whatever its version.
std::string EntryName(const os::FileVersion& version) {
  return CacheEntryName("dat", version.identity);
}

std::vector<unsigned char> Key(const os::FileVersion& version, const std::string& path,
                               std::int64_t size_limit) {
  ByteWriter writer;
  PutFileVersion(writer, version);
  writer.Put64(static_cast<std::uint64_t>(size_limit));
  // A DAT without a name of its own is named by its file.
  writer.PutText(ExtractFileName(path));
  return std::move(writer.Bytes());
}

}  // namespace

std::optional<std::vector<DatFile>> ReadCachedDats(const os::FileVersion& version,
                                                   const std::string& path,
                                                   std::int64_t size_limit) {
  std::optional<CachedPayload> cached =
      ReadCacheEntry(EntryName(version), kDatCache, Key(version, path, size_limit));
  if (!cached || !ChangedBefore(version, cached->written_ns)) return std::nullopt;
  try {
    // The DATs use the entry's bytes where they lie, and keep them.
    const std::span<const unsigned char> payload = cached->Payload();
    return DecodeCachedDats(payload, std::make_shared<ReadBuffer>(std::move(cached->entry)));
  } catch (const std::bad_alloc&) {
    // What the entry holds does not fit now; a parse may, a piece at a time.
    return std::nullopt;
  }
}

void CacheDats(const os::FileVersion& version, const std::string& path, std::int64_t size_limit,
               const std::vector<DatFile>& dats) {
  // Nothing is made for a cache that is off.
  if (!CacheFolderPath()) return;
  try {
    const std::optional<std::vector<unsigned char>> payload = EncodeCachedDats(dats);
    if (!payload) return;
    WriteCacheEntry(EntryName(version), kDatCache, Key(version, path, size_limit), *payload);
  } catch (const std::bad_alloc&) {
    // No room to keep it: the next load parses again.
  }
}

}  // namespace kestrix

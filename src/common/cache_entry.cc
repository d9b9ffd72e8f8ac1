#include "common/cache_entry.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <new>

namespace kestrix {
namespace {

// No entry is larger: a file that says more is not read.
constexpr std::int64_t kLargestEntry = std::int64_t{1} << 30;

// ISA-L's CRC-32 (zlib's, several times faster on a large entry). Taken
// in pieces: its length is 64 bits only from some versions on.
std::uint32_t Crc32(std::uint32_t crc, std::span<const unsigned char> bytes) {
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::size_t length = std::min(kPiece, bytes.size() - at);
    crc = ::crc32_gzip_refl(crc, bytes.data() + at, length);
  }
  return crc;
}

// The zero bytes after the key that put the payload on an 8-byte boundary
// of the entry.
std::size_t KeyPadding(std::size_t key_length) {
  return CachePayloadOffset(key_length) - kCacheEntryHeaderSize - key_length;
}

// Closes a handle on every way out.
class ClosedOnExit {
 public:
  explicit ClosedOnExit(os::FileHandle handle) : handle_(handle) {}
  ~ClosedOnExit() { os::CloseFileQuietly(handle_); }
  ClosedOnExit(const ClosedOnExit&) = delete;
  ClosedOnExit& operator=(const ClosedOnExit&) = delete;

 private:
  os::FileHandle handle_;
};

bool IsAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && path->front() == '/';
}

}  // namespace

std::optional<std::string> CacheFolderPath() {
  const std::optional<std::string> off = os::EnvironmentValue("KESTRIX_NO_CACHE");
  if (off && !off->empty() && *off != "0") return std::nullopt;
  if (const std::optional<std::string> cache = os::EnvironmentValue("XDG_CACHE_HOME");
      IsAbsolute(cache)) {
    return *cache + "/kestrix";
  }
  if (const std::optional<std::string> home = os::EnvironmentValue("HOME"); IsAbsolute(home)) {
    return *home + "/.cache/kestrix";
  }
  return std::nullopt;
}

namespace {

// The entry's bytes before its payload.
std::vector<unsigned char> EntryHead(const CacheKind& kind, std::span<const unsigned char> key,
                                     std::span<const unsigned char> payload) {
  ByteWriter writer;
  for (std::size_t i = 0; i < 8; ++i) {
    writer.Put8(i < kind.magic.size() ? static_cast<std::uint8_t>(kind.magic[i]) : 0);
  }
  writer.Put32(kind.version);
  writer.Put32(static_cast<std::uint32_t>(key.size()));
  writer.Put64(payload.size());
  writer.Put32(Crc32(Crc32(0, key), payload));
  writer.PutBytes(key);
  for (std::size_t i = 0; i < KeyPadding(key.size()); ++i) writer.Put8(0);
  return std::move(writer.Bytes());
}

}  // namespace

std::vector<unsigned char> MakeCacheEntry(const CacheKind& kind, std::span<const unsigned char> key,
                                          std::span<const unsigned char> payload) {
  std::vector<unsigned char> entry = EntryHead(kind, key, payload);
  entry.insert(entry.end(), payload.begin(), payload.end());
  return entry;
}

std::optional<PayloadPlace> FindCachePayload(std::span<const unsigned char> entry,
                                             const CacheKind& kind,
                                             std::span<const unsigned char> key) {
  ByteReader reader(entry);
  const std::span<const unsigned char> magic = reader.GetBytes(8);
  const std::uint32_t version = reader.Get32();
  const std::uint32_t key_length = reader.Get32();
  const std::uint64_t payload_length = reader.Get64();
  const std::uint32_t crc = reader.Get32();
  const std::size_t before_payload = std::size_t{key_length} + KeyPadding(key_length);
  if (!reader.Ok() || version != kind.version || key_length != key.size() ||
      reader.Left() < before_payload || payload_length != reader.Left() - before_payload) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    const auto expected = i < kind.magic.size() ? static_cast<unsigned char>(kind.magic[i]) : 0;
    if (magic[i] != expected) return std::nullopt;
  }
  const std::span<const unsigned char> stored_key = reader.GetBytes(key_length);
  const std::span<const unsigned char> padding = reader.GetBytes(KeyPadding(key_length));
  const std::span<const unsigned char> payload = reader.GetBytes(reader.Left());
  if (!reader.Ok() || !std::equal(stored_key.begin(), stored_key.end(), key.begin(), key.end()) ||
      std::any_of(padding.begin(), padding.end(), [](unsigned char b) { return b != 0; }) ||
      Crc32(Crc32(0, stored_key), payload) != crc) {
    return std::nullopt;
  }
  return PayloadPlace{kCacheEntryHeaderSize + before_payload, payload.size()};
}

std::optional<CachedPayload> ReadCacheEntry(const std::string& name, const CacheKind& kind,
                                            std::span<const unsigned char> key) {
  const std::optional<std::string> folder = CacheFolderPath();
  if (!folder) return std::nullopt;
  const os::OpenedFile opened = os::OpenRegularFileForReading(*folder + "/" + name);
  if (opened.failure) return std::nullopt;
  ClosedOnExit closer(opened.handle);
  if (opened.size < static_cast<std::int64_t>(kCacheEntryHeaderSize) ||
      opened.size > kLargestEntry) {
    return std::nullopt;
  }
  try {
    const auto size = static_cast<std::size_t>(opened.size);
    CachedPayload cached;
    cached.entry = ReadBuffer(size);
    // An entry of a large DAT (18 MB for 60,000 games) is filled at once
    // and then used in place: in huge pages it costs a few faults instead of
    // one for each 4 KiB (0.023 s to 0.015 s for a warm info --dat of it).
    os::AdviseHugePages(cached.entry.get(), size);
    const os::Transfer got = os::ReadAt(opened.handle, 0, cached.entry.get(), opened.size);
    if (got.error != 0 || got.count != opened.size) return std::nullopt;
    const std::optional<PayloadPlace> place =
        FindCachePayload(std::span<const unsigned char>(cached.entry.get(), size), kind, key);
    if (!place) return std::nullopt;
    cached.place = *place;
    cached.written_ns = opened.version.modified_ns;
    return cached;
  } catch (const std::bad_alloc&) {
    // Too large to hold now: the work is done again instead.
    return std::nullopt;
  }
}

void WriteCacheEntry(const std::string& name, const CacheKind& kind,
                     std::span<const unsigned char> key, std::span<const unsigned char> payload) {
  const std::optional<std::string> folder_path = CacheFolderPath();
  if (!folder_path) return;
  const os::OpenedFile folder = os::OpenPrivateFolder(*folder_path);
  if (folder.failure) return;
  ClosedOnExit folder_closer(folder.handle);
  std::string temporary;
  const os::OpenedFile file = os::CreatePrivateTemporaryIn(folder.handle, name, temporary);
  if (file.failure) return;
  bool whole = false;
  try {
    // The payload is written from where it is, never copied.
    const std::vector<unsigned char> head = EntryHead(kind, key, payload);
    const auto head_length = static_cast<std::int64_t>(head.size());
    const auto payload_length = static_cast<std::int64_t>(payload.size());
    const os::Transfer wrote = os::WriteAt(file.handle, 0, head.data(), head_length);
    const os::Transfer rest =
        payload.empty() ? os::Transfer{}
                        : os::WriteAt(file.handle, head_length, payload.data(), payload_length);
    whole = wrote.error == 0 && wrote.count == head_length && rest.error == 0 &&
            rest.count == payload_length;
  } catch (const std::bad_alloc&) {
    whole = false;
  }
  const bool closed = os::CloseFile(file.handle) == 0;
  if (!whole || !closed || os::RenameIn(folder.handle, temporary, name) != 0) {
    if (const std::optional<os::FileIdentity> made = os::IdentityIn(folder.handle, temporary)) {
      os::RemoveFileIn(folder.handle, temporary, *made);
    }
  }
}

void PutFileVersion(ByteWriter& writer, const os::FileVersion& version) {
  writer.Put64(version.identity.device);
  writer.Put64(version.identity.inode);
  writer.Put64(static_cast<std::uint64_t>(version.size));
  writer.Put64(static_cast<std::uint64_t>(version.modified_ns));
  writer.Put64(static_cast<std::uint64_t>(version.changed_ns));
}

os::FileVersion GetFileVersion(ByteReader& reader) {
  os::FileVersion version;
  version.identity.device = reader.Get64();
  version.identity.inode = reader.Get64();
  version.size = static_cast<std::int64_t>(reader.Get64());
  version.modified_ns = static_cast<std::int64_t>(reader.Get64());
  version.changed_ns = static_cast<std::int64_t>(reader.Get64());
  return version;
}

bool ChangedBefore(const os::FileVersion& version, std::int64_t written_ns) {
  // Times in whole seconds come from a file system that keeps no finer ones
  // (FAT keeps two): a change a moment later could keep the same time.
  constexpr std::int64_t kSecond = 1'000'000'000;
  const std::int64_t resolution = version.modified_ns % kSecond == 0 ? 2 * kSecond : 1;
  return version.modified_ns + resolution <= written_ns && version.changed_ns < written_ns;
}

namespace {

std::string Hex(std::uint64_t value) {
  std::string hex;
  do {
    hex.insert(hex.begin(), "0123456789abcdef"[value & 15]);
    value >>= 4;
  } while (value != 0);
  return hex;
}

}  // namespace

std::string CacheEntryName(std::string_view prefix, const os::FileIdentity& identity) {
  return std::string(prefix) + "-" + Hex(identity.device) + "-" + Hex(identity.inode);
}

}  // namespace kestrix

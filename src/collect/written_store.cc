#include "collect/written_store.h"

#include <algorithm>
#include <map>
#include <new>

#include "common/byte_coding.h"
#include "common/cache_entry.h"
#include "common/output_folder.h"

namespace kestrix {
namespace {

// Raised whenever what a file's content says changes meaning (the zips'
// layout above all), so that no older store is used.
constexpr CacheKind kWrittenStore{"KXWROTE\n", 2};

std::string EntryName(const OutputFolder& folder) {
  return CacheEntryName("collect", folder.Identity());
}

std::vector<unsigned char> Key(const OutputFolder& folder) {
  ByteWriter writer;
  writer.Put64(folder.Identity().device);
  writer.Put64(folder.Identity().inode);
  return std::move(writer.Bytes());
}

}  // namespace

std::string ContentOf(const CollectedFile& file) {
  if (file.body_sha1.empty()) return {};
  ByteWriter writer;
  writer.Put64(file.bytes.size());
  writer.PutBytes(
      std::span(file.bytes)
          .first(std::min(file.bytes.size(), static_cast<std::size_t>(file.header_length))));
  writer.PutText(file.body_sha1);
  return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

std::string ContentOf(const std::vector<ZipPiece>& pieces) {
  ByteWriter writer;
  writer.Put32(static_cast<std::uint32_t>(pieces.size()));
  for (const ZipPiece& piece : pieces) {
    const std::string content = ContentOf(*piece.file);
    if (content.empty()) return {};
    writer.PutText(piece.name);
    writer.PutText(content);
  }
  return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

void WrittenStore::Load(const OutputFolder& folder) {
  records_.SetLoaded({});
  try {
    LoadFrom(folder);
  } catch (const std::bad_alloc&) {
    // Without the store every file is read, as it always was.
    records_.SetLoaded({});
  }
}

void WrittenStore::LoadFrom(const OutputFolder& folder) {
  const std::optional<CachedPayload> cached =
      ReadCacheEntry(EntryName(folder), kWrittenStore, Key(folder));
  if (!cached) return;
  ByteReader reader(cached->Payload());
  const std::uint32_t count = reader.Get32();
  KeptRecords<Written>::Loaded loaded;
  for (std::uint32_t i = 0; i < count && reader.Ok(); ++i) {
    std::string name = reader.GetText();
    Written written{.version = GetFileVersion(reader), .content = reader.GetText()};
    if (ChangedBefore(written.version, cached->written_ns)) {
      loaded.insert_or_assign(std::move(name), std::move(written));
    }
  }
  // A store that does not add up is no store.
  if (reader.AtEnd()) records_.SetLoaded(std::move(loaded));
}

std::optional<os::FileVersion> WrittenStore::Holds(const OutputFolder& folder,
                                                   const std::string& name,
                                                   std::string_view content) const {
  if (content.empty()) return std::nullopt;
  const Written* found = records_.Find(name);
  if (found == nullptr || found->content != content) return std::nullopt;
  const std::optional<os::FileVersion> now = os::VersionIn(folder.Handle(), name);
  if (!now || *now != found->version) return std::nullopt;
  return now;
}

void WrittenStore::Record(const std::string& name, const os::FileVersion& version,
                          std::string content) {
  if (content.empty()) return;
  try {
    records_.Record(name, Written{version, std::move(content)});
  } catch (const std::bad_alloc&) {
    // Not kept: the next run reads the file.
  }
}

void WrittenStore::Save(const OutputFolder& folder) const {
  if (!records_.Changed() || !CacheFolderPath()) return;
  try {
    SaveTo(folder);
  } catch (const std::bad_alloc&) {
    // The next run reads the files again.
  }
}

void WrittenStore::SaveTo(const OutputFolder& folder) const {
  const std::map<std::string_view, const Written*> all = records_.All();
  ByteWriter writer;
  writer.Put32(static_cast<std::uint32_t>(all.size()));
  for (const auto& [name, written] : all) {
    writer.PutText(name);
    PutFileVersion(writer, written->version);
    writer.PutText(written->content);
  }
  WriteCacheEntry(EntryName(folder), kWrittenStore, Key(folder), writer.Bytes());
}

}  // namespace kestrix

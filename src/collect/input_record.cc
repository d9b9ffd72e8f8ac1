#include "collect/input_record.h"

#include <map>
#include <new>
#include <utility>

#include "common/byte_coding.h"
#include "common/cache_entry.h"
#include "common/output_folder.h"

namespace kestrix {
namespace {

// Raised whenever what a record says changes meaning, so that no older
// record is used.
constexpr CacheKind kInputRecord{"KXINPUT\n", 3};
// The kind of an input not told.
constexpr std::uint8_t kNoKind = 0xFF;

std::string EntryName(const OutputFolder& folder) {
  return CacheEntryName("inputs", folder.Identity());
}

std::string VersionKey(const os::FileVersion& version) {
  ByteWriter writer;
  PutFileVersion(writer, version);
  return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

}  // namespace

std::vector<unsigned char> InputRecordKey(const OutputFolder& folder, HeaderChoice header,
                                          const std::vector<std::string>& dat_paths,
                                          const DatLibrary& dats) {
  ByteWriter writer;
  writer.Put64(folder.Identity().device);
  writer.Put64(folder.Identity().inode);
  writer.Put8(static_cast<std::uint8_t>(header));
  writer.Put32(static_cast<std::uint32_t>(dat_paths.size()));
  for (const std::string& path : dat_paths) {
    // A DAT file by its version; a folder of DATs by its identity, with the
    // DATs' own names and counts below.
    const os::OpenedFile opened = os::OpenRegularFileForReading(path);
    if (!opened.failure) {
      os::CloseFileQuietly(opened.handle);
      writer.Put8(1);
      PutFileVersion(writer, opened.version);
    } else if (const std::optional<os::FileIdentity> identity = os::IdentityOfPath(path)) {
      writer.Put8(2);
      writer.Put64(identity->device);
      writer.Put64(identity->inode);
    } else {
      writer.Put8(0);
    }
  }
  writer.Put32(static_cast<std::uint32_t>(dats.Dats().size()));
  for (const DatFile& dat : dats.Dats()) {
    writer.PutText(dat.Name());
    writer.Put64(dat.Roms().size());
    writer.Put64(dat.Games().size());
  }
  return std::move(writer.Bytes());
}

void InputRecord::Load(const OutputFolder& folder, std::vector<unsigned char> key) {
  key_ = std::move(key);
  records_.SetLoaded({});
  try {
    LoadFrom(folder);
  } catch (const std::bad_alloc&) {
    // Without the record every input is read, as it always was.
    records_.SetLoaded({});
  }
}

void InputRecord::LoadFrom(const OutputFolder& folder) {
  const std::optional<CachedPayload> cached = ReadCacheEntry(EntryName(folder), kInputRecord, key_);
  if (!cached) return;
  ByteReader reader(cached->Payload());
  const std::uint32_t count = reader.Get32();
  KeptRecords<RecordedInput>::Loaded loaded;
  for (std::uint32_t i = 0; i < count && reader.Ok(); ++i) {
    const os::FileVersion version = GetFileVersion(reader);
    RecordedInput input;
    if (const std::uint8_t kind = reader.Get8(); kind != kNoKind) {
      input.kind = static_cast<InputKind>(kind);
    }
    input.match.game = reader.GetText();
    input.match.rom = reader.GetText();
    input.match.status = reader.GetText();
    input.match.headered = reader.Get8() != 0;
    input.match.source = reader.GetText();
    input.match.dat_index = reader.Get64();
    input.match.rom_index = reader.Get64();
    const std::uint8_t header = reader.Get8();
    input.header = static_cast<HeaderWritten>(header);
    input.name = reader.GetText();
    input.content = reader.GetText();
    if (!reader.Ok() || header > static_cast<std::uint8_t>(HeaderWritten::kNone) ||
        (input.kind && *input.kind != InputKind::kImage && *input.kind != InputKind::kOther)) {
      break;
    }
    if (ChangedBefore(version, cached->written_ns)) {
      loaded.insert_or_assign(VersionKey(version), std::move(input));
    }
  }
  // A record that does not add up is no record.
  if (reader.AtEnd()) records_.SetLoaded(std::move(loaded));
}

const RecordedInput* InputRecord::Find(const os::FileVersion& version) const {
  if (records_.NoneLoaded()) return nullptr;
  return records_.Find(VersionKey(version));
}

void InputRecord::Record(const os::FileVersion& version, RecordedInput input) {
  if (input.content.empty()) return;
  try {
    records_.Record(VersionKey(version), std::move(input));
  } catch (const std::bad_alloc&) {
    // Not kept: the next run reads the input.
  }
}

void InputRecord::Save(const OutputFolder& folder) const {
  if (!records_.Changed() || !CacheFolderPath()) return;
  try {
    SaveTo(folder);
  } catch (const std::bad_alloc&) {
    // The next run reads the inputs again.
  }
}

void InputRecord::SaveTo(const OutputFolder& folder) const {
  const std::map<std::string_view, const RecordedInput*> all = records_.All();
  ByteWriter writer;
  writer.Put32(static_cast<std::uint32_t>(all.size()));
  for (const auto& [version, input] : all) {
    writer.PutBytes(
        std::span(reinterpret_cast<const unsigned char*>(version.data()), version.size()));
    writer.Put8(input->kind ? static_cast<std::uint8_t>(*input->kind) : kNoKind);
    writer.PutText(input->match.game);
    writer.PutText(input->match.rom);
    writer.PutText(input->match.status);
    writer.Put8(input->match.headered ? 1 : 0);
    writer.PutText(input->match.source);
    writer.Put64(input->match.dat_index);
    writer.Put64(input->match.rom_index);
    writer.Put8(static_cast<std::uint8_t>(input->header));
    writer.PutText(input->name);
    writer.PutText(input->content);
  }
  WriteCacheEntry(EntryName(folder), kInputRecord, key_, writer.Bytes());
}

}  // namespace kestrix

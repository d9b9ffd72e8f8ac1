#include "collect/collect_walk.h"

#include <algorithm>
#include <optional>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/operating_system.h"
#include "common/output_folder.h"
#include "common/text.h"
#include "common/whole_file.h"
#include "common/work_pool.h"
#include "extract/written_check.h"
#include "ident/describe_pack.h"
#include "inputs/input_files.h"

namespace kestrix {
namespace {

// The loose files read and written in one go: enough to keep both cores
// busy, few enough that the bytes of archive members held meanwhile stay
// small.
constexpr std::size_t kGatheredFiles = 64;
constexpr std::int64_t kGatheredBytes = 32 * 1024 * 1024;
// The largest loose file read whole: far beyond any NES ROM.
constexpr std::int64_t kLargestLooseFile = 64 * 1024 * 1024;

bool IsCut(const ImageDescription& description) {
  return std::any_of(
      description.warnings.begin(), description.warnings.end(), [](const std::string& warning) {
        return warning == kCutByNextImageWarning || warning == kCutByEndOfPackWarning;
      });
}

// Reads size bytes from the file's start straight into data: the file is
// read once, so going through the read-ahead would copy it twice and read
// it in growing pieces.
void ReadWhole(FileRecord& file, unsigned char* data, std::int64_t size) {
  std::int64_t done = 0;
  while (done < size) {
    const std::int64_t got = file.ReadUnbuffered(data + done, size - done);
    if (got <= 0) throw EInOutError(FailureKind::kReadBeyondEndOfFile, file.Path());
    done += got;
  }
}

// The owner of a claim on a name that no DAT names.
constexpr std::size_t kNoDat = static_cast<std::size_t>(-1);

// The name as a file system that ignores case sees it: ASCII letters in
// lower case.
std::string LowerCase(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return name;
}

// Whether name may be a file's in a folder: a DAT may give none, or one
// that means the folder or its parent.
bool IsFileName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// name with " (2)", " (3)"... before its extension.
std::string Numbered(const std::string& name, int number) {
  const std::string extension = ExtractFileExt(name);
  return name.substr(0, name.size() - extension.size()) + " (" + std::to_string(number) + ")" +
         extension;
}

}  // namespace

CollectWalk::CollectWalk(const CollectRequest& request, CollectObserver& observer,
                         CollectReport& report, InputFiles& inputs, const OutputFolder& folder,
                         const OutputFolder* unknown)
    : request_(request),
      observer_(observer),
      report_(report),
      inputs_(inputs),
      folder_(folder),
      unknown_(unknown),
      input_folders_listed_(!request.fixdat.empty()),
      threads_(request.two_threads ? PoolThreadCount(2) : 1),
      rooms_(static_cast<std::size_t>(threads_)) {
  store_.Load(folder_);
  uses_record_ = !request.zip;
  if (uses_record_) {
    record_.Load(folder_,
                 InputRecordKey(folder_, request_.header, request_.dat_paths, request_.dats));
  }
}

void CollectWalk::Run() {
  InputWalkOptions options;
  for (const OutputFolder* folder : {&folder_, unknown_}) {
    if (folder == nullptr) continue;
    options.skip_folders.push_back(folder->Identity());
  }
  if (uses_record_ && !record_.Empty()) {
    // A file the record knows needs no opening to tell what it is.
    options.known_kind = [this](const os::FileVersion& version) -> std::optional<InputKind> {
      const RecordedInput* recorded = record_.Find(version);
      return recorded == nullptr ? std::nullopt : recorded->kind;
    };
  }
  const Status walked =
      WalkInputs(request_.inputs, options, [this](const InputFile& input) { return Visit(input); });
  Flush();
  if (!walked.ok()) InputFailed(walked.failure());
  // Games of several ROMs that the inputs hold only in part are zipped with
  // what was found.
  for (PendingGame& game : pending_) WritePending(game);
  pending_.clear();
  store_.Save(folder_);
  if (uses_record_) record_.Save(folder_);
}

Status CollectWalk::Visit(const InputFile& input) {
  if (input.failure) {
    Flush();
    InputFailed(*input.failure);
    return Status();
  }
  // No output (the fixdat above all, written at the end) may replace a
  // file read; one deep in a folder is known only once the walk reaches it.
  // A file reached through a link to the folder could be one collect writes.
  if (input.archive.empty()) {
    if (input.version) {
      inputs_.AddFile(input.version->identity);
    } else {
      inputs_.Add(input.path);
    }
  } else if (input.archive != last_archive_) {
    inputs_.Add(input.archive);
    last_archive_ = input.archive;
  }
  const InputRead how = HowToRead(input, false);
  if (how == InputRead::kPack) {
    Flush();
    ReadPack(input);
    return Status();
  }
  GatheredFile loose{.path = input.path,
                     .source = input.archive.empty() ? input.path : input.archive,
                     .member = input.member,
                     .how = how,
                     .kind = input.named ? std::nullopt : std::optional(input.kind),
                     .version = input.version};
  if (input.file->HoldsItsBytes()) {
    // The walk lets go of a member's bytes once it moves on.
    FileRecord& member = *input.file;
    std::optional<Failure> failure = member.OpenForReading();
    if (!failure) {
      try {
        ScopedClose closer(member);
        const std::int64_t size = member.Size();
        if (how == InputRead::kUnknownFile && !request_.dats.MayNameFileOfSize(size)) {
          ++report_.passed_over;
          return Status();
        }
        if (size > kLargestLooseFile) throw EInOutError(FailureKind::kFileTooLarge, input.path);
        loose.held.resize(static_cast<std::size_t>(size));
        member.ReadFull(loose.held.data(), size);
        closer.Close();
        loose.holds = true;
        gathered_bytes_ += size;
      } catch (const Exception& error) {
        failure = error.failure();
      }
    }
    if (failure) {
      Flush();
      InputFailed(*failure);
      return Status();
    }
  }
  gathered_.push_back(std::move(loose));
  if (gathered_.size() >= kGatheredFiles || gathered_bytes_ >= kGatheredBytes) Flush();
  return Status();
}

void CollectWalk::Flush() {
  if (gathered_.empty()) return;
  std::vector<GatheredFile> files = std::move(gathered_);
  gathered_.clear();
  gathered_bytes_ = 0;
  std::size_t next = 0;
  RunInOrder<std::size_t, GatheredRead>(
      threads_,
      [&]() -> std::optional<std::size_t> {
        if (next == files.size()) return std::nullopt;
        return next++;
      },
      [&](int worker, const std::size_t& index) { return Read(worker, files[index]); },
      [&](std::size_t& index, GatheredRead& read) {
        Deliver(files[index], read);
        observer_.FilesCollected(++files_delivered_);
      });
}

CollectWalk::GatheredRead CollectWalk::Read(int worker, const GatheredFile& loose) {
  GatheredRead read;
  FileRecord file;
  file.Bind(loose.path);
  std::span<const unsigned char> bytes(loose.held);
  if (!loose.holds && uses_record_ && !record_.Empty()) {
    // Known from an earlier run, and its file there: nothing to open.
    read.version = loose.version;
    if (const RecordedInput* recorded = read.version ? record_.Find(*read.version) : nullptr) {
      if (std::optional<PreparedFile> there = KnownThere(*recorded)) {
        read.recorded = recorded;
        read.prepared = std::move(there);
        return read;
      }
    }
  }
  if (!loose.holds) {
    if (std::optional<Failure> failure = file.OpenForReading()) {
      read.file = std::move(*failure);
      return read;
    }
    read.version = file.OpenedVersion();
    try {
      ScopedClose closer(file);
      const std::int64_t size = file.Size();
      if (loose.how == InputRead::kUnknownFile && !request_.dats.MayNameFileOfSize(size)) {
        read.passed_over = true;
        return read;
      }
      if (size > kLargestLooseFile) throw EInOutError(FailureKind::kFileTooLarge, loose.path);
      read.bytes.resize(static_cast<std::size_t>(size));
      ReadWhole(file, read.bytes.data(), size);
      closer.Close();
    } catch (const Exception& error) {
      read.file = FileDescription{.completion = error.failure()};
      return read;
    }
    bytes = read.bytes;
  }
  file.Bind(loose.path);
  file.ServeFromMemory(bytes);
  read.file = DescribeBoundImageFile(
      file, {.dats = &request_.dats}, rooms_[static_cast<std::size_t>(worker)],
      loose.how == InputRead::kUnknownFile ? LooseFile::kHeaderless : LooseFile::kByName);
  // The file of an entry is written and checked here, beside the others;
  // it takes its name when its turn comes.
  if (const ImageDescription* description = DescriptionIn(read.file);
      description && description->dat) {
    read.prepared = PrepareEntry(*description, bytes);
  }
  return read;
}

std::optional<CollectWalk::PreparedFile> CollectWalk::KnownThere(
    const RecordedInput& recorded) const {
  // The DATs are the ones the record was made with (its key); the entry is
  // still the one it names.
  const DatMatch& match = recorded.match;
  const std::vector<DatFile>& dats = request_.dats.Dats();
  if (match.dat_index >= dats.size() || match.rom_index >= dats[match.dat_index].Roms().size()) {
    return std::nullopt;
  }
  const DatRom& entry = dats[match.dat_index].Roms()[match.rom_index];
  if (entry.name != match.rom || entry.game != match.game ||
      dats[match.dat_index].Name() != match.source ||
      SafeUtf8FileName(entry.name) != recorded.name) {
    return std::nullopt;
  }
  const std::optional<os::FileVersion> seen =
      store_.Holds(folder_, recorded.name, recorded.content);
  if (!seen) return std::nullopt;
  PreparedFile prepared(folder_, recorded.name, recorded.header);
  prepared.content = recorded.content;
  prepared.already_there = true;
  prepared.by_record = true;
  prepared.seen = seen;
  return prepared;
}

void CollectWalk::CollectedByRecord(const GatheredFile& loose, GatheredRead& read) {
  const RecordedInput& recorded = *read.recorded;
  // What the record holds of it stays as it is.
  ++report_.inputs_unread;
  const DatMatch& match = recorded.match;
  CollectedImage image{.source = loose.source, .member = loose.member, .row = 0};
  image.match = match;
  const std::pair<std::size_t, std::size_t> key{match.dat_index, match.rom_index};
  CollectCounts& counts = report_.counts[match.dat_index];
  if (collected_.contains(key)) {
    image.header = recorded.header;
    image.outcome = CollectOutcome::kDuplicate;
    ++counts.duplicates;
    observer_.ImageCollected(image);
    return;
  }
  Finish(folder_, *read.prepared, image, ClaimOf(match));
  if (image.outcome == CollectOutcome::kAlreadyThere) {
    collected_.insert(key);
    report_.audit.FoundEntry(match, image.path);
    ++counts.already_there;
  }
  observer_.ImageCollected(image);
}

void CollectWalk::Deliver(GatheredFile& loose, GatheredRead& read) {
  if (read.recorded != nullptr) {
    CollectedByRecord(loose, read);
    return;
  }
  if (read.passed_over) {
    ++report_.passed_over;
    return;
  }
  if (!read.file.ok() && read.file.failure().kind == FailureKind::kNotAnImage) {
    ++report_.passed_over;
    return;
  }
  if (const Failure* failure = FailureIn(read.file)) {
    InputFailed(*failure);
    return;
  }
  const std::span<const unsigned char> bytes =
      loose.holds ? std::span<const unsigned char>(loose.held) : read.bytes;
  const std::string unknown_name =
      ExtractFileName(loose.member.empty() ? loose.path : loose.member);
  const ImageDescription& description = read.file->description;
  const CollectOutcome outcome = Collected(
      loose.source, loose.member, 0, description, bytes,
      [&] { return SafeUtf8FileName(unknown_name); }, read.prepared ? &*read.prepared : nullptr);
  // What a file on disk gave is kept for the next run, which then needs to
  // read neither it nor its file in the folder.
  if (uses_record_ && read.version && description.dat && read.prepared &&
      (outcome == CollectOutcome::kNew || outcome == CollectOutcome::kAlreadyThere ||
       outcome == CollectOutcome::kDuplicate)) {
    record_.Record(*read.version, RecordedInput{.kind = loose.kind,
                                                .match = *description.dat,
                                                .header = read.prepared->header,
                                                .name = read.prepared->name,
                                                .content = read.prepared->content});
  }
}

void CollectWalk::ReadPack(const InputFile& input) {
  FileRecord& pack = *input.file;
  GameList list;
  std::vector<unsigned char> rom;
  const Result<DescribedPack> described = DescribeBoundPack(
      pack, list, observer_.PackScan(input.path), {.dats = &request_.dats},
      [&](int index, const GameRow& row, const ImageDescription* description) {
        if (description != nullptr) {
          rom.resize(static_cast<std::size_t>(description->hashes.length));
          const os::Transfer got =
              pack.ReadShared(row.offset, rom.data(), description->hashes.length);
          if (got.error != 0) throw EInOutError(FailureFromErrno(got.error, input.path));
          rom.resize(static_cast<std::size_t>(got.count));
          Collected(
              input.archive.empty() ? input.path : input.archive, input.member, index + 1,
              *description, rom, [&] { return row_names_.For(row, index + 1); }, nullptr);
        }
        observer_.RowsCollected(index + 1, list.Count());
      });
  if (!described.ok()) {
    InputFailed(described.failure());
  } else if (const Failure* failure = FailureIn(described->rows)) {
    InputFailed(*failure);
  } else if (!described->listing.ok()) {
    InputFailed(described->listing.failure());
  }
}

CollectOutcome CollectWalk::Collected(const std::string& source, const std::string& member, int row,
                                      const ImageDescription& description,
                                      std::span<const unsigned char> rom,
                                      const std::function<std::string()>& unknown_name,
                                      PreparedFile* prepared) {
  CollectedImage image{.source = source, .member = member, .row = row};
  if (!description.dat) {
    ++report_.not_in_dats;
    image.outcome = CollectOutcome::kNotInDats;
    if (unknown_ != nullptr) {
      const CollectedFile file = MakeCollectedFile(
          description, rom,
          request_.header == HeaderChoice::kNone ? HeaderChoice::kNone : HeaderChoice::kOwn,
          nullptr, nullptr);
      image.cut_short = IsCut(description);
      if (image.cut_short) ++report_.cut_short;
      PreparedFile written = PrepareUnknown(unknown_name(), file);
      Finish(*unknown_, written, image, {.owner = {kNoDat, report_.not_in_dats}, .game = {}});
      if (image.outcome == CollectOutcome::kNew || image.outcome == CollectOutcome::kAlreadyThere) {
        image.outcome = CollectOutcome::kNotInDats;
      }
    }
    observer_.ImageCollected(image);
    return image.outcome;
  }

  const DatMatch& match = *description.dat;
  image.match = match;
  const std::pair<std::size_t, std::size_t> key{match.dat_index, match.rom_index};
  CollectCounts& counts = report_.counts[match.dat_index];
  std::optional<PreparedFile> made_here;
  if (prepared == nullptr) {
    made_here = PrepareEntry(description, rom);
    prepared = &*made_here;
  }
  if (collected_.contains(key)) {
    RemoveTemporary(folder_, prepared->written);
    image.header = prepared->header;
    image.outcome = CollectOutcome::kDuplicate;
    ++counts.duplicates;
    observer_.ImageCollected(image);
    return image.outcome;
  }
  if (prepared->held) {
    // Told, and its outcome known, once the game's last ROM comes.
    Pend(match, *prepared, std::move(image));
    return CollectOutcome::kNew;
  }
  Finish(folder_, *prepared, image, ClaimOf(match));
  if (image.outcome == CollectOutcome::kNew || image.outcome == CollectOutcome::kAlreadyThere) {
    collected_.insert(key);
    report_.audit.FoundEntry(match, image.path);
    ++(image.outcome == CollectOutcome::kNew ? counts.added : counts.already_there);
  }
  observer_.ImageCollected(image);
  return image.outcome;
}

CollectWalk::PreparedFile CollectWalk::PrepareEntry(const ImageDescription& description,
                                                    std::span<const unsigned char> rom) const {
  const DatMatch& match = *description.dat;
  const DatRom& entry = request_.dats.EntryOf(match);
  CollectedFile file = MakeCollectedFile(description, rom, request_.header, &entry, &match);
  if (!request_.zip) return Prepare(folder_, SafeUtf8FileName(entry.name), file);
  const DatFile& dat = request_.dats.Dats()[match.dat_index];
  const DatGame& game = GameOfRom(dat, match.rom_index);
  if (RequiredRoms(dat, game) > 1) {
    PreparedFile held(folder_, GameZipName(game), file.header);
    held.held = std::move(file);
    return held;
  }
  return PrepareZip(GameZipName(game), file.header, {{std::string(entry.name), &file}});
}

CollectWalk::PreparedFile CollectWalk::Prepare(const OutputFolder& folder, std::string name,
                                               const CollectedFile& file) const {
  PreparedFile prepared(folder, std::move(name), file.header);
  if (!IsFileName(prepared.name)) {
    prepared.written.outcome = {
        .failure = MakeFailure(FailureKind::kInvalidFilename, folder.PathOf(prepared.name)),
        .cannot_create = true};
    return prepared;
  }
  // What is there already needs no writing, even when it is an input.
  if (&folder == &folder_) prepared.content = ContentOf(file);
  FindThere(prepared, file.bytes);
  if (prepared.already_there) return prepared;
  const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  prepared.written = WriteTemporaryIn(folder, prepared.name, bytes, [&](FileRecord& output) {
    if (file.checksums_known && ReadsBackAs(output, file.bytes)) return true;
    prepared.mismatches =
        CheckWrittenFile(output, file.expected.View(), file.headered_check, file.header_length);
    return prepared.mismatches.empty();
  });
  return prepared;
}

void CollectWalk::FindThere(PreparedFile& prepared, std::span<const unsigned char> bytes) const {
  const OutputFolder& folder = *prepared.folder;
  if (std::optional<os::FileVersion> recorded =
          store_.Holds(folder, prepared.name, prepared.content)) {
    prepared.already_there = true;
    prepared.by_record = true;
    prepared.seen = recorded;
    return;
  }
  const std::optional<os::FileVersion> before =
      prepared.content.empty() ? std::nullopt : os::VersionIn(folder.Handle(), prepared.name);
  if (!FolderHoldsExactly(folder, prepared.name, bytes)) return;
  prepared.already_there = true;
  // A file that changed while it was read may not hold what was read.
  if (before && before == os::VersionIn(folder.Handle(), prepared.name)) prepared.seen = before;
}

CollectWalk::NameClaim CollectWalk::ClaimOf(const DatMatch& match) const {
  if (!request_.zip) return {.owner = {match.dat_index, match.rom_index}, .game = match.game};
  const DatGame& game = GameOfRom(request_.dats.Dats()[match.dat_index], match.rom_index);
  return {.owner = {match.dat_index, game.first_rom}, .game = std::string(game.name)};
}

void CollectWalk::Finish(const OutputFolder& folder, PreparedFile& prepared, CollectedImage& image,
                         const NameClaim& claim) {
  image.path = folder.PathOf(prepared.name);
  image.header = prepared.header;
  const WholeFileWrite& outcome = prepared.written.outcome;
  const bool one_folder = unknown_ != nullptr && unknown_->Identity() == folder_.Identity();
  std::map<std::string, NameClaim>& claims =
      &folder == &folder_ || one_folder ? folder_claims_ : unknown_claims_;
  const std::string folded = LowerCase(prepared.name);
  if (const auto taken = claims.find(folded);
      taken != claims.end() && taken->second.owner != claim.owner) {
    RemoveTemporary(folder, prepared.written);
    image.outcome = CollectOutcome::kNameTaken;
    image.taken_by = taken->second.game;
    ++report_.name_taken;
    return;
  }
  // An image in no DAT never takes the place of a file there.
  const os::ExistingName existing =
      claim.owner.first == kNoDat ? os::ExistingName::kKeep : os::ExistingName::kReplace;
  if (prepared.already_there) {
    image.outcome = CollectOutcome::kAlreadyThere;
  } else if (outcome.refused_by_check) {
    image.outcome = CollectOutcome::kDiffers;
    image.mismatches = std::move(prepared.mismatches);
    ++report_.differing;
  } else if (outcome.failure) {
    image.outcome = outcome.cannot_create ? CollectOutcome::kCannotCreate : CollectOutcome::kFailed;
    ++(outcome.cannot_create ? report_.cannot_create : report_.failed);
    image.failure = outcome.failure;
  } else if (std::optional<Failure> refusal = RefuseInput(folder, prepared.name)) {
    RemoveTemporary(folder, prepared.written);
    image.outcome = CollectOutcome::kCannotCreate;
    image.failure = std::move(refusal);
    ++report_.cannot_create;
  } else if (std::optional<Failure> failure =
                 NameTemporary(folder, prepared.written, prepared.name, existing)) {
    image.outcome = CollectOutcome::kCannotCreate;
    image.failure = std::move(failure);
    ++report_.cannot_create;
  } else {
    image.outcome = CollectOutcome::kNew;
  }
  if (image.outcome == CollectOutcome::kNew || image.outcome == CollectOutcome::kAlreadyThere) {
    claims.emplace(folded, claim);
    Remember(folder, prepared, image.outcome);
  }
}

std::optional<Failure> CollectWalk::RefuseInput(const OutputFolder& folder,
                                                const std::string& name) {
  if (!input_folders_listed_) {
    for (const std::string& path : request_.inputs) inputs_.AddFilesIn(path);
    input_folders_listed_ = true;
  }
  return inputs_.RefuseOutputIn(folder, name);
}

void CollectWalk::Remember(const OutputFolder& folder, const PreparedFile& prepared,
                           CollectOutcome outcome) {
  if (&folder != &folder_ || prepared.content.empty()) return;
  if (outcome == CollectOutcome::kAlreadyThere) {
    // A file the store told is kept there as it was.
    if (prepared.by_record) {
      ++report_.already_there_unread;
    } else if (prepared.seen) {
      store_.Record(prepared.name, *prepared.seen, prepared.content);
    }
    return;
  }
  // The file named is the one written, as it stands once named.
  const std::optional<os::FileVersion> now = os::VersionIn(folder.Handle(), prepared.name);
  if (now && now->identity == prepared.written.identity) {
    store_.Record(prepared.name, *now, prepared.content);
  }
}

void CollectWalk::InputFailed(const Failure& failure) {
  ++report_.unread;
  if (failure.kind == FailureKind::kOutOfMemory) ++report_.unread_for_memory;
  report_.audit.InputNotRead();
  observer_.InputFailed(failure);
}

CollectWalk::PreparedFile CollectWalk::PrepareUnknown(const std::string& name,
                                                      const CollectedFile& file) {
  std::string given = name;
  bool already_there = false;
  for (int number = 2;; given = Numbered(name, number++)) {
    if (unknown_names_.contains(LowerCase(given))) continue;
    // A name no file can have is told as Prepare tells it.
    if (!IsFileName(given)) break;
    const os::OpenedFile there = os::CheckNameIn(unknown_->Handle(), given, unknown_->PathOf(given),
                                                 std::nullopt, os::ExistingName::kKeep);
    if (!there.name_taken) break;
    if (FolderHoldsExactly(*unknown_, given, file.bytes)) {
      already_there = true;
      break;
    }
  }
  unknown_names_.insert(LowerCase(given));
  if (!already_there) return Prepare(*unknown_, std::move(given), file);
  PreparedFile prepared(*unknown_, std::move(given), file.header);
  prepared.already_there = true;
  return prepared;
}

}  // namespace kestrix

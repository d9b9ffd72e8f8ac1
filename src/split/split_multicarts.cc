#include "split/split_multicarts.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

#include "common/file_record.h"
#include "common/game_list.h"
#include "common/output_folder.h"
#include "common/work_pool.h"
#include "dat/dat_library.h"
#include "digest/rom_digest.h"
#include "extract/output_names.h"
#include "inputs/input_files.h"
#include "inputs/input_walk.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"
#include "split/chip_list.h"
#include "split/game_file.h"
#include "split/image_bytes.h"
#include "split/nrom_header.h"
#include "split/split_index.h"

namespace kestrix {
namespace {

std::string GameFileName(const std::string& rom_name) {
  std::string name = SafeUtf8FileName(rom_name);
  if (!HasNesExtension(name)) name += ".nes";
  return name;
}

class Splitter {
 public:
  Splitter(const SplitRequest& request, SplitObserver& observer)
      : request_(request), observer_(observer), index_(*request.dats) {
    inputs_.AddAll(request.inputs);
    inputs_.AddAll(request.dat_paths);
  }
  ~Splitter() { StopWriter(); }
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;

  Result<SplitReport> Run() {
    if (!request_.chips.empty()) {
      Result<ChipList> chips = ChipList::Read(request_.chips);
      if (!chips) return chips.failure();
      chips_ = std::move(*chips);
    }
    if (std::optional<Failure> failure = folder_.Open(request_.folder, true)) return *failure;
    InputWalkOptions options;
    if (const std::optional<os::FileIdentity> output = os::IdentityIn(folder_.Handle(), ".")) {
      options.skip_folders.push_back(*output);
    }
    const Status walked =
        WalkInputs(request_.inputs, options, [&](const InputFile& input) { return Visit(input); });
    const Status finished = Finish();
    StopWriter();
    if (!walked) return walked.failure();
    if (!finished) return finished.failure();
    return report_;
  }

 private:
  // An image searched, whose games are being written from its buffer.
  struct Writing {
    MulticartSplit split;
    std::vector<FoundGame> found;
    ImageBytes* image = nullptr;
    std::optional<Failure> failure = {};
  };

  Status Visit(const InputFile& input) {
    if (input.failure || input.file == nullptr) {
      ++report_.unreadable;
      return Tell(input.failure);
    }
    if (input.kind == InputKind::kOther) {
      ++report_.passed_over;
      return Status();
    }
    if (input.kind == InputKind::kPack) return VisitPack(input);
    FileRecord& file = *input.file;
    if (std::optional<Failure> failure = file.OpenForReading()) {
      ++report_.unreadable;
      return Tell(failure);
    }
    ScopedClose closer(file);
    const Status split = SplitImage(input.path, file, 0);
    if (!split) return split;
    return Capture([&] { closer.Close(); });
  }

  // Each image a pack lists is searched as a file of its own would be.
  Status VisitPack(const InputFile& input) {
    GameList list;
    ScanHost quiet;
    const Result<PackListing> scan = ListBoundPack(*input.file, list, quiet);
    if (!scan.ok()) {
      ++report_.unreadable;
      return Tell(scan.failure());
    }
    if (std::optional<Failure> failure = input.file->OpenForReading()) {
      ++report_.unreadable;
      return Tell(failure);
    }
    ScopedClose closer(*input.file);
    for (int row = 0; row < list.Count(); ++row) {
      const std::int32_t offset = list[row].offset;
      if (offset == kNoOffset) continue;
      const Status split =
          SplitImage(input.path + " row " + std::to_string(row + 1), *input.file, offset);
      if (!split) return split;
    }
    if (!scan->completion.ok()) {
      ++report_.unreadable;
      return Tell(scan->completion.failure());
    }
    return Capture([&] { closer.Close(); });
  }

  // Reads the image at offset of the open file into the buffer the writing
  // of the image before does not use, searches it, and hands it on.
  Status SplitImage(const std::string& path, FileRecord& file, std::int64_t offset) {
    ImageBytes& image = images_[next_buffer_];
    const Status read = Capture([&] { ReadImage(file, image, offset); });
    if (!read) {
      if (read.failure().kind == FailureKind::kOutOfMemory) return read;
      ++report_.unreadable;
      return Tell(read.failure());
    }
    Result<MulticartSearch> search =
        Capture([&] { return SearchMulticart(image.roms, index_, *request_.dats); });
    if (!search) return search.failure();
    ++report_.images;
    Result<std::vector<ChipFind>> chips = Capture([&] { return FindChips(image, *search); });
    if (!chips) return chips.failure();
    Writing next{.split = {.path = path,
                           .mapper = image.mapper,
                           .candidates = std::move(search->candidates),
                           .distinct_games = search->DistinctGames(),
                           .chips = std::move(*chips)},
                 .found = std::move(search->games),
                 .image = &image};
    if (Status finished = Finish(); !finished) return finished;
    next_buffer_ ^= 1;
    // On two cores the games are written while the next image is read and
    // searched, by one job that takes each image as it is handed over.
    if (!writer_started_ && SecondThreadWorthwhile()) {
      writer_started_ = writer_.Start([this] { WriteHandedOver(); });
    }
    if (!writer_started_) {
      writing_ = std::move(next);
      WriteAll(*writing_);
      return Status();
    }
    {
      const std::lock_guard hold(hand_over_);
      writing_ = std::move(next);
      handed_over_ = true;
    }
    handed_.notify_one();
    return Status();
  }

  // The writer's job: each image handed over, until told to stop.
  void WriteHandedOver() {
    std::unique_lock hold(hand_over_);
    for (;;) {
      handed_.wait(hold, [&] { return handed_over_ || stop_; });
      if (!handed_over_) return;
      hold.unlock();
      WriteAll(*writing_);
      hold.lock();
      handed_over_ = false;
      written_.notify_one();
    }
  }

  // Ends the writer's job, once the image handed over is written.
  void StopWriter() {
    if (!writer_started_) return;
    {
      const std::lock_guard hold(hand_over_);
      stop_ = true;
    }
    handed_.notify_one();
    writer_.Wait();
    writer_started_ = false;
  }

  // The CHR banks no game found uses that the software list names, by
  // their CRC-32 and SHA-1.
  std::vector<ChipFind> FindChips(const ImageBytes& image, const MulticartSearch& search) const {
    std::vector<ChipFind> chips;
    if (!chips_) return chips;
    const std::span<const unsigned char> chr = image.roms.chr;
    for (std::size_t at = 0; at + kChrBank <= chr.size(); at += kChrBank) {
      const auto offset = static_cast<std::int64_t>(at);
      if (std::any_of(search.games.begin(), search.games.end(),
                      [&](const FoundGame& game) { return game.chr_offset == offset; })) {
        continue;
      }
      const std::span<const unsigned char> bank = chr.subspan(at, kChrBank);
      const std::span<const ChipEntry> named =
          chips_->Find(static_cast<std::uint32_t>(::crc32(0L, bank.data(), kChrBank)));
      if (named.empty()) continue;
      // The SHA-1 only for a bank whose CRC-32 the list names.
      const std::string sha1 = HashRom(bank, {}, 0).sha1;
      for (const ChipEntry& entry : named) {
        if (entry.sha1 != sha1) continue;
        chips.push_back({offset, entry.game});
        break;
      }
    }
    return chips;
  }

  // Tells what the walk met, after the image before it.
  Status Tell(const std::optional<Failure>& failure) {
    if (Status finished = Finish(); !finished) return finished;
    if (failure) observer_.Unreadable(*failure);
    return Status();
  }

  // Waits for the games being written and tells their image.
  Status Finish() {
    if (writer_started_) {
      std::unique_lock hold(hand_over_);
      written_.wait(hold, [&] { return !handed_over_; });
    }
    if (!writing_) return Status();
    std::optional<Writing> done = std::move(writing_);
    writing_.reset();
    if (done->failure) return *done->failure;
    observer_.ImageSplit(done->split);
    return Status();
  }

  void WriteAll(Writing& writing) noexcept {
    try {
      for (FoundGame& found : writing.found) {
        writing.split.games.push_back(Write(std::move(found), *writing.image));
      }
    } catch (...) {
      writing.failure = CaptureFailure();
    }
  }

  SplitGame Write(FoundGame found, const ImageBytes& image) {
    SplitGame game{.found = std::move(found)};
    const DatMatch& match = game.found.match;
    const auto key = std::pair(match.dat_index, match.rom_index);
    if (const auto before = tried_.find(key); before != tried_.end()) {
      game.outcome = SplitOutcome::kDuplicate;
      game.path = before->second;
      ++report_.duplicates;
      return game;
    }
    const DatRom& entry = request_.dats->EntryOf(match);
    const auto prg = image.roms.prg.subspan(static_cast<std::size_t>(game.found.prg_offset),
                                            static_cast<std::size_t>(game.found.prg_size));
    const auto chr = game.found.chr_offset
                         ? image.roms.chr.subspan(static_cast<std::size_t>(*game.found.chr_offset),
                                                  static_cast<std::size_t>(game.found.chr_size))
                         : std::span<const unsigned char>();
    GameBytes bytes{.prg = prg, .chr = chr};
    const std::optional<HeaderBytes> given = ParseGivenHeader(entry.header);
    if (request_.header == HeaderChoice::kDat) {
      bytes.header = given ? *given : NromHeader(prg.size(), chr.size(), image.roms.header);
    } else if (request_.header == HeaderChoice::kOwn) {
      bytes.header = NromHeader(prg.size(), chr.size(), image.roms.header);
    }
    GameFileOutcome outcome =
        WriteGameFile(folder_, GameFileName(std::string(entry.name)), bytes, inputs_, file_room_);
    game.path = std::move(outcome.path);
    game.failure = std::move(outcome.failure);
    game.mismatches = std::move(outcome.mismatches);
    // A later find of the entry is a duplicate of this one, whatever came
    // of it: its file would be the same.
    tried_.emplace(key, game.path);
    if (game.failure) {
      game.outcome = SplitOutcome::kNotWritten;
    } else if (!game.mismatches.empty()) {
      game.outcome = SplitOutcome::kDiffers;
    } else {
      ++report_.written;
      return game;
    }
    ++report_.failed;
    return game;
  }

  const SplitRequest& request_;
  SplitObserver& observer_;
  SplitIndex index_;
  std::optional<ChipList> chips_;
  InputFiles inputs_;
  OutputFolder folder_;
  // Two, kept from one image to the next: one read and searched while the
  // games of the other are written.
  ImageBytes images_[2];
  int next_buffer_ = 0;
  std::optional<Writing> writing_;
  // Kept from one file written to the next; used by the writing alone.
  GameFileRoom file_room_;
  // Each entry whose file the run wrote or tried to write, and the file.
  std::map<std::pair<std::size_t, std::size_t>, std::string> tried_;
  SplitReport report_;
  // The hand-over of an image to the writer: writing_ handed over and not
  // yet written (handed_over_), or the writer to stop.
  std::mutex hand_over_;
  std::condition_variable handed_;
  std::condition_variable written_;
  bool handed_over_ = false;
  bool stop_ = false;
  bool writer_started_ = false;
  // Last, so that it is waited for before anything its work uses goes.
  JobAlongside writer_;
};

}  // namespace

std::string_view SplitOutcomeWord(SplitOutcome outcome) {
  switch (outcome) {
    case SplitOutcome::kWritten:
      return "written";
    case SplitOutcome::kDuplicate:
      return "duplicate";
    case SplitOutcome::kDiffers:
      return "differs";
    case SplitOutcome::kNotWritten:
      return "not written";
  }
  return "";
}

std::string SplitSummaryLine(const MulticartSplit& image) {
  const std::size_t unknown = image.candidates.size();
  return "Found " + std::to_string(image.distinct_games) +
         (image.distinct_games == 1 ? " game" : " games") + " in \"" + image.path + "\" (mapper " +
         std::to_string(image.mapper) + "); " + std::to_string(unknown) +
         (unknown == 1 ? " PRG window holds" : " PRG windows hold") + " code that no DAT names.";
}

Result<SplitReport> SplitMulticarts(const SplitRequest& request, SplitObserver& observer) {
  return Capture([&]() -> Result<SplitReport> { return Splitter(request, observer).Run(); });
}

}  // namespace kestrix

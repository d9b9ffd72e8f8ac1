#include "split/split_multicarts.h"

#include <algorithm>
#include <map>
#include <utility>

#include "common/file_record.h"
#include "common/output_folder.h"
#include "dat/dat_library.h"
#include "digest/rom_digest.h"
#include "extract/output_names.h"
#include "inputs/input_files.h"
#include "inputs/input_walk.h"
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

  Result<SplitReport> Run() {
    if (std::optional<Failure> failure = folder_.Open(request_.folder, true)) return *failure;
    const InputWalkOptions options{.skip_folder = os::IdentityIn(folder_.Handle(), ".")};
    const Status walked =
        WalkInputs(request_.inputs, options, [&](const InputFile& input) { return Visit(input); });
    if (!walked) return walked.failure();
    return report_;
  }

 private:
  Status Visit(const InputFile& input) {
    if (input.failure || input.file == nullptr) {
      ++report_.unreadable;
      if (input.failure) observer_.Unreadable(*input.failure);
      return Status();
    }
    if (input.kind != InputKind::kImage) {
      ++report_.passed_over;
      return Status();
    }
    FileRecord& file = *input.file;
    if (std::optional<Failure> failure = file.OpenForReading()) {
      ++report_.unreadable;
      observer_.Unreadable(*failure);
      return Status();
    }
    const Status read = Capture([&] {
      ScopedClose closer(file);
      ReadImage(file, image_);
      closer.Close();
    });
    if (!read) {
      if (read.failure().kind == FailureKind::kOutOfMemory) return read;
      ++report_.unreadable;
      observer_.Unreadable(read.failure());
      return Status();
    }
    Result<MulticartSearch> search =
        Capture([&] { return SearchMulticart(image_.roms, index_, *request_.dats); });
    if (!search) return search.failure();
    ++report_.images;
    MulticartSplit split{.path = input.path,
                         .mapper = image_.mapper,
                         .candidates = std::move(search->candidates),
                         .distinct_games = search->DistinctGames()};
    for (FoundGame& found : search->games) split.games.push_back(Write(std::move(found)));
    observer_.ImageSplit(split);
    return Status();
  }

  SplitGame Write(FoundGame found) {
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
    const auto prg = image_.roms.prg.subspan(static_cast<std::size_t>(game.found.prg_offset),
                                             static_cast<std::size_t>(game.found.prg_size));
    const auto chr = game.found.chr_offset
                         ? image_.roms.chr.subspan(static_cast<std::size_t>(*game.found.chr_offset),
                                                   static_cast<std::size_t>(game.found.chr_size))
                         : std::span<const unsigned char>();
    GameBytes bytes{.prg = prg, .chr = chr};
    const std::optional<HeaderBytes> given = ParseGivenHeader(entry.header);
    if (request_.header == HeaderChoice::kDat) {
      bytes.header = given ? *given : NromHeader(prg.size(), chr.size(), image_.roms.header);
    } else if (request_.header == HeaderChoice::kOwn) {
      bytes.header = NromHeader(prg.size(), chr.size(), image_.roms.header);
    }
    // A headered entry's checksums hold its own header: a file with another
    // is checked against the ROM's bytes after the header, as found.
    const bool as_entry = !match.headered || (bytes.header && given && *bytes.header == *given);
    DatRom body;
    GameCheck check{.entry = &entry, .headered = match.headered};
    if (!as_entry) {
      std::vector<unsigned char> rom(prg.begin(), prg.end());
      rom.insert(rom.end(), chr.begin(), chr.end());
      const RomHashes hashes = HashRom(rom, {}, 0);
      body = {.size = hashes.length, .crc32 = hashes.crc32, .sha1 = hashes.sha1};
      check = {.entry = &body, .headered = false};
    }
    GameFileOutcome outcome =
        WriteGameFile(folder_, GameFileName(entry.name), bytes, check, inputs_);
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
  InputFiles inputs_;
  OutputFolder folder_;
  ImageBytes image_;  // kept from one image to the next
  // Each entry whose file the run wrote or tried to write, and the file.
  std::map<std::pair<std::size_t, std::size_t>, std::string> tried_;
  SplitReport report_;
};

}  // namespace

Result<SplitReport> SplitMulticarts(const SplitRequest& request, SplitObserver& observer) {
  return Capture([&]() -> Result<SplitReport> { return Splitter(request, observer).Run(); });
}

}  // namespace kestrix

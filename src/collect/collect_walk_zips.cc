// The games collect zips: each game's zip made from its pieces, and the
// games of several ROMs held until their last ROM comes.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collect/collect_walk.h"
#include "common/file_record.h"
#include "common/output_folder.h"

namespace kestrix {

CollectWalk::PreparedFile CollectWalk::PrepareZip(std::string name, HeaderWritten header,
                                                  const std::vector<ZipPiece>& pieces) const {
  PreparedFile prepared(folder_, std::move(name), header);
  Result<std::vector<unsigned char>> zip = GameZip(pieces);
  if (!zip.ok()) {
    Failure failure = zip.failure();
    failure.path = folder_.PathOf(prepared.name);
    prepared.written.outcome = {.failure = std::move(failure), .cannot_create = true};
    return prepared;
  }
  // Its bytes are the same whenever the members are: a zip already there
  // that holds them is those bytes.
  prepared.content = ContentOf(pieces);
  FindThere(prepared, *zip);
  if (prepared.already_there) return prepared;
  const std::string_view bytes(reinterpret_cast<const char*>(zip->data()), zip->size());
  prepared.written = WriteTemporaryIn(folder_, prepared.name, bytes, [&](FileRecord& output) {
    prepared.mismatches = CheckWrittenZip(output, pieces);
    return prepared.mismatches.empty();
  });
  return prepared;
}

void CollectWalk::Pend(const DatMatch& match, PreparedFile& prepared, CollectedImage image) {
  const DatFile& dat = request_.dats.Dats()[match.dat_index];
  const DatGame& game = GameOfRom(dat, match.rom_index);
  auto pending = std::find_if(pending_.begin(), pending_.end(), [&](const PendingGame& begun) {
    return begun.dat_index == match.dat_index && begun.game.first_rom == game.first_rom;
  });
  if (pending == pending_.end()) {
    pending_.push_back({.dat_index = match.dat_index,
                        .game = game,
                        .required = RequiredRoms(dat, game),
                        .pieces = {}});
    pending = pending_.end() - 1;
  }
  for (const PendingPiece& piece : pending->pieces) {
    if (piece.rom_index != match.rom_index) continue;
    image.outcome = CollectOutcome::kDuplicate;
    ++report_.counts[match.dat_index].duplicates;
    observer_.ImageCollected(image);
    return;
  }
  pending->pieces.push_back({.rom_index = match.rom_index,
                             .name = std::string(request_.dats.EntryOf(match).name),
                             .file = std::move(*prepared.held),
                             .image = std::move(image)});
  if (pending->pieces.size() < pending->required) return;
  WritePending(*pending);
  pending_.erase(pending);
}

void CollectWalk::WritePending(PendingGame& game) {
  std::vector<ZipPiece> pieces;
  for (const PendingPiece& piece : game.pieces) pieces.push_back({piece.name, &piece.file});
  PreparedFile zip = PrepareZip(GameZipName(game.game), game.pieces[0].file.header, pieces);
  CollectedImage told = game.pieces[0].image;
  Finish(folder_, zip, told,
         {.owner = {game.dat_index, game.game.first_rom}, .game = std::string(game.game.name)});
  for (PendingPiece& piece : game.pieces) {
    CollectedImage& image = piece.image;
    image.outcome = told.outcome;
    image.path = told.path;
    image.failure = told.failure;
    image.mismatches = told.mismatches;
    image.taken_by = told.taken_by;
    image.header = piece.file.header;
    if (image.outcome == CollectOutcome::kNew || image.outcome == CollectOutcome::kAlreadyThere) {
      collected_.insert({game.dat_index, piece.rom_index});
      report_.audit.FoundEntry(*image.match, image.path);
      CollectCounts& counts = report_.counts[game.dat_index];
      ++(image.outcome == CollectOutcome::kNew ? counts.added : counts.already_there);
    }
    observer_.ImageCollected(image);
  }
}

}  // namespace kestrix

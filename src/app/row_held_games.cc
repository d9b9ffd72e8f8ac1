#include "app/row_held_games.h"

#include <algorithm>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "inputs/archive_games.h"
#include "split/held_games.h"

namespace kestrix::app {
namespace {

std::optional<std::vector<std::string>> Named(
    Result<std::optional<std::vector<std::string>>> games) {
  if (!games.ok()) Raise(std::move(games.failure()));
  return *games;
}

// The bytes of the image at offset of pack, up to end (none: the file's
// end), in a record of their own named as the pack.
void HoldImage(FileRecord& pack, std::int64_t offset, std::optional<std::int64_t> end,
               FileRecord& image) {
  if (std::optional<Failure> failure = pack.OpenForReading()) Raise(std::move(*failure));
  ScopedClose closer(pack);
  const std::int64_t stop = end ? std::min(*end, pack.Size()) : pack.Size();
  std::vector<unsigned char> bytes(
      static_cast<std::size_t>(std::max<std::int64_t>(0, stop - offset)));
  pack.Seek(offset);
  pack.ReadFull(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  closer.Close();
  image.Bind(pack.Path());
  image.HoldInMemory(std::move(bytes));
}

}  // namespace

std::optional<std::vector<std::string>> RowHeldGames(CommandState& state, const GameList& list,
                                                     int index) {
  if (state.Dats.Empty() || list[index].offset == kNoOffset) return std::nullopt;
  HeldGames held(state.Dats);
  const std::optional<ArchiveRows>& archive = state.ListedArchive;
  if (archive && !archive->pack) {
    std::optional<std::vector<std::string>> games;
    const Status walked = VisitArchiveMembers(PathBytes(state.ListedPackName),
                                              {archive->images[static_cast<std::size_t>(index)]},
                                              [&](std::size_t, FileRecord& member) -> Status {
                                                games = Named(held.NamesIn(member));
                                                return Status();
                                              });
    if (!walked.ok()) Raise(walked.failure());
    return games;
  }
  FileRecord& pack = archive ? *archive->pack : state.PackFile;
  if (!archive) pack.Bind(PathBytes(state.ListedPackName));
  FileRecord image;
  HoldImage(pack, list[index].offset, NextListedImage(list, index), image);
  return Named(held.NamesIn(image));
}

}  // namespace kestrix::app

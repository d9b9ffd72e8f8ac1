#include "split/held_games.h"

#include "common/errors.h"
#include "common/file_record.h"
#include "split/image_bytes.h"
#include "split/multicart_kind.h"
#include "split/multicart_search.h"
#include "split/split_index.h"

namespace kestrix {

struct HeldGames::State {
  explicit State(const DatLibrary& dats) : index(dats) {}
  SplitIndex index;
};

HeldGames::HeldGames(const DatLibrary& dats) : dats_(dats) {}
HeldGames::~HeldGames() = default;

std::optional<MulticartSearch> HeldGames::Search(FileRecord& file) {
  if (std::optional<Failure> failure = file.OpenForReading()) Raise(std::move(*failure));
  ImageBytes image;
  {
    ScopedClose closer(file);
    // Most images are no multicart, told by their header and the vectors
    // at the end of each window: only a multicart is read whole.
    const ImageLayout layout = ReadLayout(file);
    const auto reset_at = [&](std::int64_t end) {
      unsigned char vector[2] = {};
      file.Seek(layout.prg_start + end - 4);
      file.ReadFull(vector, 2);
      return static_cast<std::uint16_t>(vector[0] | (vector[1] << 8));
    };
    if (!LooksLikeMulticart(layout.mapper, layout.prg, reset_at)) return std::nullopt;
    ReadImage(file, image);
    closer.Close();
  }
  if (!state_) state_ = std::make_unique<State>(dats_);
  return SearchMulticart(image.roms, state_->index, dats_);
}

Result<std::optional<int>> HeldGames::In(FileRecord& file) {
  return Capture([&]() -> std::optional<int> {
    const std::optional<MulticartSearch> search = Search(file);
    if (!search) return std::nullopt;
    return search->DistinctGames();
  });
}

Result<std::optional<std::vector<std::string>>> HeldGames::NamesIn(FileRecord& file) {
  return Capture([&]() -> std::optional<std::vector<std::string>> {
    const std::optional<MulticartSearch> search = Search(file);
    if (!search) return std::nullopt;
    std::vector<std::string> names;
    for (const FoundGame& game : search->games) {
      if (!game.same_as) names.push_back(game.match.game);
    }
    return names;
  });
}

}  // namespace kestrix

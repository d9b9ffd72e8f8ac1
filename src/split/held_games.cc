#include "split/held_games.h"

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

Result<std::optional<int>> HeldGames::In(FileRecord& file) {
  return Capture([&]() -> Result<std::optional<int>> {
    if (std::optional<Failure> failure = file.OpenForReading()) return *failure;
    ImageBytes image;
    {
      ScopedClose closer(file);
      ReadImage(file, image);
      closer.Close();
    }
    if (!LooksLikeMulticart(image.mapper, image.roms.prg)) return std::optional<int>();
    if (!state_) state_ = std::make_unique<State>(dats_);
    return std::optional<int>(SearchMulticart(image.roms, state_->index, dats_).DistinctGames());
  });
}

}  // namespace kestrix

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
      // Most images are no multicart, told by their header and the vectors
      // at the end of each window: only a multicart is read whole.
      const ImageLayout layout = ReadLayout(file);
      const auto reset_at = [&](std::int64_t end) {
        unsigned char vector[2] = {};
        file.Seek(layout.prg_start + end - 4);
        file.ReadFull(vector, 2);
        return static_cast<std::uint16_t>(vector[0] | (vector[1] << 8));
      };
      if (!LooksLikeMulticart(layout.mapper, layout.prg, reset_at)) return std::optional<int>();
      ReadImage(file, image);
      closer.Close();
    }
    if (!state_) state_ = std::make_unique<State>(dats_);
    return std::optional<int>(SearchMulticart(image.roms, state_->index, dats_).DistinctGames());
  });
}

}  // namespace kestrix

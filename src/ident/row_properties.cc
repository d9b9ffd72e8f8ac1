#include "ident/row_properties.h"

#include <utility>

#include "common/file_record.h"
#include "common/game_list.h"

namespace kestrix {

Result<RowProperties> ReadRowProperties(FileRecord& pack_file, const std::string& pack_path,
                                        const GameList& list, int index,
                                        const DescribeOptions& options, int max_tiles) {
  // A row without an image leaves the record as it was.
  if (list[index].offset == kNoOffset) return RowProperties();
  pack_file.Bind(pack_path);
  return ReadBoundRowProperties(pack_file, list, index, options, max_tiles);
}

Result<RowProperties> ReadBoundRowProperties(FileRecord& pack_file, const GameList& list, int index,
                                             const DescribeOptions& options, int max_tiles) {
  RowProperties properties;
  const std::int32_t offset = list[index].offset;
  if (offset == kNoOffset) return properties;
  if (std::optional<Failure> failure = pack_file.OpenForReading()) return std::move(*failure);
  ScopedClose closer(pack_file);
  properties.completion = Capture([&] {
    const std::optional<std::int64_t> next_image = NextListedImage(list, index);
    properties.description = DescribeImage(pack_file, offset, next_image, options);
    properties.tiles = ReadTileSheet(pack_file, offset, next_image, max_tiles);
    closer.Close();
  });
  if (!properties.completion.ok()) {
    properties.description.reset();
    properties.tiles = TileSheet();
  }
  return properties;
}

}  // namespace kestrix

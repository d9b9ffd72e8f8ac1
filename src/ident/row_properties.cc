#include "ident/row_properties.h"

#include "common/file_record.h"
#include "common/game_list.h"

namespace kestrix {
RowProperties ReadRowProperties(FileRecord& pack_file, const std::string& pack_path,
                                const GameList& list, int index, const DescribeOptions& options,
                                int max_tiles) {
  // A row without an image leaves the record as it was.
  if (list[index].offset == kNoOffset) {
    RowProperties properties;
    properties.status = RowPropertiesStatus::kNoImage;
    return properties;
  }
  pack_file.Bind(pack_path);
  return ReadBoundRowProperties(pack_file, list, index, options, max_tiles);
}

RowProperties ReadBoundRowProperties(FileRecord& pack_file, const GameList& list, int index,
                                     const DescribeOptions& options, int max_tiles) {
  RowProperties properties;
  const std::int32_t offset = list[index].offset;
  if (offset == kNoOffset) {
    properties.status = RowPropertiesStatus::kNoImage;
    return properties;
  }
  properties.failure = pack_file.OpenForReading();
  if (properties.failure) {
    properties.status = RowPropertiesStatus::kCannotOpen;
    return properties;
  }
  ScopedClose closer(pack_file);
  const std::optional<std::int64_t> next_image = NextListedImage(list, index);
  properties.description = DescribeImage(pack_file, offset, next_image, options);
  properties.tiles = ReadTileSheet(pack_file, offset, next_image, max_tiles);
  closer.Close();
  return properties;
}

}  // namespace kestrix

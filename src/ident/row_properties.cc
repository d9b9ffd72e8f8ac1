#include "ident/row_properties.h"

#include "common/file_record.h"
#include "common/game_list.h"

namespace kestrix {
namespace {

// Where the first image listed after row index starts. Images are listed in
// file order, so it is the next image in the pack.
std::optional<std::int64_t> NextListedImage(const GameList& list, int index) {
  for (int next = index + 1; next < list.Count(); ++next) {
    if (list[next].offset != kNoOffset) return list[next].offset;
  }
  return std::nullopt;
}

}  // namespace

RowProperties ReadRowProperties(FileRecord& pack_file, const std::string& pack_path,
                                const GameList& list, int index, const DescribeOptions& options,
                                int max_tiles) {
  RowProperties properties;
  const std::int32_t offset = list[index].offset;
  if (offset == kNoOffset) {
    properties.status = RowPropertiesStatus::kNoImage;
    return properties;
  }
  pack_file.Bind(pack_path);
  if (const int code = pack_file.OpenForReading(); code != 0) {
    properties.status = RowPropertiesStatus::kCannotOpen;
    properties.io_code = code;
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

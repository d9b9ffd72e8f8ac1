// Everything the window's properties view shows of one listed row, read with
// one call: the row's image described, and the tiles of its CHR ROM.
#ifndef KESTRIX_IDENT_ROW_PROPERTIES_H_
#define KESTRIX_IDENT_ROW_PROPERTIES_H_

#include <optional>
#include <string>

#include "ident/image_description.h"
#include "tiles/chr_tiles.h"

namespace kestrix {

class FileRecord;
class GameList;

struct RowProperties {
  // None for a row without an image, whose pack is not opened, and for an
  // image that failed.
  std::optional<ImageDescription> description = {};
  // Empty for an image without CHR ROM.
  TileSheet tiles = {};
  // Ok when the image was read; else why describing it or reading its tiles
  // failed, naming the pack.
  Status completion = {};
};

// Opens the pack at pack_path in pack_file (read-only) and describes the
// image of row index of list as DescribeRows would: cut where the next
// listed image starts. The tiles are at most max_tiles of its CHR ROM, cut
// the same way. A pack that does not open is the failure; pack_file is
// closed on every way out. Never raises.
Result<RowProperties> ReadRowProperties(FileRecord& pack_file, const std::string& pack_path,
                                        const GameList& list, int index,
                                        const DescribeOptions& options, int max_tiles = 512);

// The same for pack_file as it is bound: a file on disk, or a member of an
// archive whose bytes the record holds.
Result<RowProperties> ReadBoundRowProperties(FileRecord& pack_file, const GameList& list, int index,
                                             const DescribeOptions& options, int max_tiles = 512);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_ROW_PROPERTIES_H_

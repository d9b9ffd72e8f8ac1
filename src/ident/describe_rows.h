// Describes every row of a listed pack with one call: what the command line's
// info command prints and what the window's fact columns show.
#ifndef KESTRIX_IDENT_DESCRIBE_ROWS_H_
#define KESTRIX_IDENT_DESCRIBE_ROWS_H_

#include <functional>
#include <string>

#include "common/result.h"
#include "ident/image_description.h"

namespace kestrix {

class FileRecord;
class GameList;
class RowFeed;

// How a walk over the rows of an open pack ended.
struct DescribedRows {
  // Ok when every row was handed to the visitor; else what ended the walk
  // after the rows before it, naming its file.
  Status completion = {};
};

// Called once per row, in list order: index is the row's place in the list,
// description is null for a row without an image. The description lives
// only for the call.
using RowVisitor = std::function<void(int index, const ImageDescription* description)>;

// Opens the pack at pack_path in pack_file (read-only) and describes the
// image of each row of list, each cut where the next listed image starts; a
// pack that does not open is the failure, with no row visited. The pack is
// read once, image by image, so memory does not grow with the pack. A
// failure (a read, a DAT's identification, memory, or whatever visit
// raises) ends the walk after the rows before it were visited and is the
// completion. pack_file is closed on every way out. Never raises.
//
// With feed, list is still being filled by a scan on another thread: each
// row is taken once final, the list read holding the feed's guard, which
// visit too must hold to read the list.
Result<DescribedRows> DescribeRows(FileRecord& pack_file, const std::string& pack_path,
                                   const GameList& list, const DescribeOptions& options,
                                   const RowVisitor& visit, RowFeed* feed = nullptr);

// The same for pack_file as it is bound: a file on disk, or a member of an
// archive whose bytes the record holds (read on the calling thread alone).
Result<DescribedRows> DescribeBoundRows(FileRecord& pack_file, const GameList& list,
                                        const DescribeOptions& options, const RowVisitor& visit,
                                        RowFeed* feed = nullptr);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_DESCRIBE_ROWS_H_

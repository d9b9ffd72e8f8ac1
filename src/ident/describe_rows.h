// Describes every row of a listed pack with one call: what the command line's
// info command prints and what the window's fact columns show.
#ifndef KESTRIX_IDENT_DESCRIBE_ROWS_H_
#define KESTRIX_IDENT_DESCRIBE_ROWS_H_

#include <functional>
#include <string>

#include "ident/image_description.h"

namespace kestrix {

class FileRecord;
class GameList;

enum class DescribeStatus {
  kDescribed,   // every row was handed to the visitor
  kCannotOpen,  // the pack did not open; no row was visited
};

struct DescribeOutcome {
  DescribeStatus status = DescribeStatus::kDescribed;
  int io_code = 0;  // why the pack did not open
};

// The index of the first row after index that has an image, or the list's
// count when none has. Images are listed in file order, so that row's image
// is the next one in the pack.
int NextRowWithImage(const GameList& list, int index);

// Called once per row, in list order: index is the row's place in the list,
// description is null for a row without an image. The description lives
// only for the call.
using RowVisitor = std::function<void(int index, const ImageDescription* description)>;

// Opens the pack at pack_path in pack_file (read-only) and describes the
// image of each row of list, each cut where the next listed image starts.
// The pack is read once, image by image, so memory does not grow with the
// pack. An error (EInOutError, EDatError) ends the walk and goes on to the
// caller after the rows before it were visited; pack_file is closed on every
// way out.
DescribeOutcome DescribeRows(FileRecord& pack_file, const std::string& pack_path,
                             const GameList& list, const DescribeOptions& options,
                             const RowVisitor& visit);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_DESCRIBE_ROWS_H_

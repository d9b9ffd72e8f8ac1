// Lists a pack and describes the image of each of its rows with one call:
// what the command line's info command tells of a pack. On more than one
// core the rows are described while the rest of the pack is scanned.
#ifndef KESTRIX_IDENT_DESCRIBE_PACK_H_
#define KESTRIX_IDENT_DESCRIBE_PACK_H_

#include <functional>
#include <string>

#include "common/result.h"
#include "ident/describe_rows.h"
#include "ident/image_description.h"

namespace kestrix {

class FileRecord;
class GameList;
struct GameRow;
class ScanHost;

// A pack listed and its rows described: how each of the two ended. The rows
// listed before a failure stay in the list, and those visited before one
// were visited.
struct DescribedPack {
  // Ok when the scan ran to its end; else what ended it, naming the pack.
  Status listing = {};
  // The walk over the rows (DescribeRows): its failure when the pack did
  // not open again for it.
  Result<DescribedRows> rows = DescribedRows{};
};

// Called once per row, in list order, on the calling thread: row is the
// row as listed, description null for a row without an image. Both live
// only for the call, and neither needs a lock.
using PackRowVisitor =
    std::function<void(int index, const GameRow& row, const ImageDescription* description)>;

// When the rows are described.
enum class PackScan {
  kFirst,  // after the whole pack is listed
  // While the rest of the pack is scanned on a second thread, when the
  // process may run on more than one core and a thread is to be had; else
  // after the scan. host is then told the scan's progress from that thread.
  kAlongsideWhenWorthwhile,
};

// Lists the pack at path into list (ListPack, host told its progress) and
// describes the image of each row (DescribeRows with options), handing each
// row to visit in order. A pack that does not open is the failure, with
// nothing visited. Never raises.
Result<DescribedPack> DescribePack(const std::string& path, GameList& list, ScanHost& host,
                                   const DescribeOptions& options, const PackRowVisitor& visit,
                                   PackScan scan = PackScan::kAlongsideWhenWorthwhile);

// The same for pack_file as it is bound (a file on disk, or a member of an
// archive whose bytes the record holds), the scan first.
Result<DescribedPack> DescribeBoundPack(FileRecord& pack_file, GameList& list, ScanHost& host,
                                        const DescribeOptions& options,
                                        const PackRowVisitor& visit);

}  // namespace kestrix

#endif  // KESTRIX_IDENT_DESCRIBE_PACK_H_

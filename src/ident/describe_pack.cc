#include "ident/describe_pack.h"

#include <memory>
#include <mutex>
#include <utility>

#include "common/file_record.h"
#include "common/game_list.h"
#include "pack/list_pack.h"
#include "pack/scan_alongside.h"

namespace kestrix {
namespace {

// Describes the rows of list from pack_file, which is bound, handing each
// to visit with its row.
Result<DescribedRows> DescribeListed(FileRecord& pack_file, const GameList& list,
                                     const DescribeOptions& options, const PackRowVisitor& visit) {
  return DescribeBoundRows(pack_file, list, options,
                           [&](int index, const ImageDescription* description) {
                             visit(index, list[index], description);
                           });
}

// The same while a scan alongside still fills list: each row is copied out
// under the scan's guard, so that visit reads it without holding the guard.
Result<DescribedRows> DescribeFed(FileRecord& pack_file, const GameList& list,
                                  const DescribeOptions& options, const PackRowVisitor& visit,
                                  ScanAlongside& alongside) {
  std::string name;
  std::string title;
  return DescribeBoundRows(
      pack_file, list, options,
      [&](int index, const ImageDescription* description) {
        GameRow row;
        {
          const std::lock_guard hold(alongside.Guard());
          row = list[index];
          name.assign(row.name);
          if (row.title) title.assign(*row.title);
        }
        row.name = name;
        if (row.title) row.title = title;
        visit(index, row, description);
      },
      &alongside);
}

}  // namespace

Result<DescribedPack> DescribePack(const std::string& path, GameList& list, ScanHost& host,
                                   const DescribeOptions& options, const PackRowVisitor& visit,
                                   PackScan scan) {
  // Without a thread to be had, the scan comes first.
  const std::unique_ptr<ScanAlongside> alongside =
      scan == PackScan::kAlongsideWhenWorthwhile && ScanAlongside::Worthwhile()
          ? ScanAlongside::Start(path, list, host, nullptr)
          : nullptr;
  FileRecord pack_file;
  pack_file.Bind(path);
  if (!alongside) return DescribeBoundPack(pack_file, list, host, options, visit);

  // A listing that ended before its scan locked the list may not have
  // opened the pack.
  if (!alongside->WaitForScan() && !alongside->Outcome().ok()) {
    return alongside->Outcome().failure();
  }
  DescribedPack described;
  described.rows = DescribeFed(pack_file, list, options, visit, *alongside);
  if (const Failure* failure = FailureIn(alongside->Outcome())) described.listing = *failure;
  return described;
}

Result<DescribedPack> DescribeBoundPack(FileRecord& pack_file, GameList& list, ScanHost& host,
                                        const DescribeOptions& options,
                                        const PackRowVisitor& visit) {
  Result<PackListing> listing = ListBoundPack(pack_file, list, host);
  if (!listing.ok()) return std::move(listing.failure());
  DescribedPack described;
  described.listing = listing->completion;
  described.rows = DescribeListed(pack_file, list, options, visit);
  return described;
}

}  // namespace kestrix

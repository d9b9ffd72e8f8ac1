#include "extract/extract_pack.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "common/file_record.h"
#include "common/game_list.h"
#include "inputs/input_files.h"
#include "pack/list_pack.h"
#include "pack/scan_alongside.h"
#include "pack/signature_index.h"

namespace kestrix {
namespace {

// Passes each row the walk tells on with the row as the list holds it,
// read holding the listing's guard, if any: a listing alongside may be
// adding rows. before_first is called before the first row to tell.
class RowRelay : public ExtractListener {
 public:
  RowRelay(const GameList& list, std::mutex* guard, PackExtractObserver& observer,
           std::function<void()> before_first)
      : list_(list), guard_(guard), observer_(observer), before_first_(std::move(before_first)) {}

  void RowDone(const RowOutcome& outcome) override {
    if (RowToTell(outcome) && before_first_) std::exchange(before_first_, nullptr)();
    GameRow row;
    {
      std::unique_lock<std::mutex> hold;
      if (guard_ != nullptr) hold = std::unique_lock(*guard_);
      row = list_[outcome.index];
    }
    observer_.RowDone(outcome, row);
  }

 private:
  const GameList& list_;
  std::mutex* guard_;
  PackExtractObserver& observer_;
  std::function<void()> before_first_;
};

}  // namespace

bool RowToTell(const RowOutcome& row) {
  return row.result != RowResult::kWritten || row.cut != CopyCut::kNone ||
         row.check == WrittenCheck::kDiffers;
}

Result<PackExtraction> ExtractPack(const PackExtractRequest& request, GameList& list,
                                   PackExtractObserver& observer) {
  return Capture([&]() -> Result<PackExtraction> {
    const bool bound = request.bound != nullptr;
    SignatureIndex signatures;
    // The rows made before a listing's failure are extracted all the same.
    // With no thread to be had, the listing comes first.
    const std::unique_ptr<ScanAlongside> alongside =
        !bound && request.all && ScanAlongside::Worthwhile()
            ? ScanAlongside::Start(request.pack_path, list, observer.Progress(), &signatures)
            : nullptr;
    Result<PackListing> scan = PackListing{};
    if (!alongside) {
      FileRecord scan_file;
      scan = bound ? ListBoundPack(*request.bound, list, observer.Progress())
                   : ListPack(scan_file, request.pack_path, list, observer.Progress(), &signatures);
    } else if (!alongside->WaitForScan()) {
      scan = alongside->Outcome();
    }
    if (!scan.ok()) return scan.failure();

    // The listing's failure is told before the first row told, or after
    // the walk.
    bool listing_told = false;
    const auto tell_listing = [&] {
      if (listing_told) return;
      listing_told = true;
      if (alongside) scan = alongside->Outcome();
      if (const Failure* failure = FailureIn(scan)) observer.ListingEnded(*failure);
    };
    const auto listing = [&] { return scan.ok() ? scan->completion : Status(scan.failure()); };
    PackExtraction extraction;
    std::vector<bool> selected(alongside ? 0 : static_cast<std::size_t>(list.Count()), request.all);
    for (std::size_t i = 0; i < request.rows.size(); ++i) {
      const std::int64_t row = request.rows[i];
      if (row < 1 || row > list.Count()) {
        tell_listing();
        extraction.listing = listing();
        extraction.row_not_listed = i;
        return extraction;
      }
      selected[static_cast<std::size_t>(row - 1)] = true;
    }

    // No file the command reads is written over, the pack least of all.
    if (request.inputs != nullptr && !(bound && request.bound->HoldsItsBytes())) {
      request.inputs->Add(request.pack_path);
    }
    const ExtractRequest walk{.list = list,
                              .selected = selected,
                              .pack_path = request.pack_path,
                              .folder = request.folder,
                              .make_folder = true,
                              .names = request.names,
                              .policy = RowPolicy::kPassOver,
                              .no_clobber = request.no_clobber,
                              .clean = request.clean,
                              .header = request.header,
                              .dats = request.dats,
                              .signatures = bound ? nullptr : &signatures,
                              .all = alongside != nullptr,
                              .feed = alongside ? &*alongside : nullptr,
                              .inputs = request.inputs};
    RowRelay relay(list, alongside ? &alongside->Guard() : nullptr, observer, tell_listing);
    FileRecord pack_file;
    extraction.walk = ExtractRows(walk, bound ? *request.bound : pack_file, &relay);
    if (alongside) scan = alongside->Outcome();
    // A pack cut while it was listed may end the walk with the listing's
    // own failure: told once, as the walk's end.
    if (extraction.walk && !extraction.walk->completion.ok() && FailureIn(scan) &&
        extraction.walk->completion.failure() == *FailureIn(scan)) {
      listing_told = true;
    }
    tell_listing();
    extraction.listing = listing();
    return extraction;
  });
}

}  // namespace kestrix

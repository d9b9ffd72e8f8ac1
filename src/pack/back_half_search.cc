#include "pack/back_half_search.h"

#include <algorithm>
#include <new>

#include "common/file_record.h"
#include "common/read_buffer.h"

namespace kestrix {
namespace {

// As large as the scan's own reads, so the two halves go at one pace.
constexpr std::int64_t kPieceLength = 256 * 1024;

}  // namespace

std::unique_ptr<BackHalfSearch> BackHalfSearch::Start(const FileRecord& pack_file,
                                                      std::int64_t end) {
  if (end < kLeastPackSize || !SecondThreadWorthwhile()) return nullptr;
  // On a page boundary, so that neither half reads a page the other reads.
  constexpr std::int64_t kPage = 4096;
  const std::int64_t from = end / 2 / kPage * kPage;
  try {
    std::unique_ptr<BackHalfSearch> search(new BackHalfSearch(pack_file, from, end));
    BackHalfSearch& started = *search;
    if (!search->job_.Start([&started] { started.complete_ = started.Search(); })) return nullptr;
    return search;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

BackHalfSearch::BackHalfSearch(const FileRecord& pack_file, std::int64_t from, std::int64_t end)
    : pack_file_(pack_file), from_(from), end_(end) {
  signatures_.Start(std::nullopt, from);
}

BackHalfSearch::~BackHalfSearch() {
  stop_ = true;
  job_.Wait();
}

bool BackHalfSearch::Complete() {
  job_.Wait();
  return complete_;
}

bool BackHalfSearch::Search() noexcept {
  try {
    const ReadBuffer piece(kPieceLength);
    for (std::int64_t at = from_; at < end_;) {
      if (stop_.load(std::memory_order_relaxed)) return false;
      const std::int64_t want = std::min(kPieceLength, end_ - at);
      const os::Transfer got = pack_file_.ReadShared(at, piece.get(), want);
      if (got.error != 0 || got.count < want) return false;
      // Searched here while the piece is still in this core's cache.
      signatures_.Take(at, {piece.get(), static_cast<std::size_t>(want)});
      at += want;
      // Too many signatures: the index stopped short.
      if (signatures_.CoveredEnd() < at) return false;
    }
    return true;
  } catch (...) {
    // Out of memory: the scan reads the back half itself.
    return false;
  }
}

std::optional<std::int64_t> BackHalfSearch::FirstSignature(std::int64_t at,
                                                           std::int64_t limit) const {
  return signatures_.FirstSignature(at, limit).value_or(std::nullopt);
}

}  // namespace kestrix

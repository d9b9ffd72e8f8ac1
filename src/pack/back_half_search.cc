#include "pack/back_half_search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "common/file_record.h"
#include "common/operating_system.h"
#include "pack/pack_layout.h"
#include "pack/signature_search.h"

namespace kestrix {
namespace {

// As large as the scan's own reads, so the two halves go at one pace.
constexpr std::int64_t kPieceLength = 256 * 1024;
// A signature that starts in the last bytes of one piece ends in the next.
constexpr std::int64_t kTailLength = kSignatureLength - 1;

}  // namespace

std::unique_ptr<BackHalfSearch> BackHalfSearch::Start(const FileRecord& pack_file,
                                                      std::int64_t end) {
  if (end < kLeastPackSize || os::UsableProcessors() < 2) return nullptr;
  // On a page boundary, so that neither half reads a page the other reads.
  constexpr std::int64_t kPage = 4096;
  const std::int64_t from = end / 2 / kPage * kPage;
  try {
    std::unique_ptr<BackHalfSearch> search(new BackHalfSearch(pack_file, from, end));
    search->thread_ = std::thread([started = search.get()] { started->Run(); });
    return search;
  } catch (const std::system_error&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

BackHalfSearch::BackHalfSearch(const FileRecord& pack_file, std::int64_t from, std::int64_t end)
    : pack_file_(pack_file), from_(from), end_(end) {}

BackHalfSearch::~BackHalfSearch() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool BackHalfSearch::Complete() {
  if (thread_.joinable()) thread_.join();
  return complete_;
}

void BackHalfSearch::Run() noexcept {
  try {
    complete_ = Search();
  } catch (...) {
    // Out of memory: the scan reads the back half itself.
    complete_ = false;
  }
}

bool BackHalfSearch::Search() {
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kTailLength + kPieceLength);
  unsigned char* const piece = buffer.get() + kTailLength;
  std::int64_t tail = 0;
  for (std::int64_t at = from_; at < end_;) {
    if (stop_.load(std::memory_order_relaxed)) return false;
    const std::int64_t want = std::min(kPieceLength, end_ - at);
    const os::Transfer got = pack_file_.ReadShared(at, piece, want);
    if (got.error != 0 || got.count < want) return false;
    // Searched here while the piece is still in this core's cache.
    const unsigned char* const first = piece - tail;
    const auto length = static_cast<std::size_t>(tail + want);
    for (std::size_t index = 0;;) {
      const std::ptrdiff_t found = FindSignature(first + index, length - index);
      if (found < 0) break;
      if (starts_.size() == kMostSignatures) return false;
      starts_.push_back(
          static_cast<std::int32_t>(at - tail + static_cast<std::int64_t>(index) + found));
      index += static_cast<std::size_t>(found) + 1;
    }
    at += want;
    if (want >= kTailLength) {
      std::memcpy(buffer.get(), piece + want - kTailLength, kTailLength);
      tail = kTailLength;
    }
  }
  return true;
}

std::optional<std::int64_t> BackHalfSearch::FirstSignature(std::int64_t at,
                                                           std::int64_t limit) const {
  const auto found = std::lower_bound(starts_.begin(), starts_.end(), at);
  if (found == starts_.end() || *found + kSignatureLength > limit) return std::nullopt;
  return *found;
}

}  // namespace kestrix

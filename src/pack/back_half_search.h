// The search for image signatures in the back half of a large pack, as a
// job alongside while the catalogue scan reads the front half, so that a
// listing reads the pack on both cores. The scan then walks the back half
// through the signatures found instead of reading those bytes itself.
#ifndef KESTRIX_PACK_BACK_HALF_SEARCH_H_
#define KESTRIX_PACK_BACK_HALF_SEARCH_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/work_pool.h"
#include "pack/signature_index.h"

namespace kestrix {

class FileRecord;

class BackHalfSearch {
 public:
  // Smaller packs are read on one thread: a second one would cost about as
  // much as it saves.
  static constexpr std::int64_t kLeastPackSize = 8 * 1024 * 1024;

  // Starts the search of pack_file, open for reading, from about the middle
  // of its first end bytes to end; null when the pack is smaller than
  // kLeastPackSize, the process may run on one core only, or no thread can be had.
  // pack_file must stay open until the search is destroyed.
  static std::unique_ptr<BackHalfSearch> Start(const FileRecord& pack_file, std::int64_t end);

  // Stops the search and waits for it.
  ~BackHalfSearch();
  BackHalfSearch(const BackHalfSearch&) = delete;
  BackHalfSearch& operator=(const BackHalfSearch&) = delete;

  // Where the back half starts.
  std::int64_t From() const { return from_; }

  // Waits for the search to end. True when it read every byte of the back
  // half, so that the signatures it found are all of them; false when the
  // pack came up short or failed to read, or held more signatures than the
  // index keeps (SignatureIndex::kMostSignatures), so that memory stays
  // flat. The scan then reads the back half itself and meets what stopped
  // the search as it would have met it alone.
  bool Complete();

  // The first signature lying wholly inside [at, limit), or none; at must be
  // From() or later, limit at most the end, and Complete() true.
  std::optional<std::int64_t> FirstSignature(std::int64_t at, std::int64_t limit) const;

 private:
  BackHalfSearch(const FileRecord& pack_file, std::int64_t from, std::int64_t end);
  // Searches the back half; false when it stopped before its end.
  bool Search() noexcept;

  const FileRecord& pack_file_;
  const std::int64_t from_;
  const std::int64_t end_;
  std::atomic<bool> stop_ = false;
  // What the search found; read once it ended.
  SignatureIndex signatures_;
  bool complete_ = false;
  // Declared last: waited for before anything above goes.
  JobAlongside job_;
};

}  // namespace kestrix

#endif  // KESTRIX_PACK_BACK_HALF_SEARCH_H_

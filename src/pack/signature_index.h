// The image signatures found in a stretch of a pack, kept with the version
// of the pack they were found in: what the catalogue scan passed over, so
// that an extract from the same pack knows where each copy ends
// (image_extent.h) without reading the image's bytes a second time, and
// what the search of a large pack's back half found, so that the scan walks
// those bytes without reading them. The one search loop over a pack's
// bytes, and the one lookup of what it found.
#ifndef KESTRIX_PACK_SIGNATURE_INDEX_H_
#define KESTRIX_PACK_SIGNATURE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/operating_system.h"

namespace kestrix {

class SignatureIndex {
 public:
  // Every call may be made on two threads at once (a scan that fills the
  // index while an extract uses it).
  //
  // At most this many signatures are kept, 4 bytes each: a pack with more
  // (one made of signatures, say) is indexed only up to where they run
  // over, and the copies beyond read the pack as they would without it.
  static constexpr std::size_t kMostSignatures = 256 * 1024;

  // Starts over, empty, for the bytes of the pack in version from offset
  // from on. Without a version (a pack served from memory) the index still
  // serves the one that fills it (FirstSignature without a version), but
  // tells a copy nothing.
  void Start(const std::optional<os::FileVersion>& version, std::int64_t from = 0);

  // Takes the pack's bytes from offset at on, searching them. Bytes are
  // taken in order without gaps; bytes that do not follow on from those
  // taken before end what the index covers where the taken ones ended.
  void Take(std::int64_t at, std::span<const unsigned char> bytes);

  // Where what the index covers ends: every signature lying wholly before
  // this offset (and at or after the start) is known.
  std::int64_t CoveredEnd() const;

  // The start of the first signature lying wholly inside [at, limit), or
  // none (the inner optional empty). Nothing (the outer optional empty) when
  // the index cannot tell: at lies before its start, or limit beyond what it
  // covers; with a version, also when the index was taken from another
  // version of the pack or from none.
  std::optional<std::optional<std::int64_t>> FirstSignature(std::int64_t at,
                                                            std::int64_t limit) const;
  std::optional<std::optional<std::int64_t>> FirstSignature(const os::FileVersion& version,
                                                            std::int64_t at,
                                                            std::int64_t limit) const;

  // What the copy of the image at image_offset, whose search for a late
  // signature ends search_end bytes from the image offset
  // (LateSignatureSearchEnd), meets there: the late signature's place
  // counted from the image offset, or none; nothing when the index cannot
  // tell (FirstSignature).
  std::optional<std::optional<std::int64_t>> LateSignature(const os::FileVersion& version,
                                                           std::int64_t image_offset,
                                                           std::int64_t search_end) const;

 private:
  void Add(std::int64_t start);
  std::optional<std::optional<std::int64_t>> Find(std::int64_t at, std::int64_t limit) const;

  // Held by every call; in its own allocation so the index can move.
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  std::optional<os::FileVersion> version_;
  // Where the bytes taken start.
  std::int64_t from_ = 0;
  // Where each signature found starts, in order.
  std::vector<std::int32_t> starts_;
  // Where the bytes taken end.
  std::int64_t taken_end_ = 0;
  // Every signature lying wholly before this offset is in starts_.
  std::int64_t covered_ = 0;
  // No more is taken: a gap, or too many signatures.
  bool stopped_ = false;
  // The last bytes taken (up to a signature's length less one), for a
  // signature that lies across two takes.
  unsigned char tail_[3] = {};
  std::size_t tail_length_ = 0;
};

}  // namespace kestrix

#endif  // KESTRIX_PACK_SIGNATURE_INDEX_H_

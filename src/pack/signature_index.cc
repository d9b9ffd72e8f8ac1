/*
 * Searches a pack's bytes as they arrive and answers lookups from the ascending list of starts it
 * kept. Start resets the state, Take extends it with consecutive stretches, and a lookup relies on
 * the list only between from_ and covered_. Add and Find expect mutex_ to be held already, and
 * LateSignature leaves the locking to FirstSignature, because the mutex is not recursive.
 */
#include "pack/signature_index.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "pack/image_extent.h"
#include "pack/pack_layout.h"
#include "pack/signature_search.h"

namespace kestrix {
namespace {

constexpr std::size_t kTailLength = kSignatureLength - 1;

}  // namespace

void SignatureIndex::Start(const std::optional<os::FileVersion>& version, std::int64_t from) {
  const std::lock_guard lock(*mutex_);
  version_ = version;
  from_ = from;
  starts_.clear();
  taken_end_ = from;
  covered_ = from;
  // Bytes left from an earlier pack must not join with the first ones taken now.
  tail_length_ = 0;
  // Packs of 2 GiB or more are never scanned; their offsets would not fit.
  stopped_ = version && version->size > std::numeric_limits<std::int32_t>::max();
}

// The first signature that does not fit ends the coverage at its own start: with 262144 kept and
// the next at 5000000, lookups with a limit up to 5000000 are still answered.
void SignatureIndex::Add(std::int64_t start) {
  if (starts_.size() >= kMostSignatures) {
    // The signatures before this one are all kept.
    covered_ = start;
    stopped_ = true;
    return;
  }
  starts_.push_back(static_cast<std::int32_t>(start));
}

void SignatureIndex::Take(std::int64_t at, std::span<const unsigned char> bytes) {
  const std::lock_guard lock(*mutex_);
  if (stopped_ || bytes.empty()) return;
  if (at != taken_end_) {
    stopped_ = true;
    return;
  }
  // The tail and the first bytes here: a signature that starts in the tail
  // ends in these bytes.
  unsigned char join[2 * kTailLength];
  const std::size_t head = std::min(bytes.size(), kTailLength);
  std::memcpy(join, tail_, tail_length_);
  std::memcpy(join + tail_length_, bytes.data(), head);
  const std::ptrdiff_t across = FindSignature(join, tail_length_ + head);
  if (across >= 0 && static_cast<std::size_t>(across) < tail_length_) {
    // With 3 tail bytes, at = 1000 and across = 1, the signature starts at 998.
    Add(at - static_cast<std::int64_t>(tail_length_) + across);
  }
  for (std::size_t from = 0; !stopped_;) {
    const std::ptrdiff_t index = FindSignature(bytes.data() + from, bytes.size() - from);
    if (index < 0) break;
    Add(at + static_cast<std::int64_t>(from) + index);
    from += static_cast<std::size_t>(index) + 1;
  }
  // When the list ran over, Add has already set covered_; going on would move it past a signature
  // that was not kept.
  if (stopped_) return;
  taken_end_ = at + static_cast<std::int64_t>(bytes.size());
  covered_ = taken_end_;
  // The last bytes taken, from the join when these are fewer than a tail.
  const std::size_t joined = tail_length_ + head;
  tail_length_ = std::min(joined, kTailLength);
  if (bytes.size() >= kTailLength) {
    std::memcpy(tail_, bytes.data() + bytes.size() - kTailLength, kTailLength);
  } else {
    // With 3 tail bytes held and 1 new byte, joined is 4 and the copy starts at join + 1, dropping
    // the oldest byte.
    std::memcpy(tail_, join + joined - tail_length_, tail_length_);
  }
}

std::int64_t SignatureIndex::CoveredEnd() const {
  const std::lock_guard lock(*mutex_);
  return covered_;
}

std::optional<std::optional<std::int64_t>> SignatureIndex::Find(std::int64_t at,
                                                                std::int64_t limit) const {
  // A range this short holds no signature wherever it lies, so the answer is a definite none even
  // outside the coverage.
  if (limit - at < kSignatureLength) return std::optional<std::int64_t>();
  if (at < from_ || limit > covered_) return std::nullopt;
  const auto found = std::lower_bound(starts_.begin(), starts_.end(), at);
  // A signature at 100 ends at 104, so a limit of 103 gives none.
  if (found == starts_.end() || *found + kSignatureLength > limit) {
    return std::optional<std::int64_t>();
  }
  return std::optional<std::int64_t>(*found);
}

std::optional<std::optional<std::int64_t>> SignatureIndex::FirstSignature(
    std::int64_t at, std::int64_t limit) const {
  const std::lock_guard lock(*mutex_);
  return Find(at, limit);
}

std::optional<std::optional<std::int64_t>> SignatureIndex::FirstSignature(
    const os::FileVersion& version, std::int64_t at, std::int64_t limit) const {
  const std::lock_guard lock(*mutex_);
  if (!version_ || version != *version_) return std::nullopt;
  return Find(at, limit);
}

std::optional<std::optional<std::int64_t>> SignatureIndex::LateSignature(
    const os::FileVersion& version, std::int64_t image_offset, std::int64_t search_end) const {
  // The search looks for a signature lying wholly in [from, to).
  const std::optional<std::optional<std::int64_t>> found =
      FirstSignature(version, image_offset + kLateSignatureSearchStart, image_offset + search_end);
  if (!found || !*found) return found;
  return std::optional<std::int64_t>(**found - image_offset);
}

}  // namespace kestrix

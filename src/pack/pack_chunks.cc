#include "pack/pack_chunks.h"

#include <algorithm>
#include <cstring>

#include "common/file_record.h"
#include "pack/signature_index.h"

namespace kestrix {

PackChunks::PackChunks(FileRecord& file, std::int64_t end, SignatureIndex* signatures)
    : file_(file),
      end_(end),
      signatures_(signatures),
      // A small pack needs no more room than itself.
      piece_length_(std::clamp<std::int64_t>(end, 1, kPieceLength)),
      buffer_(static_cast<std::size_t>(kMostWanted + piece_length_)),
      first_(buffer_.get() + kMostWanted) {}

std::span<const unsigned char> PackChunks::From(std::int64_t from, std::int64_t want) {
  const std::int64_t held_end = start_ + length_;
  const bool inside = from >= start_ && from <= held_end;
  if (inside && from + want <= held_end) {
    return {first_ + (from - start_), static_cast<std::size_t>(held_end - from)};
  }
  // The bytes already held from `from` on (fewer than want) go in front of
  // the piece, which is read where they end; the piece itself always lands
  // at the same aligned place.
  unsigned char* const piece = buffer_.get() + kMostWanted;
  std::int64_t kept = 0;
  if (inside) {
    kept = held_end - from;
    std::memmove(piece - kept, first_ + (from - start_), static_cast<std::size_t>(kept));
  }
  start_ = from;
  first_ = piece - kept;
  const std::int64_t read_at = from + kept;
  const std::int64_t count = std::min(piece_length_, end_ - read_at);
  std::int64_t got = 0;
  if (count > 0) {
    file_.Seek(read_at);
    got = file_.Read(piece, count);
    // Searched here while the piece is still in the processor's cache.
    if (signatures_ != nullptr && got > 0) {
      signatures_->Take(read_at, {piece, static_cast<std::size_t>(got)});
    }
  }
  length_ = kept + got;
  return {first_, static_cast<std::size_t>(length_)};
}

const unsigned char* PackChunks::Holding(std::int64_t from, std::int64_t count) const {
  if (from < start_ || from + count > start_ + length_) return nullptr;
  return first_ + (from - start_);
}

}  // namespace kestrix

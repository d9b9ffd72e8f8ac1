// Reads a pack forward in large pieces straight into one buffer, so that a
// scan looks at each byte once, where the system put it, and asks the system
// for few large reads.
#ifndef KESTRIX_PACK_PACK_CHUNKS_H_
#define KESTRIX_PACK_PACK_CHUNKS_H_

#include <cstdint>
#include <memory>
#include <span>

#include "common/read_buffer.h"

namespace kestrix {

class FileRecord;
class SignatureIndex;

class PackChunks {
 public:
  // Each read asks for this many bytes: few system calls, and a piece that
  // stays in the processor's cache while it is searched.
  static constexpr std::int64_t kPieceLength = 256 * 1024;
  // The most bytes one call may want; the bytes of the piece before that are
  // kept in front of the next piece.
  static constexpr std::int64_t kMostWanted = 4096;

  // Reads file, which is open, no further than end (its size when opened).
  // Every byte read is also handed to signatures, when given.
  PackChunks(FileRecord& file, std::int64_t end, SignatureIndex* signatures = nullptr);

  // The bytes the buffer holds from offset from on, after reading on so that
  // it holds at least want of them (at most kMostWanted); fewer only where
  // the file ends, before end when it was cut while read. A failing read
  // raises its error.
  std::span<const unsigned char> From(std::int64_t from, std::int64_t want);

  // The count bytes from offset from on when the buffer holds them all
  // already, else null; reads nothing.
  const unsigned char* Holding(std::int64_t from, std::int64_t count) const;

 private:
  FileRecord& file_;
  std::int64_t end_;
  SignatureIndex* signatures_;
  std::int64_t piece_length_;  // kPieceLength, or less for a smaller pack
  // kMostWanted bytes of room for what is kept, then the piece.
  ReadBuffer buffer_;
  std::int64_t start_ = 0;   // the file offset of the first byte held
  unsigned char* first_;     // where that byte is in buffer_
  std::int64_t length_ = 0;  // how many bytes are held
};

}  // namespace kestrix

#endif  // KESTRIX_PACK_PACK_CHUNKS_H_

// Deflate as a TorrentZip has it: zlib at level 9, a raw stream (no zlib
// header or trailer) with a 32 KiB window, memory level 8 and the default
// strategy. zlib gives the same bytes for the same input whatever the calls,
// so these parameters fix a member's deflated bytes.
#ifndef KESTRIX_TORRENTZIP_RAW_DEFLATER_H_
#define KESTRIX_TORRENTZIP_RAW_DEFLATER_H_

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

namespace kestrix {

class RawDeflater {
 public:
  // Raises std::bad_alloc when zlib finds no memory for its state.
  RawDeflater();
  ~RawDeflater();
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  // The most bytes that deflating size bytes can give.
  std::uint64_t Bound(std::uint64_t size);

  // Appends data deflated as one whole stream to out, and makes ready for
  // the next. Raises std::bad_alloc when out cannot grow.
  void Deflate(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

 private:
  z_stream stream_ = {};
};

}  // namespace kestrix

#endif  // KESTRIX_TORRENTZIP_RAW_DEFLATER_H_

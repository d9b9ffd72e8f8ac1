#include "torrentzip/raw_deflater.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace kestrix {
namespace {

constexpr int kLevel = 9;
constexpr int kRawWindowBits = -15;  // negative: no zlib header or trailer
constexpr int kMemoryLevel = 8;
// zlib counts in unsigned int: all of a member below 4 GiB goes in at once,
// and its deflated bytes come out in pieces only where their bound is larger.
constexpr std::size_t kPiece = std::numeric_limits<uInt>::max();

// zlib's state is taken from the program's own allocator, so that it runs
// out of memory as everything else does; zeroed, as zlib's own calloc gives
// it, so that no byte of the output could depend on what memory held.
voidpf Allocate(voidpf, uInt items, uInt size) {
  const std::size_t bytes = std::size_t{items} * size;
  void* memory = ::operator new(bytes, std::nothrow);
  if (memory != nullptr) std::memset(memory, 0, bytes);
  return memory;
}

void Free(voidpf, voidpf address) { ::operator delete(address); }

}  // namespace

RawDeflater::RawDeflater() {
  stream_.zalloc = Allocate;
  stream_.zfree = Free;
  const int status =
      deflateInit2(&stream_, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  if (status != Z_OK)
    throw std::runtime_error("zlib: deflateInit2 failed (" + std::to_string(status) + ")");
}

RawDeflater::~RawDeflater() { deflateEnd(&stream_); }

std::uint64_t RawDeflater::Bound(std::uint64_t size) {
  // deflateBound counts in uLong, which holds any size below 4 GiB.
  return deflateBound(&stream_, static_cast<uLong>(size));
}

void RawDeflater::Deflate(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
  std::size_t at = out.size();
  out.resize(at + Bound(data.size()));
  std::size_t taken = 0;
  for (;;) {
    // The bound leaves room for everything; more is made only should it not.
    if (at == out.size()) out.resize(at + data.size() / 8 + 4096);
    const std::size_t in = std::min(data.size() - taken, kPiece);
    const std::size_t room = std::min(out.size() - at, kPiece);
    stream_.next_in = const_cast<Bytef*>(data.data() + taken);
    stream_.avail_in = static_cast<uInt>(in);
    stream_.next_out = out.data() + at;
    stream_.avail_out = static_cast<uInt>(room);
    const int status = deflate(&stream_, taken + in == data.size() ? Z_FINISH : Z_NO_FLUSH);
    taken += in - stream_.avail_in;
    at += room - stream_.avail_out;
    if (status == Z_STREAM_END) break;
    if (status != Z_OK && status != Z_BUF_ERROR) {
      throw std::runtime_error("zlib: deflate failed (" + std::to_string(status) + ")");
    }
  }
  out.resize(at);
  deflateReset(&stream_);
}

}  // namespace kestrix

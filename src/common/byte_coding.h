// Numbers and texts put into bytes and read back, little-endian, for the
// files Kestrix keeps for itself. The reader checks every length against
// the bytes left, so that bytes from a damaged file are refused, never read
// beyond.
#ifndef KESTRIX_COMMON_BYTE_CODING_H_
#define KESTRIX_COMMON_BYTE_CODING_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

class ByteWriter {
 public:
  void Put8(std::uint8_t value) { bytes_.push_back(value); }
  void Put32(std::uint32_t value);
  void Put64(std::uint64_t value);
  // The length (32 bits) and the bytes.
  void PutText(std::string_view text);
  void PutBytes(std::span<const unsigned char> bytes);

  std::vector<unsigned char>& Bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// Reads what a ByteWriter put, in the same order. A read past the end (or a
// text longer than the bytes left) makes every later read fail too: check
// Ok() once at the end, or where a count decides how much to make room for.
class ByteReader {
 public:
  explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::uint8_t Get8();
  std::uint32_t Get32();
  std::uint64_t Get64();
  std::string GetText();
  // The next count bytes, in the reader's bytes; empty when fewer are left.
  std::span<const unsigned char> GetBytes(std::size_t count);

  bool Ok() const { return ok_; }
  std::size_t Left() const { return ok_ ? bytes_.size() - at_ : 0; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }

 private:
  // Whether count more bytes are there; fails the reader when not.
  bool Has(std::size_t count);

  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace kestrix

#endif  // KESTRIX_COMMON_BYTE_CODING_H_

#include "common/byte_coding.h"

namespace kestrix {

void ByteWriter::Put32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) Put8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::Put64(std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) Put8(static_cast<std::uint8_t>(value >> shift));
}

void ByteWriter::PutText(std::string_view text) {
  Put32(static_cast<std::uint32_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void ByteWriter::PutBytes(std::span<const unsigned char> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

bool ByteReader::Has(std::size_t count) {
  if (ok_ && count <= bytes_.size() - at_) return true;
  ok_ = false;
  return false;
}

std::uint8_t ByteReader::Get8() { return Has(1) ? bytes_[at_++] : 0; }

std::uint32_t ByteReader::Get32() {
  if (!Has(4)) return 0;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes_[at_ + static_cast<std::size_t>(i)];
  at_ += 4;
  return value;
}

std::uint64_t ByteReader::Get64() {
  if (!Has(8)) return 0;
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes_[at_ + static_cast<std::size_t>(i)];
  at_ += 8;
  return value;
}

std::string ByteReader::GetText() {
  const std::uint32_t length = Get32();
  const std::span<const unsigned char> text = GetBytes(length);
  return std::string(text.begin(), text.end());
}

std::span<const unsigned char> ByteReader::GetBytes(std::size_t count) {
  if (!Has(count)) return {};
  const std::span<const unsigned char> part = bytes_.subspan(at_, count);
  at_ += count;
  return part;
}

}  // namespace kestrix

#include "common/read_buffer.h"

#include <cstdint>

namespace kestrix {

ReadBuffer::ReadBuffer(std::size_t size)
    : storage_(std::make_unique_for_overwrite<unsigned char[]>(size + kReadAlignment - 1)) {
  const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
  first_ = storage_.get() + (kReadAlignment - address % kReadAlignment) % kReadAlignment;
}

}  // namespace kestrix

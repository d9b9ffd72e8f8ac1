/*
 * Collects a stream's text in a buffer and hands it to a file descriptor when the buffer fills, on
 * a flush, or ahead of a long text. Every write passes through WriteAll, which keeps the first
 * error and then writes no more. The stream must be flushed before Error() is read or the object
 * is destroyed, or buffered text goes unwritten.
 */
#include "cli/descriptor_output.h"

#include <cstdint>

#include "common/operating_system.h"

namespace kestrix::cli {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // Called without a character, this only drains; otherwise the drained buffer has room for c.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize count) {
  if (count < static_cast<std::streamsize>(buffer_.size())) {
    return std::streambuf::xsputn(text, count);
  }
  // Draining first keeps earlier, shorter texts ahead of this one.
  if (!Drain() || !WriteAll(text, static_cast<std::size_t>(count))) return 0;
  return count;
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

bool DescriptorOutput::Drain() {
  const bool drained = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied even after a failed write, so its text is dropped, not tried again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return drained;
}

bool DescriptorOutput::WriteAll(const char* text, std::size_t count) {
  if (error_ == 0 && count > 0) {
    error_ = os::WriteToDescriptor(fd_, text, static_cast<std::int64_t>(count));
  }
  return error_ == 0;
}

}  // namespace kestrix::cli

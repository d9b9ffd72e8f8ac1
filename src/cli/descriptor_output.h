// Standard output written through a buffer of its own, which keeps the
// reason of a failed write: std::cout would only say that some write failed.
#ifndef KESTRIX_CLI_DESCRIPTOR_OUTPUT_H_
#define KESTRIX_CLI_DESCRIPTOR_OUTPUT_H_

#include <array>
#include <ios>
#include <streambuf>

namespace kestrix::cli {

// Buffered writes to an open file descriptor. After the first failed write
// everything more is dropped, and the stream over it goes bad.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  // Text at least as long as the buffer goes to the descriptor directly.
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes out what is buffered; false once a write has failed.
  bool Drain();
  // Writes count bytes from text; false once a write has failed.
  bool WriteAll(const char* text, std::size_t count);

  int fd_;
  int error_ = 0;
  std::array<char, 64 * 1024> buffer_;
};

}  // namespace kestrix::cli

#endif  // KESTRIX_CLI_DESCRIPTOR_OUTPUT_H_

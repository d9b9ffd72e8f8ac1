// Data and helpers shared by the kestrix-cli end-to-end tests.
#ifndef KESTRIX_TESTS_CLI_CLI_FIXTURES_H_
#define KESTRIX_TESTS_CLI_CLI_FIXTURES_H_

#include <string>
#include <vector>

#include "support/dat_text.h"

namespace kestrix::testing {

// A DAT that knows the plain and trainer images of the tests (by CRC-32 of
// the image without its header), one as a <game>, one as a <machine> with a
// status.
inline const std::string kTestDat = LogiqxDat(
    "CLI Test Set",
    {{"Plain Game (World)",
      {{"Plain Game (World).nes",
        R"(size="40960" crc="88a62a3d" sha1="ed71223a9d49b3b532904d25b0879f9c5a42dc72")"}}},
     {"Trainer Game (Japan)",
      {{"Trainer Game (Japan).nes", R"(size="25104" crc="7846fae6" status="baddump")"}},
      "machine"}});

// The lines of printed text, without their newlines.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_CLI_CLI_FIXTURES_H_

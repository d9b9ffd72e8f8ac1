#include "pack/signature_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack/pack_layout.h"

namespace kestrix {
namespace {

// The search must find the first signature at every place and length,
// including the edges of its 16-, 64- and 128-byte steps and the last,
// moved-back step.
TEST(SignatureSearchTest, FindsTheFirstSignatureWhereverItStands) {
  for (std::size_t size = 0; size < 300; ++size) {
    for (std::size_t at = 0; at + 4 <= size; ++at) {
      std::vector<unsigned char> data(size, 'N');  // near misses everywhere
      data[at] = 0x4E;
      data[at + 1] = 0x45;
      data[at + 2] = 0x53;
      data[at + 3] = 0x1A;
      if (at + 8 <= size) std::copy(data.begin() + at, data.begin() + at + 4, data.end() - 4);
      EXPECT_EQ(FindSignature(data.data(), size), static_cast<std::ptrdiff_t>(at))
          << "size " << size << " at " << at;
    }
  }
}

TEST(SignatureSearchTest, NearMissesAndCutSignaturesAreNotFound) {
  const std::vector<std::vector<unsigned char>> misses = {
      {},
      {0x4E, 0x45, 0x53},
      {0x4E, 0x45, 0x53, 0x1B},
      {0x4E, 0x45, 0x54, 0x1A},
      {0x4E, 0x4E, 0x53, 0x1A},
      {0x6E, 0x65, 0x73, 0x1A},  // lower case
      std::vector<unsigned char>(100, 0x1A),
  };
  for (const auto& data : misses) EXPECT_EQ(FindSignature(data.data(), data.size()), -1);
  std::vector<unsigned char> cut(40, 0);
  cut[37] = 0x4E;
  cut[38] = 0x45;
  cut[39] = 0x53;
  EXPECT_EQ(FindSignature(cut.data(), cut.size()), -1);
}

}  // namespace
}  // namespace kestrix

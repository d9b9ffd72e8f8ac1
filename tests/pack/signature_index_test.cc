#include "pack/signature_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/image_extent.h"
#include "pack/pack_layout.h"

namespace kestrix {
namespace {

using Bytes = std::vector<unsigned char>;

const os::FileVersion kVersion{
    .identity = {.device = 1, .inode = 2}, .size = 3'000'000, .modified_ns = 4, .changed_ns = 5};

void PutSignature(Bytes& bytes, std::size_t at) {
  for (std::size_t i = 0; i < kSignatureLength; ++i) bytes[at + i] = kImageSignature[i];
}

// The late signature worked out byte by byte: the first signature lying
// wholly in [offset + kLateSignatureSearchStart, offset + search_end).
std::optional<std::int64_t> Expected(const Bytes& bytes, std::int64_t offset,
                                     std::int64_t search_end) {
  for (std::int64_t at = offset + kLateSignatureSearchStart;
       at + kSignatureLength <= offset + search_end; ++at) {
    const auto place = static_cast<std::size_t>(at);
    if (std::equal(kImageSignature, kImageSignature + kSignatureLength, bytes.begin() + place)) {
      return at - offset;
    }
  }
  return std::nullopt;
}

// Hands bytes to the index in pieces of the given lengths, the last one
// repeated to the end.
SignatureIndex Taken(const Bytes& bytes, const std::vector<std::size_t>& pieces) {
  SignatureIndex index;
  index.Start(kVersion);
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const std::size_t length = std::min(pieces[std::min(i, pieces.size() - 1)], bytes.size() - at);
    index.Take(static_cast<std::int64_t>(at), {bytes.data() + at, length});
    at += length;
  }
  return index;
}

// Signatures inside pieces and across their joins, whatever the pieces'
// lengths: the index tells each image what a search of its bytes finds.
TEST(SignatureIndexTest, TellsWhatASearchOfTheBytesFinds) {
  Bytes bytes(800'000, 'N');
  const std::size_t signatures[] = {10, 300'000, 300'005, 399'998, 524'287, 700'001};
  for (const std::size_t at : signatures) PutSignature(bytes, at);
  const std::vector<std::vector<std::size_t>> splits = {
      {800'000}, {262'144}, {1}, {2}, {3}, {5}, {400'000, 1, 1, 1, 7}, {300'002, 3, 99'995, 2}};
  for (const auto& pieces : splits) {
    const SignatureIndex index = Taken(bytes, pieces);
    for (const std::int64_t offset : {0, 5, 10, 36'000, 135'810, 260'000, 435'811, 500'000}) {
      // Where the search ends, counted from the pack's start.
      for (const std::int64_t end :
           {offset + kLateSignatureSearchStart, offset + kLateSignatureSearchStart + 4,
            std::int64_t{300'003}, std::int64_t{300'004}, std::int64_t{300'009},
            std::int64_t{400'002}, std::int64_t{524'290}, std::int64_t{800'000}}) {
        if (end < offset + kLateSignatureSearchStart || end > 800'000) continue;
        const std::int64_t search_end = end - offset;
        const std::string name = "pieces of " + std::to_string(pieces[0]) + ", offset " +
                                 std::to_string(offset) + ", end " + std::to_string(search_end);
        const auto told = index.LateSignature(kVersion, offset, search_end);
        ASSERT_TRUE(told.has_value()) << name;
        EXPECT_EQ(*told, Expected(bytes, offset, search_end)) << name;
      }
    }
  }
}

// Another version of the pack, bytes never taken, or bytes taken after a
// gap: the index cannot tell, and the copy reads the pack itself.
TEST(SignatureIndexTest, CannotTellForAnotherVersionOrBytesNotTaken) {
  Bytes bytes(600'000, 0);
  PutSignature(bytes, 300'000);
  SignatureIndex index = Taken(bytes, {65'536});
  const std::int64_t whole = 600'000;
  ASSERT_TRUE(index.LateSignature(kVersion, 0, whole).has_value());

  struct Case {
    const char* name;
    os::FileVersion version;
  } others[] = {
      {"another file", {.identity = {1, 3}, .size = 3'000'000, .modified_ns = 4, .changed_ns = 5}},
      {"another size", {.identity = {1, 2}, .size = 3'000'001, .modified_ns = 4, .changed_ns = 5}},
      {"written since", {.identity = {1, 2}, .size = 3'000'000, .modified_ns = 6, .changed_ns = 5}},
      {"changed since", {.identity = {1, 2}, .size = 3'000'000, .modified_ns = 4, .changed_ns = 6}},
  };
  for (const Case& c : others) {
    EXPECT_FALSE(index.LateSignature(c.version, 0, whole).has_value()) << c.name;
  }
  EXPECT_FALSE(index.LateSignature(kVersion, 0, whole + 1).has_value()) << "beyond the bytes";

  // A gap after 400,000 bytes: what lies before stays known.
  index.Start(kVersion);
  index.Take(0, {bytes.data(), 400'000});
  index.Take(400'010, {bytes.data() + 400'010, 1000});
  EXPECT_EQ(index.LateSignature(kVersion, 0, 400'000), std::optional<std::int64_t>(300'000));
  EXPECT_FALSE(index.LateSignature(kVersion, 0, 400'001).has_value()) << "after the gap";

  // An index with no version, as for a pack served from memory.
  index.Start(std::nullopt);
  index.Take(0, {bytes.data(), bytes.size()});
  EXPECT_FALSE(index.LateSignature(kVersion, 0, 400'000).has_value()) << "no version";
}

// A pack made of signatures fills the index only up to its cap: the
// signatures before the one that did not fit are told, beyond it nothing.
TEST(SignatureIndexTest, APackOfSignaturesIsIndexedOnlyUpToTheCap) {
  const std::size_t count = SignatureIndex::kMostSignatures + 1000;
  Bytes bytes(count * kSignatureLength);
  for (std::size_t i = 0; i < count; ++i) PutSignature(bytes, i * kSignatureLength);
  const SignatureIndex index = Taken(bytes, {262'144});

  const auto first_left_out =
      static_cast<std::int64_t>(SignatureIndex::kMostSignatures * kSignatureLength);
  const std::int64_t offset = first_left_out - kLateSignatureSearchStart - 8;
  const auto told = index.LateSignature(kVersion, offset, first_left_out - offset);
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(*told, std::optional<std::int64_t>(kLateSignatureSearchStart));
  EXPECT_FALSE(index.LateSignature(kVersion, offset, first_left_out - offset + 4).has_value());
}

}  // namespace
}  // namespace kestrix

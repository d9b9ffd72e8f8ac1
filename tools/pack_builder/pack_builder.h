// Builds packs and iNES images byte by byte, for the tests, the fuzzers'
// seed corpus, the sample pack and the benchmark.
#ifndef KESTRIX_TOOLS_PACK_BUILDER_H_
#define KESTRIX_TOOLS_PACK_BUILDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::testing {

using Bytes = std::vector<unsigned char>;

struct ImageRecipe {
  int prg_count = 1;
  int chr_count = 1;
  // Text of the 128-byte title block, padded with zero bytes; no title block
  // at all (the image ends after its CHR data) when absent.
  std::optional<std::string> title_block = std::string();
  // Bytes written over the internal title area (the last 32 bytes of PRG data
  // on), when PRG data exists.
  std::string internal_title = {};
  // Header bytes 6 to 15.
  unsigned char flags6 = 0;
  // Seeds the filler of the PRG and CHR data; filler never holds 0xFF or the
  // image signature.
  std::uint32_t data_seed = 1;
  // Random filler (any byte but a signature) instead of the tame pattern.
  bool random_data = false;
};

// The bytes of one iNES image.
Bytes MakeImage(const ImageRecipe& recipe);

// An image of any header (its bytes 0 to 3 become the signature), with
// body_length bytes of random filler behind the header (trainer, PRG, CHR
// and whatever else the header declares) and the title block when given.
Bytes MakeImageWithHeader(const std::array<unsigned char, 16>& header, std::size_t body_length,
                          const std::optional<std::string>& title_block = std::string(),
                          std::uint32_t data_seed = 1);

class PackBuilder {
 public:
  // A 32-byte name record: the name, padded to 28 bytes with fill, and 4
  // bytes that are not read.
  PackBuilder& Name(std::string_view name, unsigned char fill = ' ');
  // The end record: 0xFF and length - 1 more bytes (28 to 32 make sense).
  PackBuilder& EndRecord(std::size_t length = 32);
  PackBuilder& Gap(std::size_t length, unsigned char fill = 0);
  PackBuilder& Raw(std::string_view bytes);
  PackBuilder& Raw(const Bytes& bytes);
  // Appends an image and remembers its offset.
  PackBuilder& Image(const ImageRecipe& recipe);
  // Overwrites bytes from offset on (growing the pack if needed).
  PackBuilder& Patch(std::size_t offset, std::string_view bytes);

  const Bytes& Data() const { return data_; }
  std::size_t Size() const { return data_.size(); }
  const std::vector<std::size_t>& ImageOffsets() const { return image_offsets_; }

  // Writes the pack to path; throws std::runtime_error on failure.
  void WriteTo(const std::string& path) const;

 private:
  Bytes data_;
  std::vector<std::size_t> image_offsets_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadWholeFile(const std::string& path);

}  // namespace kestrix::testing

#endif  // KESTRIX_TOOLS_PACK_BUILDER_H_

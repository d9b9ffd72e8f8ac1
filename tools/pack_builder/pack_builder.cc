/*
 * Assembles cartridge images and whole packs in memory, and moves byte vectors to and from files.
 * An image is laid out as header, filler and optional title block, with the internal title written
 * over the filler. PackBuilder appends to one buffer and returns itself, so the order of chained
 * calls is the order of the bytes. The filler comes from a seed, so the same recipe gives the same
 * bytes.
 */
#include "pack_builder/pack_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pack/pack_layout.h"

namespace kestrix::testing {
namespace {

// xorshift32: quick, repeatable filler.
std::uint32_t NextRandom(std::uint32_t& state) {
  // A state of zero would stay zero for good, so it must start nonzero.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Fills the bytes from from up to, not including, to. The tame pattern goes by the index in the
// whole image: with seed 1, byte 16 becomes (592 + 1) & 0x3F = 17.
void FillData(Bytes& image, std::size_t from, std::size_t to, const ImageRecipe& recipe) {
  // Random filler for seed 0 is therefore the same as for seed 1.
  std::uint32_t state = recipe.data_seed == 0 ? 1 : recipe.data_seed;
  for (std::size_t i = from; i < to; ++i) {
    if (recipe.random_data) {
      image[i] = static_cast<unsigned char>(NextRandom(state) >> 24);
      // Break up any signature the random bytes happen to spell.
      if (i >= from + 3 && image[i] == kImageSignature[3] && image[i - 1] == kImageSignature[2] &&
          image[i - 2] == kImageSignature[1] && image[i - 3] == kImageSignature[0]) {
        // Changing the fourth byte is enough to spoil the signature.
        image[i] = 0;
      }
    } else {
      // Values below 0x40 never spell "N" nor 0xFF.
      image[i] = static_cast<unsigned char>((i * 37 + recipe.data_seed) & 0x3F);
    }
  }
}

}  // namespace

Bytes MakeImage(const ImageRecipe& recipe) {
  const std::size_t data_end =
      static_cast<std::size_t>(TitleBlockOffset(recipe.prg_count, recipe.chr_count));
  // A title block that is present but empty still takes its full length in zero bytes.
  Bytes image(data_end + (recipe.title_block ? kTitleLength : 0), 0);
  std::copy(std::begin(kImageSignature), std::end(kImageSignature), image.begin());
  // The header keeps each count in one byte, so counts must lie in 0 to 255 to agree with the
  // layout computed above.
  image[kPrgCountOffset] = static_cast<unsigned char>(recipe.prg_count);
  image[kChrCountOffset] = static_cast<unsigned char>(recipe.chr_count);
  image[6] = recipe.flags6;
  // Must come before the internal title, which lies inside the filled range and would be
  // overwritten.
  FillData(image, kHeaderLength, data_end, recipe);
  if (recipe.prg_count > 0 && !recipe.internal_title.empty()) {
    const std::size_t at = static_cast<std::size_t>(InternalTitleOffset(recipe.prg_count));
    // A long title may run on past the PRG data, but is cut at the end of the image. Where it
    // reaches the title block, the block's own text, copied later, wins.
    const std::size_t n = std::min(recipe.internal_title.size(), image.size() - at);
    std::copy_n(recipe.internal_title.begin(), n, image.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (recipe.title_block) {
    const std::size_t n = std::min<std::size_t>(recipe.title_block->size(), kTitleLength);
    std::copy_n(recipe.title_block->begin(), n,
                image.begin() + static_cast<std::ptrdiff_t>(data_end));
  }
  return image;
}

// body_length is not checked against the counts in header, so the image can be shorter or longer
// than its header declares.
Bytes MakeImageWithHeader(const std::array<unsigned char, 16>& header, std::size_t body_length,
                          const std::optional<std::string>& title_block, std::uint32_t data_seed) {
  Bytes image(header.begin(), header.end());
  std::copy(std::begin(kImageSignature), std::end(kImageSignature), image.begin());
  image.resize(kHeaderLength + body_length + (title_block ? kTitleLength : 0), 0);
  FillData(image, kHeaderLength, kHeaderLength + body_length,
           {.data_seed = data_seed, .random_data = true});
  if (title_block) {
    const std::size_t n = std::min<std::size_t>(title_block->size(), kTitleLength);
    std::copy_n(title_block->begin(), n,
                image.begin() + static_cast<std::ptrdiff_t>(kHeaderLength + body_length));
  }
  return image;
}

PackBuilder& PackBuilder::Name(std::string_view name, unsigned char fill) {
  // Longer names are cut to the field, so each record has the same length.
  std::string record(name.substr(0, kNameFieldLength));
  record.resize(kNameFieldLength, static_cast<char>(fill));
  record.append(kNameRecordTail, '\0');
  return Raw(record);
}

PackBuilder& PackBuilder::EndRecord(std::size_t length) {
  // length includes the marker; for zero, length - 1 below would wrap round to a huge count.
  if (length == 0) return *this;
  data_.push_back(kEndRecordMarker);
  data_.insert(data_.end(), length - 1, 0);
  return *this;
}

PackBuilder& PackBuilder::Gap(std::size_t length, unsigned char fill) {
  data_.insert(data_.end(), length, fill);
  return *this;
}

PackBuilder& PackBuilder::Raw(std::string_view bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

PackBuilder& PackBuilder::Raw(const Bytes& bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

PackBuilder& PackBuilder::Image(const ImageRecipe& recipe) {
  // The size before appending is where the image will start. Images added through Raw are not
  // noted.
  image_offsets_.push_back(data_.size());
  return Raw(MakeImage(recipe));
}

PackBuilder& PackBuilder::Patch(std::size_t offset, std::string_view bytes) {
  // Bytes between the old end and the patch become zero: 4 bytes patched at 12 into a pack of 10
  // grow it to 16, with 10 and 11 zero.
  if (data_.size() < offset + bytes.size()) data_.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
  return *this;
}

void PackBuilder::WriteTo(const std::string& path) const { WriteFile(path, data_); }

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in error, so this one test covers both steps.
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Without this test a missing file would read as an empty one.
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kestrix::testing

// Packs built byte by byte for the tests of the image description: each
// holds the image under test and says where its ROM's bytes lie, so that
// checksums can be checked against values worked out apart from Kestrix.
#ifndef KESTRIX_TESTS_IDENT_BUILT_IMAGES_H_
#define KESTRIX_TESTS_IDENT_BUILT_IMAGES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"

namespace kestrix::testing {

struct BuiltImage {
  std::string name;
  Bytes pack;
  std::size_t offset = 0;                  // of the image under test
  std::optional<std::size_t> next_offset;  // of the image after it
  std::size_t hashed_end = 0;              // where its hashed bytes end
};

// 512 trainer bytes of a fixed pattern.
inline Bytes TrainerBytes() {
  Bytes trainer(512);
  for (std::size_t i = 0; i < trainer.size(); ++i) {
    trainer[i] = static_cast<unsigned char>(i * 13 + 5);
  }
  return trainer;
}

// An image whose header flags a trainer, with the trainer in its place.
inline Bytes ImageWithTrainer(ImageRecipe recipe) {
  recipe.flags6 |= 0x04;
  Bytes image = MakeImage(recipe);
  const Bytes trainer = TrainerBytes();
  image.insert(image.begin() + kHeaderLength, trainer.begin(), trainer.end());
  return image;
}

// A name table of two names and a gap, the image under test, and (unless
// last) an image after it.
inline BuiltImage Around(std::string name, const Bytes& image, std::size_t rom_length,
                         bool last = false) {
  PackBuilder pack;
  pack.Name("FIRST").Name("SECOND").EndRecord().Gap(50);
  BuiltImage built;
  built.name = std::move(name);
  built.offset = pack.Size();
  pack.Raw(image);
  if (!last) {
    built.next_offset = pack.Size();
    pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 4});
  }
  built.pack = pack.Data();
  built.hashed_end = built.offset + rom_length;
  return built;
}

// The images whose checksums the tests know from outside.
inline std::vector<BuiltImage> HashedImages() {
  std::vector<BuiltImage> images;
  images.push_back(Around(
      "plain",
      MakeImage(
          {.prg_count = 2, .chr_count = 1, .title_block = "PLAIN", .flags6 = 0x01, .data_seed = 7}),
      16 + 2 * 16384 + 8192));
  images.push_back(Around("large_random",
                          MakeImage({.prg_count = 32,
                                     .chr_count = 16,
                                     .title_block = "BIG",
                                     .data_seed = 99,
                                     .random_data = true}),
                          16 + 32 * 16384 + 16 * 8192));
  images.push_back(Around(
      "trainer",
      ImageWithTrainer({.prg_count = 1, .chr_count = 1, .title_block = "TRAINER", .data_seed = 3}),
      16 + 512 + 16384 + 8192));

  // The pack ends 1000 bytes before the CHR data does.
  BuiltImage cut_by_end = Around(
      "cut_by_end",
      MakeImage({.prg_count = 2, .chr_count = 1, .title_block = std::nullopt, .data_seed = 5}),
      16 + 2 * 16384 + 8192, true);
  cut_by_end.pack.resize(cut_by_end.pack.size() - 1000);
  cut_by_end.hashed_end -= 1000;
  images.push_back(cut_by_end);

  // The header claims 32 KiB of PRG data, but the next image starts after
  // 16 KiB of PRG and 8 KiB of CHR data.
  Bytes short_image =
      MakeImage({.prg_count = 1, .chr_count = 1, .title_block = std::nullopt, .data_seed = 11});
  short_image[kPrgCountOffset] = 2;
  BuiltImage cut_by_next = Around("cut_by_next", short_image, short_image.size());
  images.push_back(cut_by_next);
  return images;
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_IDENT_BUILT_IMAGES_H_

// Writes the sample pack CARTSET.BIN: a name table, a short gap and a few
// small synthetic cartridge images (filler data, no real game).
#include <exception>
#include <iostream>

#include "pack_builder/pack_builder.h"

// Returns 0 on success, 1 when the pack cannot be written and 2 when the output path is missing or
// further arguments are given.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_pack OUTPUT\n";
    return 2;
  }
  using kestrix::testing::ImageRecipe;
  kestrix::testing::PackBuilder pack;
  // Six name records of 32 bytes, an end record of 32 and the gap of 100 put the first image at
  // offset 324.
  pack.Name("  Star Lancer")
      .Name("Mole Patrol", '\0')
      .Name("Harbor Bridge.bin")
      .Name("Quiet Forest")
      .Name("Dr. Pixel")
      .Name("Tile Runner 2")
      .EndRecord()
      .Gap(100);
  // Seven images follow six names, so the last has no name record. The third has an empty title
  // block and carries its title only inside the PRG data, behind seven 0xFF bytes.
  pack.Image({.prg_count = 2, .chr_count = 1, .title_block = "STAR LANCER", .data_seed = 3})
      .Image({.prg_count = 1, .chr_count = 1, .title_block = "  Mole Patrol  ", .data_seed = 5})
      .Image({.prg_count = 2,
              .chr_count = 2,
              .title_block = std::string(),
              .internal_title = std::string(7, '\xFF') + "HARBOR BRIDGE",
              .data_seed = 7})
      .Image({.prg_count = 1, .chr_count = 0, .title_block = "QUIET FOREST", .data_seed = 11})
      .Image({.prg_count = 4, .chr_count = 2, .title_block = "DR. PIXEL", .data_seed = 13})
      .Image({.prg_count = 1, .chr_count = 1, .title_block = "TILE RUNNER II", .data_seed = 17})
      .Image({.prg_count = 1, .chr_count = 1, .title_block = "BONUS DISK", .data_seed = 19});
  try {
    pack.WriteTo(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "make_sample_pack: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

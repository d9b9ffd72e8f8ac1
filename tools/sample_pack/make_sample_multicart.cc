// Writes the sample multicart SAMPLE 4-IN-1.NES: a mapper 58 dump of three
// of the sample pack's synthetic games (one of them mirrored into a 32 KiB
// slot, as such boards hold 16 KiB games) and a menu bank of its own.
#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>

#include "pack_builder/pack_builder.h"

namespace {

using kestrix::testing::Bytes;
using kestrix::testing::ImageRecipe;
using kestrix::testing::MakeImage;

constexpr std::size_t kPrgUnit = 16384;
constexpr std::size_t kChrUnit = 8192;

struct Game {
  Bytes prg;
  Bytes chr;
};

// The PRG and CHR of a sample pack image, without its header and title.
Game GameOf(const ImageRecipe& recipe) {
  const Bytes image = MakeImage(recipe);
  const auto prg = image.begin() + 16;
  const auto chr = prg + static_cast<std::ptrdiff_t>(recipe.prg_count * kPrgUnit);
  return {Bytes(prg, chr),
          Bytes(chr, chr + static_cast<std::ptrdiff_t>(recipe.chr_count * kChrUnit))};
}

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_multicart OUTPUT\n";
    return 2;
  }
  // The recipes of the sample pack's STAR LANCER, Mole Patrol and TILE
  // RUNNER II: the sample DAT names the first.
  const Game lancer = GameOf({.prg_count = 2, .chr_count = 1, .title_block = {}, .data_seed = 3});
  const Game mole = GameOf({.prg_count = 1, .chr_count = 1, .title_block = {}, .data_seed = 5});
  const Game runner = GameOf({.prg_count = 1, .chr_count = 1, .title_block = {}, .data_seed = 17});
  // The menu: a bank of NOPs whose RESET vector points to its first byte.
  const Bytes menu = [] {
    Bytes bank(kPrgUnit, 0xEA);
    bank[kPrgUnit - 4] = 0x00;
    bank[kPrgUnit - 3] = 0xC0;
    return bank;
  }();

  Bytes prg;
  for (const Bytes* bank : {&lancer.prg, &mole.prg, &mole.prg, &runner.prg, &runner.prg, &menu}) {
    Append(prg, *bank);
  }
  // Padded to a power of two, as a ROM chip is, with the menu mirrored.
  Append(prg, menu);
  Bytes chr;
  for (const Bytes* bank : {&lancer.chr, &mole.chr, &runner.chr, &runner.chr}) Append(chr, *bank);
  Bytes file = {0x4E,
                0x45,
                0x53,
                0x1A,
                static_cast<unsigned char>(prg.size() / kPrgUnit),
                static_cast<unsigned char>(chr.size() / kChrUnit),
                0xA1,
                0x30,
                0,
                0,
                0,
                0,
                0,
                0,
                0,
                0};
  Append(file, prg);
  Append(file, chr);
  try {
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + std::string(argv[1]));
  } catch (const std::exception& error) {
    std::cerr << "make_sample_multicart: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

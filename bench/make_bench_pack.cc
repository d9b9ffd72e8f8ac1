// Writes a large synthetic pack for the benchmarks: a name table, an end
// record, a short gap, then images of varied sizes filled with random-looking
// data (never a real game, never a stray signature).
//
//   make_bench_pack OUTPUT SIZE_MIB [IMAGES]
//   make_bench_pack --names-only OUTPUT SIZE_MIB
//
// The pack comes out a little under SIZE_MIB mebibytes, with IMAGES images
// (1000 unless given) and one name per image. It is written image by image,
// so the generator never holds more than one image in memory.
//
// With --names-only the pack is exactly SIZE_MIB mebibytes of name records
// and nothing else (no end record, no image): the most rows a pack of that
// size can list. Names run "Bench Game 0000001.bin" on, 22 bytes each.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"

namespace {

using kestrix::testing::Bytes;
using kestrix::testing::ImageRecipe;
using kestrix::testing::MakeImage;
using kestrix::testing::PackBuilder;

constexpr int kMaxCount = 255;

// xorshift32, for repeatable sizes.
std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Counts for an image of about length bytes, split unevenly between PRG and
// CHR data, each count within 0..255.
ImageRecipe RecipeForLength(std::int64_t length, std::uint32_t& state, int number) {
  const std::int64_t data =
      length > kestrix::kImageLengthAddend ? length - kestrix::kImageLengthAddend : 0;
  const std::int64_t prg_share = data * (20 + NextRandom(state) % 61) / 100;  // 20% to 80%
  ImageRecipe recipe;
  recipe.prg_count =
      static_cast<int>(std::min<std::int64_t>(prg_share / kestrix::kPrgUnit, kMaxCount));
  const std::int64_t rest = data - recipe.prg_count * kestrix::kPrgUnit;
  recipe.chr_count = static_cast<int>(std::min<std::int64_t>(rest / kestrix::kChrUnit, kMaxCount));
  if (recipe.prg_count == 0) recipe.prg_count = 1;
  char title[32];
  std::snprintf(title, sizeof title, "BENCH GAME %04d", number);
  recipe.title_block = std::string(title);
  recipe.data_seed = NextRandom(state) | 1;
  recipe.random_data = true;
  return recipe;
}

int MakePack(const std::string& path, std::int64_t size_mib, int image_count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "make_bench_pack: cannot create " << path << '\n';
    return 1;
  }
  PackBuilder head;
  for (int i = 1; i <= image_count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Bench Game %04d.bin", i);
    head.Name(name);
  }
  head.EndRecord().Gap(300);
  out.write(reinterpret_cast<const char*>(head.Data().data()),
            static_cast<std::streamsize>(head.Size()));

  // Lengths vary from an eighth of the mean to almost twice the mean; they
  // are drawn first and then scaled so that the pack comes out near its size.
  std::uint32_t state = 0x2545F491u;
  std::vector<std::int64_t> weights(static_cast<std::size_t>(image_count));
  std::int64_t weight_sum = 0;
  for (std::int64_t& weight : weights) {
    weight = 125 + static_cast<std::int64_t>(NextRandom(state) % 1750);
    weight_sum += weight;
  }
  const std::int64_t room =
      std::max<std::int64_t>(size_mib * 1024 * 1024 - static_cast<std::int64_t>(head.Size()), 0);
  std::int64_t written = static_cast<std::int64_t>(head.Size());
  int number = 0;
  for (const std::int64_t weight : weights) {
    const std::int64_t length = room / weight_sum * weight;
    const Bytes image = MakeImage(RecipeForLength(length, state, ++number));
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    written += static_cast<std::int64_t>(image.size());
    if (!out) {
      std::cerr << "make_bench_pack: cannot write " << path << '\n';
      return 1;
    }
  }
  out.close();
  if (!out) {
    std::cerr << "make_bench_pack: cannot write " << path << '\n';
    return 1;
  }
  std::cout << image_count << " images, " << written << " bytes\n";
  return 0;
}

int MakeNamesOnlyPack(const std::string& path, std::int64_t size_mib) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "make_bench_pack: cannot create " << path << '\n';
    return 1;
  }
  const std::int64_t records = size_mib * 1024 * 1024 / 32;
  // Written a batch at a time, so that the pack is never held whole.
  constexpr std::int64_t kBatch = 4096;
  for (std::int64_t first = 1; first <= records; first += kBatch) {
    PackBuilder batch;
    for (std::int64_t number = first; number < first + kBatch && number <= records; ++number) {
      char name[32];
      std::snprintf(name, sizeof name, "Bench Game %07lld.bin", static_cast<long long>(number));
      batch.Name(name);
    }
    out.write(reinterpret_cast<const char*>(batch.Data().data()),
              static_cast<std::streamsize>(batch.Size()));
  }
  out.close();
  if (!out) {
    std::cerr << "make_bench_pack: cannot write " << path << '\n';
    return 1;
  }
  std::cout << records << " name records, " << records * 32 << " bytes\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--names-only") {
    try {
      const std::int64_t size_mib = std::stoll(argv[3]);
      if (size_mib < 1 || size_mib > 2000) {
        std::cerr << "make_bench_pack: SIZE_MIB must be 1 to 2000\n";
        return 2;
      }
      return MakeNamesOnlyPack(argv[2], size_mib);
    } catch (const std::exception& error) {
      std::cerr << "make_bench_pack: " << error.what() << '\n';
      return 2;
    }
  }
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: make_bench_pack OUTPUT SIZE_MIB [IMAGES]\n"
                 "       make_bench_pack --names-only OUTPUT SIZE_MIB\n";
    return 2;
  }
  try {
    const std::int64_t size_mib = std::stoll(argv[2]);
    const int image_count = argc == 4 ? std::stoi(argv[3]) : 1000;
    if (size_mib < 1 || size_mib > 2000 || image_count < 1) {
      std::cerr << "make_bench_pack: SIZE_MIB must be 1 to 2000, IMAGES at least 1\n";
      return 2;
    }
    return MakePack(argv[1], size_mib, image_count);
  } catch (const std::exception& error) {
    std::cerr << "make_bench_pack: " << error.what() << '\n';
    return 2;
  }
}

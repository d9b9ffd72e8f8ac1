// The multicart search for the benchmark script.
//
//   bench_split search [GAMES]
//       builds in memory a multicart of 2 MiB of PRG (128 windows of 16 KiB)
//       and 2 MiB of CHR (256 banks) holding 40 games, and a DAT of GAMES
//       games (60,000 unless given) of NROM sizes with those 40 among them;
//       prints the time of one CRC-32 and SHA-1 pass over the multicart's
//       bytes, of building the search's index, of the search, the games
//       found, and the peak memory before and after the search
//   bench_split make-multicarts FOLDER COUNT DAT
//       writes COUNT multicarts of 1 MiB (mapper 58, 512 KiB each of PRG and
//       CHR, 8 games each, 16 KiB ones mirrored) into FOLDER and a Logiqx DAT
//       of their games to DAT
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "dat/dat_file.h"
#include "dat/dat_library.h"
#include "digest/rom_digest.h"
#include "split/multicart_search.h"
#include "split/split_index.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;
constexpr std::size_t K = 1024;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

Bytes RandomBytes(std::mt19937_64& random, std::size_t count) {
  Bytes bytes(count);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

// A game's PRG with its RESET vector at the start of its CPU range.
Bytes GamePrg(std::mt19937_64& random, std::size_t size) {
  Bytes prg = RandomBytes(random, size);
  const unsigned reset = 0x10000 - static_cast<unsigned>(size);
  prg[size - 4] = static_cast<unsigned char>(reset & 0xFF);
  prg[size - 3] = static_cast<unsigned char>(reset >> 8);
  return prg;
}

struct Game {
  std::string name;
  Bytes rom;  // PRG then CHR
};

kestrix::OwnedDatRom EntryOf(const Game& game) {
  const kestrix::RomHashes hashes = kestrix::HashRom(game.rom, {}, 0);
  return {.game = game.name,
          .name = game.name + ".nes",
          .size = hashes.length,
          .crc32 = hashes.crc32,
          .sha1 = hashes.sha1};
}

std::string RandomHex(std::mt19937_64& random, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < digits; ++i) hex += kDigits[random() & 15];
  return hex;
}

int Search(int dat_games) {
  std::mt19937_64 random(58);
  Bytes prg;
  Bytes chr = RandomBytes(random, 2048 * K);
  std::vector<Game> games;
  // 40 games, 32 and 16 KiB in turn, each with the CHR bank of its number.
  while (prg.size() < 2048 * K) {
    const std::size_t size = games.size() % 2 == 0 ? 32 * K : 16 * K;
    if (games.size() < 40) {
      Bytes window = GamePrg(random, size);
      Game game{"Bench Multicart Game " + std::to_string(games.size()), window};
      const std::size_t bank = games.size() * 8 * K;
      game.rom.insert(game.rom.end(), chr.begin() + static_cast<std::ptrdiff_t>(bank),
                      chr.begin() + static_cast<std::ptrdiff_t>(bank + 8 * K));
      games.push_back(std::move(game));
      prg.insert(prg.end(), window.begin(), window.end());
    } else {
      const Bytes filler = RandomBytes(random, 16 * K);
      prg.insert(prg.end(), filler.begin(), filler.end());
    }
  }
  prg.resize(2048 * K);

  kestrix::DatFile dat("Benchmark Set");
  dat.Reserve(static_cast<std::size_t>(dat_games));
  const std::int64_t sizes[] = {16 * K, 24 * K, 32 * K, 40 * K};
  for (int i = 0; i < dat_games; ++i) {
    if (static_cast<std::size_t>(i) < games.size()) {
      dat.Add(EntryOf(games[static_cast<std::size_t>(i)]).View());
      continue;
    }
    const std::string name = "Benchmark Game " + std::to_string(i);
    dat.Add({.game = name,
             .name = name + ".nes",
             .size = sizes[random() % 4],
             .crc32 = RandomHex(random, 8),
             .sha1 = RandomHex(random, 40)});
  }
  kestrix::DatLibrary dats;
  dats.Add(std::move(dat));

  Bytes all = prg;
  all.insert(all.end(), chr.begin(), chr.end());
  Clock::time_point start = Clock::now();
  const kestrix::RomHashes once = kestrix::HashRom(all, {}, 0);
  const double hash_seconds = SecondsSince(start);

  const long before = PeakKib();
  start = Clock::now();
  const kestrix::SplitIndex index(dats);
  const double index_seconds = SecondsSince(start);
  start = Clock::now();
  const kestrix::MulticartRoms roms{.header = {}, .prg = prg, .chr = chr};
  const kestrix::MulticartSearch search = kestrix::SearchMulticart(roms, index, dats);
  const double search_seconds = SecondsSince(start);
  const long after = PeakKib();

  std::printf("multicart: %zu KiB PRG, %zu KiB CHR (%s); DAT of %d games\n", prg.size() / K,
              chr.size() / K, once.crc32.c_str(), dat_games);
  std::printf("one CRC-32 and SHA-1 pass over its bytes: %.4f s\n", hash_seconds);
  std::printf("index of the DAT's NROM-sized entries:    %.4f s\n", index_seconds);
  std::printf("search (hashing each window and bank, every pair, confirmations): %.4f s\n",
              search_seconds);
  std::printf("found %d of %zu games, %zu windows of unknown code\n", search.DistinctGames(),
              games.size(), search.candidates.size());
  std::printf("peak memory: %ld KiB before the index, %ld KiB after the search (+%ld KiB)\n",
              before, after, after - before);
  return search.DistinctGames() == static_cast<int>(games.size()) ? 0 : 1;
}

void WriteBytes(const std::filesystem::path& path, std::initializer_list<const Bytes*> parts) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Bytes* bytes : parts) {
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
  }
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string XmlEntry(const kestrix::OwnedDatRom& rom) {
  return "  <game name=\"" + rom.game + "\">\n    <rom name=\"" + rom.name + "\" size=\"" +
         std::to_string(rom.size) + "\" crc=\"" + rom.crc32 + "\" sha1=\"" + rom.sha1 +
         "\"/>\n  </game>\n";
}

int MakeMulticarts(const std::filesystem::path& folder, int count, const std::string& dat_path) {
  std::mt19937_64 random(200);
  std::string dat =
      "<?xml version=\"1.0\"?>\n<datafile>\n  <header><name>Bench Multicarts</name>"
      "</header>\n";
  for (int cart = 0; cart < count; ++cart) {
    Bytes prg;
    const Bytes chr = RandomBytes(random, 512 * K);
    // 8 games: 32 KiB, then a 16 KiB one twice (mirrored), in turn; the rest
    // random banks.
    for (int g = 0; g < 8; ++g) {
      const std::size_t size = g % 2 == 0 ? 32 * K : 16 * K;
      const Bytes window = GamePrg(random, size);
      Game game{"Cart " + std::to_string(cart) + " Game " + std::to_string(g), window};
      const std::size_t bank = static_cast<std::size_t>(g) * 8 * K;
      game.rom.insert(game.rom.end(), chr.begin() + static_cast<std::ptrdiff_t>(bank),
                      chr.begin() + static_cast<std::ptrdiff_t>(bank + 8 * K));
      dat += XmlEntry(EntryOf(game));
      prg.insert(prg.end(), window.begin(), window.end());
      if (size == 16 * K) prg.insert(prg.end(), window.begin(), window.end());
    }
    const Bytes filler = RandomBytes(random, 512 * K - prg.size());
    prg.insert(prg.end(), filler.begin(), filler.end());
    const Bytes header = {0x4E, 0x45, 0x53, 0x1A, 32, 64, 0xA0, 0x30, 0, 0, 0, 0, 0, 0, 0, 0};
    char name[32];
    std::snprintf(name, sizeof name, "multicart-%03d.nes", cart);
    WriteBytes(folder / name, {&header, &prg, &chr});
  }
  dat += "</datafile>\n";
  const Bytes text(dat.begin(), dat.end());
  WriteBytes(dat_path, {&text});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if ((args.size() == 1 || args.size() == 2) && args[0] == "search") {
      return Search(args.size() == 2 ? std::stoi(args[1]) : 60000);
    }
    if (args.size() == 4 && args[0] == "make-multicarts") {
      return MakeMulticarts(args[1], std::stoi(args[2]), args[3]);
    }
  } catch (const std::exception& error) {
    std::cerr << "bench_split: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "usage: bench_split search [GAMES]\n"
               "       bench_split make-multicarts FOLDER COUNT DAT\n";
  return 2;
}

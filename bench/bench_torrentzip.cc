// Times the TorrentZip writer over ROM-like data, one zip a game as
// `collect --zip` makes them, beside zlib's deflate alone with the same
// parameters (the floor: what the writer adds is the headers, the CRC-32s
// and the copies).
//
//   bench_torrentzip [--mib N] [--rounds N] [--write FOLDER]
//
// Makes games of N MiB in all (8 by default) of the sizes NES games have,
// each filled with bytes that deflate about as ROMs do: code-like PRG banks
// padded with 0xFF, CHR tiles of which many are blank or repeated. Prints
// per round the seconds and MiB/s of BuildTorrentZip over every game and of
// deflate alone, then the medians and the deflated share. --write FOLDER also
// writes the games there as GAME.nes, for timing other zip programs on them.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "torrentzip/torrent_zip.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

 private:
  std::uint32_t state_;
};

// 6502-like code: common opcodes with operands that stay near each other.
void AddCode(Bytes& rom, std::size_t length, Random& random) {
  static constexpr std::uint8_t kOpcodes[] = {0xA9, 0x85, 0xA5, 0x8D, 0xAD, 0x20, 0x60, 0xD0,
                                              0xF0, 0x4C, 0xE8, 0xC8, 0xA2, 0xA0, 0x29, 0x18,
                                              0x69, 0xC9, 0x10, 0x30, 0xBD, 0x9D, 0xB9, 0x99};
  std::uint16_t address = static_cast<std::uint16_t>(random.Next());
  const std::size_t end = rom.size() + length;
  while (rom.size() < end) {
    const std::uint8_t opcode = kOpcodes[random.Below(sizeof kOpcodes)];
    rom.push_back(opcode);
    if (random.Below(4) == 0) address = static_cast<std::uint16_t>(random.Next());
    address = static_cast<std::uint16_t>(address + random.Below(8));
    rom.push_back(static_cast<std::uint8_t>(address));
    if (opcode >= 0x80 || random.Below(2) == 0)
      rom.push_back(static_cast<std::uint8_t>(address >> 8));
  }
  rom.resize(end);
}

// 8x8 tiles of 16 bytes: blank, an earlier tile again, or a sparse picture.
void AddTiles(Bytes& rom, std::size_t length, Random& random) {
  const std::size_t start = rom.size();
  const std::size_t end = start + length;
  while (rom.size() + 16 <= end) {
    const std::uint32_t kind = random.Below(10);
    if (kind < 3) {
      rom.insert(rom.end(), 16, 0x00);
    } else if (kind < 6 && rom.size() > start) {
      const std::size_t tile =
          start + random.Below(static_cast<std::uint32_t>((rom.size() - start) / 16)) * 16;
      for (int i = 0; i < 16; ++i) rom.push_back(rom[tile + i]);
    } else {
      for (int i = 0; i < 16; ++i) {
        rom.push_back(static_cast<std::uint8_t>(random.Next() & random.Next()));
      }
    }
  }
  rom.resize(end, 0x00);
}

Bytes MakeRom(std::size_t prg_banks, std::size_t chr_banks, std::uint32_t seed) {
  Random random(seed);
  Bytes rom(16, 0x00);
  const std::uint8_t header[] = {'N',
                                 'E',
                                 'S',
                                 0x1A,
                                 static_cast<std::uint8_t>(prg_banks),
                                 static_cast<std::uint8_t>(chr_banks)};
  std::copy(std::begin(header), std::end(header), rom.begin());
  for (std::size_t bank = 0; bank < prg_banks; ++bank) {
    const std::size_t code = 16384 * (60 + random.Below(36)) / 100;
    AddCode(rom, code, random);
    rom.insert(rom.end(), 16384 - code, 0xFF);
  }
  AddTiles(rom, 8192 * chr_banks, random);
  return rom;
}

// Games of the sizes NES games come in, up to mib MiB in all.
std::vector<Bytes> MakeGames(std::size_t mib) {
  static constexpr std::size_t kBanks[][2] = {{2, 1}, {1, 1},   {8, 0},  {8, 16}, {16, 0},
                                              {2, 4}, {16, 16}, {32, 0}, {4, 4}};
  std::vector<Bytes> games;
  std::size_t total = 0;
  for (std::uint32_t seed = 1; total < mib << 20; ++seed) {
    const auto& banks = kBanks[seed % std::size(kBanks)];
    games.push_back(MakeRom(banks[0], banks[1], seed));
    total += games.back().size();
  }
  return games;
}

std::size_t DeflateAlone(const std::vector<Bytes>& games) {
  std::size_t deflated = 0;
  Bytes out;
  for (const Bytes& game : games) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&stream, game.size()));
    stream.next_in = const_cast<Bytef*>(game.data());
    stream.avail_in = static_cast<uInt>(game.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    deflated += stream.total_out;
    deflateEnd(&stream);
  }
  return deflated;
}

std::size_t ZipEach(const std::vector<Bytes>& games) {
  std::size_t zipped = 0;
  for (std::size_t i = 0; i < games.size(); ++i) {
    const kestrix::ZipMember member{"Game " + std::to_string(i) + ".nes", games[i]};
    const auto zip = kestrix::BuildTorrentZip({&member, 1});
    if (!zip.ok()) throw std::runtime_error(kestrix::Describe(zip.failure()));
    zipped += zip->size();
  }
  return zipped;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::size_t mib = 8;
    int rounds = 5;
    std::string write_folder;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string option = argv[i];
      if (option == "--mib") {
        mib = std::stoul(argv[i + 1]);
      } else if (option == "--rounds") {
        rounds = std::stoi(argv[i + 1]);
      } else if (option == "--write") {
        write_folder = argv[i + 1];
      } else {
        std::cerr << "bench_torrentzip: unknown option " << option << "\n";
        return 2;
      }
    }
    const std::vector<Bytes> games = MakeGames(mib);
    std::size_t bytes = 0;
    for (const Bytes& game : games) bytes += game.size();
    const double total_mib = static_cast<double>(bytes) / (1 << 20);
    if (!write_folder.empty()) {
      for (std::size_t i = 0; i < games.size(); ++i) {
        std::ofstream out(write_folder + "/Game " + std::to_string(i) + ".nes", std::ios::binary);
        out.write(reinterpret_cast<const char*>(games[i].data()),
                  static_cast<std::streamsize>(games[i].size()));
        if (!out) throw std::runtime_error("cannot write into " + write_folder);
      }
    }
    std::printf("%zu games, %.2f MiB, zlib %s\n", games.size(), total_mib, zlibVersion());

    std::vector<double> zip_times;
    std::vector<double> deflate_times;
    std::size_t zipped = 0;
    std::size_t deflated = 0;
    for (int round = 1; round <= rounds; ++round) {
      Clock::time_point start = Clock::now();
      zipped = ZipEach(games);
      zip_times.push_back(SecondsSince(start));
      start = Clock::now();
      deflated = DeflateAlone(games);
      deflate_times.push_back(SecondsSince(start));
      std::printf(
          "round %d: BuildTorrentZip %.3f s (%.1f MiB/s), deflate alone %.3f s (%.1f MiB/s)\n",
          round, zip_times.back(), total_mib / zip_times.back(), deflate_times.back(),
          total_mib / deflate_times.back());
    }
    const double zip_median = Median(zip_times);
    const double deflate_median = Median(deflate_times);
    std::printf("median: BuildTorrentZip %.1f MiB/s, deflate alone %.1f MiB/s (%.3f x its time)\n",
                total_mib / zip_median, total_mib / deflate_median, zip_median / deflate_median);
    std::printf("zips %.1f%% of the games' bytes, deflated data alone %.1f%%\n",
                100.0 * static_cast<double>(zipped) / static_cast<double>(bytes),
                100.0 * static_cast<double>(deflated) / static_cast<double>(bytes));
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "bench_torrentzip: " << error.what() << "\n";
    return 1;
  }
}

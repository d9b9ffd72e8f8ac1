// Times the image description and DAT loading for the benchmark script.
//
//   bench_ident describe PACK [--hash LIST] [--dat FILE]
//       describes every image of a benchmark pack (images back to back after
//       the name table, as make_bench_pack writes them) and prints
//       "IMAGES BYTES_HASHED SECONDS IDENTIFIED" for the describe calls alone
//   bench_ident make-dat FILE GAMES
//       writes a Logiqx DAT of GAMES games with one ROM each
//   bench_ident load-dat FILE [ROUNDS]
//       loads the DAT ROUNDS times (5 unless given) and prints
//       "ROMS MEDIAN_SECONDS"
//   bench_ident load-source FILE [ROUNDS]
//       the same as the commands load it (LoadDatSource), from the cache
//       after the first round
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/file_record.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "dat/dat_sources.h"
#include "ident/image_description.h"
#include "pack/image_length.h"
#include "pack/signature_search.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The offsets of a benchmark pack's images: the first signature, then one
// image length after another to the end of the pack.
std::vector<std::int64_t> ImageOffsets(kestrix::FileRecord& pack) {
  std::vector<unsigned char> head(1 << 20);
  pack.Seek(0);
  const std::int64_t got = pack.Read(head.data(), static_cast<std::int64_t>(head.size()));
  const std::ptrdiff_t first = kestrix::FindSignature(head.data(), static_cast<std::size_t>(got));
  if (first < 0) throw std::runtime_error("no image in the first MiB");
  std::vector<std::int64_t> offsets;
  for (std::int64_t offset = first; offset + kestrix::kHeaderLength <= pack.Size();) {
    offsets.push_back(offset);
    pack.Seek(offset);
    offset += kestrix::ImageLength(pack);
  }
  return offsets;
}

int Describe(const std::string& path, const std::vector<std::string>& options) {
  kestrix::DescribeOptions describe;
  kestrix::DatLibrary dats;
  for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
    if (options[i] == "--hash") {
      describe.extra_hashes = kestrix::ParseHashList(options[i + 1]).value();
    } else if (options[i] == "--dat") {
      dats.Load(options[i + 1]);
      describe.dats = &dats;
    }
  }
  kestrix::FileRecord pack;
  pack.Bind(path);
  if (pack.OpenForReading()) throw std::runtime_error("cannot open " + path);
  const std::vector<std::int64_t> offsets = ImageOffsets(pack);

  std::int64_t hashed = 0;
  int identified = 0;
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::optional<std::int64_t> next =
        i + 1 < offsets.size() ? std::optional(offsets[i + 1]) : std::nullopt;
    const kestrix::ImageDescription d = kestrix::DescribeImage(pack, offsets[i], next, describe);
    hashed += d.hashes.length;
    if (d.dat) ++identified;
  }
  const double seconds = SecondsSince(start);
  std::printf("%zu %lld %.4f %d\n", offsets.size(), static_cast<long long>(hashed), seconds,
              identified);
  return 0;
}

// xorshift64, for repeatable checksums.
std::uint64_t NextRandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

std::string RandomHex(std::uint64_t& state, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < digits; ++i) hex += kDigits[NextRandom(state) & 15];
  return hex;
}

int MakeDat(const std::string& path, int games) {
  std::ofstream out(path, std::ios::trunc);
  out << "<?xml version=\"1.0\"?>\n<datafile>\n  <header>\n    <name>Benchmark Set</name>\n"
         "    <version>1</version>\n  </header>\n";
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 1; i <= games; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Benchmark Game %05d (World)", i);
    const std::int64_t size = 16384 * (1 + static_cast<std::int64_t>(NextRandom(state) % 32));
    out << "  <game name=\"" << name << "\">\n    <description>" << name << "</description>\n"
        << "    <rom name=\"" << name << ".nes\" size=\"" << size << "\" crc=\""
        << RandomHex(state, 8) << "\" md5=\"" << RandomHex(state, 32) << "\" sha1=\""
        << RandomHex(state, 40) << "\" sha256=\"" << RandomHex(state, 64) << "\""
        << (i % 10 == 0 ? " status=\"verified\"" : "") << "/>\n  </game>\n";
  }
  out << "</datafile>\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  return 0;
}

int LoadDat(const std::string& path, int rounds) {
  std::vector<double> times;
  std::size_t roms = 0;
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point start = Clock::now();
    const kestrix::DatFile dat = kestrix::LoadDat(path);
    times.push_back(SecondsSince(start));
    roms = dat.Roms().size();
  }
  std::sort(times.begin(), times.end());
  std::printf("%zu %.4f\n", roms, times[times.size() / 2]);
  return 0;
}

// The same through LoadDatSource, as the commands load a DAT: from the
// cache once the first round has kept it there.
int LoadSource(const std::string& path, int rounds) {
  std::vector<double> times;
  std::size_t roms = 0;
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point start = Clock::now();
    const kestrix::DatSourceLoad load = kestrix::LoadDatSource(path);
    times.push_back(SecondsSince(start));
    if (!load.failures.empty() || load.dats.empty()) return 1;
    roms = load.dats.front().Roms().size();
  }
  std::sort(times.begin(), times.end());
  std::printf("%zu %.4f\n", roms, times[times.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 2 && args[0] == "describe") {
      return Describe(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (args.size() == 3 && args[0] == "make-dat") return MakeDat(args[1], std::stoi(args[2]));
    if ((args.size() == 2 || args.size() == 3) && args[0] == "load-dat") {
      return LoadDat(args[1], args.size() == 3 ? std::stoi(args[2]) : 5);
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == "load-source") {
      return LoadSource(args[1], args.size() == 3 ? std::stoi(args[2]) : 5);
    }
  } catch (const std::exception& error) {
    std::cerr << "bench_ident: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "usage: bench_ident describe PACK [--hash LIST] [--dat FILE]\n"
               "       bench_ident make-dat FILE GAMES\n"
               "       bench_ident load-dat FILE [ROUNDS]\n"
               "       bench_ident load-source FILE [ROUNDS]\n";
  return 2;
}

// Multicart dumps built in the tests from NROM games of their own making:
// random bytes with a RESET vector, laid out as the boards of a few
// multicart mappers lay them out, and the DAT that names the games.
#ifndef KESTRIX_TESTS_SPLIT_MULTICART_FIXTURE_H_
#define KESTRIX_TESTS_SPLIT_MULTICART_FIXTURE_H_

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/dat_text.h"

namespace kestrix::testing {

using Bytes = std::vector<unsigned char>;

struct NromGame {
  std::string name;
  Bytes prg;
  Bytes chr;  // empty for a game with CHR RAM
  Bytes Rom() const {
    Bytes rom = prg;
    rom.insert(rom.end(), chr.begin(), chr.end());
    return rom;
  }
};

// A game of random bytes whose RESET vector points to the first byte of its
// PRG as the CPU sees it at the top of its range; a 32 KiB game's lower
// half ends in a vector of 0, so that half alone holds no code.
inline NromGame MakeNromGame(const std::string& name, std::size_t prg_size, std::size_t chr_size,
                             unsigned seed) {
  std::mt19937 random(seed);
  NromGame game{name, Bytes(prg_size), Bytes(chr_size)};
  for (unsigned char& byte : game.prg) byte = static_cast<unsigned char>(random());
  for (unsigned char& byte : game.chr) byte = static_cast<unsigned char>(random());
  const unsigned reset = 0x10000 - static_cast<unsigned>(prg_size);
  game.prg[prg_size - 4] = static_cast<unsigned char>(reset & 0xFF);
  game.prg[prg_size - 3] = static_cast<unsigned char>(reset >> 8);
  if (prg_size == 32768) {
    game.prg[16384 - 4] = 0;
    game.prg[16384 - 3] = 0;
  }
  return game;
}

inline void Append(Bytes& to, const Bytes& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

inline std::array<unsigned char, 16> InesHeader(int mapper, std::size_t prg_size,
                                                std::size_t chr_size, bool vertical = false) {
  std::array<unsigned char, 16> header{0x4E, 0x45, 0x53, 0x1A};
  header[4] = static_cast<unsigned char>(prg_size / 16384);
  header[5] = static_cast<unsigned char>(chr_size / 8192);
  header[6] = static_cast<unsigned char>(((mapper & 0x0F) << 4) | (vertical ? 1 : 0));
  header[7] = static_cast<unsigned char>(mapper & 0xF0);
  return header;
}

struct Multicart {
  int mapper = 0;
  Bytes prg = {};
  Bytes chr = {};
  bool vertical = false;
  Bytes File() const {
    const std::array<unsigned char, 16> header =
        InesHeader(mapper, prg.size(), chr.size(), vertical);
    Bytes file(header.begin(), header.end());
    Append(file, prg);
    Append(file, chr);
    return file;
  }
};

inline std::uint32_t Crc32(const Bytes& bytes) {
  return static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

inline std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

inline std::string CrcHex(const Bytes& bytes) {
  const std::uint32_t crc = Crc32(bytes);
  const unsigned char big_endian[] = {
      static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
      static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  return Hex(big_endian, 4);
}

inline std::string Sha1Hex(const Bytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("no SHA-1");
  }
  return Hex(digest, length);
}

// Overwrites the 4 bytes at `at` so that the CRC-32 of bytes becomes
// wanted: the CRC is affine in the message's bits, so the 32 bits' effects
// are measured and the system solved over GF(2).
inline void ForceCrc(Bytes& bytes, std::size_t at, std::uint32_t wanted) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = 0;
  const std::uint32_t base = Crc32(bytes);
  // rows[k]: the effect of the bits picked by masks[k], reduced.
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> masks;
  for (int bit = 0; bit < 32; ++bit) {
    bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<unsigned char>(1 << (bit % 8));
    std::uint32_t effect = Crc32(bytes) ^ base;
    bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<unsigned char>(1 << (bit % 8));
    std::uint32_t mask = 1u << bit;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if ((effect ^ rows[k]) < effect) {
        effect ^= rows[k];
        mask ^= masks[k];
      }
    }
    if (effect == 0) continue;
    rows.push_back(effect);
    masks.push_back(mask);
    // Kept sorted from the highest leading bit down, for the reduction.
    for (std::size_t k = rows.size() - 1; k > 0 && rows[k] > rows[k - 1]; --k) {
      std::swap(rows[k], rows[k - 1]);
      std::swap(masks[k], masks[k - 1]);
    }
  }
  std::uint32_t target = wanted ^ base;
  std::uint32_t pick = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if ((target ^ rows[k]) < target) {
      target ^= rows[k];
      pick ^= masks[k];
    }
  }
  if (target != 0) throw std::runtime_error("CRC cannot be forced there");
  for (int bit = 0; bit < 32; ++bit) {
    if ((pick >> bit) & 1) {
      bytes[at + static_cast<std::size_t>(bit / 8)] ^= static_cast<unsigned char>(1 << (bit % 8));
    }
  }
}

// One entry per game, "NAME.nes", of its headerless ROM; with header (16
// bytes), of that header and the ROM, the header given in the entry's
// header attribute as No-Intro's headered DAT gives it.
inline DatGameText DatEntry(const NromGame& game, const Bytes& header = {}) {
  Bytes file = header;
  Append(file, game.Rom());
  std::string attributes = "size=\"" + std::to_string(file.size()) + "\" crc=\"" + CrcHex(file) +
                           "\" sha1=\"" + Sha1Hex(file) + "\"";
  if (!header.empty()) attributes += " header=\"" + Hex(header.data(), header.size()) + "\"";
  return {game.name, {{game.name + ".nes", attributes}}};
}

inline std::string DatOf(const std::vector<NromGame>& games) {
  std::vector<DatGameText> entries;
  for (const NromGame& game : games) entries.push_back(DatEntry(game));
  return LogiqxDat("Test Set", entries);
}

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_SPLIT_MULTICART_FIXTURE_H_

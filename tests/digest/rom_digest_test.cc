#include "digest/rom_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack_builder/pack_builder.h"

namespace kestrix {
namespace {

using testing::Bytes;

// 16 zero header bytes and "abc": the headerless checksums are the
// well-known ones of "abc".
Bytes AbcRom() {
  const std::string rom = std::string(16, '\0') + "abc";
  return Bytes(rom.begin(), rom.end());
}

constexpr HashSelection kAll = {.md5 = true, .sha256 = true, .sha1_headered = true};

TEST(RomDigestTest, HashesTheBytesAfterTheHeaderAndAllOfThem) {
  const RomHashes hashes = HashRom(AbcRom(), kAll);
  EXPECT_EQ(hashes.length, 19);
  EXPECT_EQ(hashes.crc32, "352441c2");
  EXPECT_EQ(hashes.sha1, "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hashes.md5, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hashes.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Worked out with Python's zlib and hashlib over the 19 bytes.
  EXPECT_EQ(hashes.crc32_headered, "106d51bf");
  EXPECT_EQ(hashes.sha1_headered, "b01d877968c6976d7ef426488c9c9223b692241a");
}

TEST(RomDigestTest, ExtrasOnlyOnRequest) {
  const RomHashes hashes = HashRom(AbcRom());
  EXPECT_FALSE(hashes.md5);
  EXPECT_FALSE(hashes.sha256);
  EXPECT_FALSE(hashes.sha1_headered);
  EXPECT_EQ(HashRom(AbcRom(), {.sha256 = true}).sha256, HashRom(AbcRom(), kAll).sha256);
}

// An identification makes only the checksums its DATs find the ROM by.
TEST(RomDigestTest, TheDefaultChecksumsMayBeTurnedOff) {
  const RomHashes all = HashRom(AbcRom(), kAll);
  const RomHashes headered =
      HashRom(AbcRom(), {.crc32 = false, .sha1 = false, .sha1_headered = true});
  EXPECT_EQ(headered.length, 19);
  EXPECT_EQ(headered.crc32, "");
  EXPECT_EQ(headered.crc32_headered, "");
  EXPECT_EQ(headered.sha1, "");
  EXPECT_EQ(headered.sha1_headered, all.sha1_headered);
  const RomHashes crcs = HashRom(AbcRom(), {.sha1 = false});
  EXPECT_EQ(crcs.crc32, all.crc32);
  EXPECT_EQ(crcs.crc32_headered, all.crc32_headered);
  EXPECT_EQ(crcs.sha1, "");
  // A headerless ROM's headered SHA-1 is its own SHA-1, made when either is
  // asked for.
  const RomHashes headerless = HashRom(AbcRom(), {.crc32 = false, .sha1 = false}, 0);
  EXPECT_EQ(headerless.sha1, "");
  EXPECT_FALSE(headerless.sha1_headered);
  const RomHashes own = HashRom(AbcRom(), {.sha1 = false, .sha1_headered = true}, 0);
  EXPECT_EQ(own.sha1, all.sha1_headered);
  EXPECT_EQ(own.sha1_headered, all.sha1_headered);
}

// Pieces that end before, at and after the header's end give the checksums
// of the whole.
TEST(RomDigestTest, PiecesOfAnySizeGiveTheSameChecksums) {
  Bytes rom(5000);
  // i * 7 alone repeats after 256 bytes; i / 251 shifts the pattern, so that a lost or misplaced
  // piece shows. Byte 0 is 0, while byte 256 is 1792 + 1, cut to 1.
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<unsigned char>(i * 7 + i / 251);
  const RomHashes whole = HashRom(rom, kAll);
  for (const std::size_t piece : {1u, 3u, 15u, 16u, 17u, 1000u}) {
    RomDigest digest(kAll);
    for (std::size_t at = 0; at < rom.size(); at += piece) {
      // The last piece may be short: with pieces of 17, the one at 4998 has 2 bytes.
      digest.Update(
          std::span<const unsigned char>(rom).subspan(at, std::min(piece, rom.size() - at)));
    }
    const RomHashes pieces = digest.Finish();
    EXPECT_EQ(pieces.length, whole.length) << piece;
    EXPECT_EQ(pieces.crc32, whole.crc32) << piece;
    EXPECT_EQ(pieces.sha1, whole.sha1) << piece;
    EXPECT_EQ(pieces.crc32_headered, whole.crc32_headered) << piece;
    EXPECT_EQ(pieces.md5, whole.md5) << piece;
    EXPECT_EQ(pieces.sha256, whole.sha256) << piece;
    EXPECT_EQ(pieces.sha1_headered, whole.sha1_headered) << piece;
  }
}

TEST(RomDigestTest, RomShorterThanItsHeaderHasAnEmptyHeaderlessPart) {
  // All ten bytes count as header, so the plain checksums are those of no input, while the length
  // is still 10.
  const RomHashes hashes = HashRom(Bytes(10, 0));
  EXPECT_EQ(hashes.length, 10);
  EXPECT_EQ(hashes.crc32, "00000000");
  EXPECT_EQ(hashes.sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(hashes.crc32_headered, "e38a6876");
}

TEST(RomDigestTest, ParsesHashLists) {
  struct Case {
    const char* list;
    bool valid;
    HashSelection selection;
    const char* unknown;
  };
  // Checksums that are computed anyway are accepted and select nothing, and an empty item is
  // skipped. Names are case-sensitive, and a refused one is handed back as written.
  const Case cases[] = {
      {"", true, {}, ""},
      {"md5", true, {.md5 = true}, ""},
      {"sha256,sha1_headered", true, {.sha256 = true, .sha1_headered = true}, ""},
      {"crc32,sha1,crc32_headered,,md5", true, {.md5 = true}, ""},
      {"md5,SHA256", false, {}, "SHA256"},
      {"sha512", false, {}, "sha512"},
  };
  for (const Case& c : cases) {
    std::string unknown;
    const auto selection = ParseHashList(c.list, &unknown);
    ASSERT_EQ(selection.has_value(), c.valid) << c.list;
    EXPECT_EQ(unknown, c.unknown) << c.list;
    if (!selection) continue;
    EXPECT_EQ(selection->md5, c.selection.md5) << c.list;
    EXPECT_EQ(selection->sha256, c.selection.sha256) << c.list;
    EXPECT_EQ(selection->sha1_headered, c.selection.sha1_headered) << c.list;
  }
}

}  // namespace
}  // namespace kestrix

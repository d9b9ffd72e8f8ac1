// A file identified alone, as an audit does, is named by the same DAT
// entries as when its checksums are reported too, while the checksums no
// entry of its DATs is found by are never made.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "ident/image_description.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::TempDir;

// NES 2.0, mapper 1; and the same with an archaic byte 7, which a headered
// DAT of the first does not name as it is.
const HeaderBytes kRight = {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0x08, 0, 0, 0x70, 0, 0, 0, 0, 0};
const HeaderBytes kArchaic = {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The PRG and CHR bytes the header declares.
Bytes Body() {
  Bytes body(2 * 16384 + 8192);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i * 29 % 253);
  return body;
}

Bytes Joined(const Bytes& first, const Bytes& second) {
  Bytes bytes = first;
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

Bytes WithHeader(const HeaderBytes& header, const Bytes& body) {
  return Joined(Bytes(header.begin(), header.end()), body);
}

std::string Spaced(const HeaderBytes& header) { return testing::SpacedHex(header); }

std::string Size(std::int64_t size) { return "size=\"" + std::to_string(size) + "\""; }

// A DAT of one game whose ROM has these attributes, and a decoy of another
// size found by the same key, so that no checksum is needed for want of
// entries.
DatFile OneGame(const std::string& dat, const std::string& attributes) {
  return ParseDat(
      testing::LogiqxDat(dat, {{"Game (World)", {{"Game (World).nes", attributes}}},
                               {"Decoy (World)",
                                {{"Decoy (World).nes", Size(7) + " crc=\"01234567\" sha1=\"" +
                                                           std::string(40, 'b') + "\""}}}}),
      dat + ".dat");
}

struct Named {
  std::optional<DatMatch> dat;
  std::vector<DatMatch> others;
  bool found_with_dat_header = false;
  std::optional<ImageDescription::Basis> basis;
  std::vector<std::string> warnings;
  std::int64_t digested = 0;  // bytes fed to the digests beyond the CRC-32s
  RomHashes hashes;
};

Named Describe(const std::string& path, const DatLibrary& dats, bool identify_only) {
  const std::int64_t before = DigestedBytes();
  const Result<FileDescription> file =
      DescribeImageFile(path, {.dats = &dats, .identify_only = identify_only});
  Named named;
  named.digested = DigestedBytes() - before;
  const ImageDescription* description = DescriptionIn(file);
  if (description == nullptr) return named;
  named.dat = description->dat;
  named.others = description->other_matches;
  named.found_with_dat_header = description->found_with_dat_header;
  named.basis = description->basis;
  named.warnings = description->warnings;
  named.hashes = description->hashes;
  return named;
}

void ExpectSameEntry(const std::optional<DatMatch>& a, const std::optional<DatMatch>& b,
                     const std::string& name) {
  ASSERT_EQ(a.has_value(), b.has_value()) << name;
  if (!a) return;
  EXPECT_EQ(a->game, b->game) << name;
  EXPECT_EQ(a->rom, b->rom) << name;
  EXPECT_EQ(a->headered, b->headered) << name;
  EXPECT_EQ(a->dat_index, b->dat_index) << name;
  EXPECT_EQ(a->rom_index, b->rom_index) << name;
}

TEST(IdentifyOnlyTest, NamesWhatTheFullDescriptionNames) {
  const Bytes body = Body();
  const Bytes right = WithHeader(kRight, body);
  const Bytes archaic = WithHeader(kArchaic, body);
  const Bytes titled = Joined(right, Bytes(128, 0xEE));  // a title block after the image
  const RomHashes ines = HashRom(right, {.md5 = true, .sha1_headered = true});
  const RomHashes titled_hashes = HashRom(titled);
  const std::int64_t body_size = static_cast<std::int64_t>(body.size());
  const std::string headered = Size(ines.length) + " crc=\"" + ines.crc32_headered + "\" sha1=\"" +
                               *ines.sha1_headered + "\" header=\"" + Spaced(kRight) + "\"";
  const std::string by_body =
      Size(body_size) + " crc=\"" + ines.crc32 + "\" sha1=\"" + ines.sha1 + "\"";
  struct Case {
    std::string name;
    std::vector<DatFile> dats;
    std::string file;
    Bytes bytes;
    bool named;                  // whether an entry names it
    bool digested_less = false;  // whether fewer bytes are digested
    // Whether nothing names it as identified alone, so that it is described
    // again in full.
    bool described_again = false;
  };
  std::vector<Case> cases;
  cases.push_back({"headerless entry, SHA-1", {}, "game.nes", right, true});
  cases.back().dats.push_back(OneGame("plain", by_body));
  cases.push_back({"headered entry, SHA-1", {}, "game.nes", right, true, true});
  cases.back().dats.push_back(OneGame("headered", headered));
  cases.push_back({"headered entry, the image's own header wrong", {}, "game.nes", archaic, true});
  cases.back().dats.push_back(OneGame("headered", headered));
  cases.push_back({"every entry gives its header, the image's own header wrong",
                   {},
                   "game.nes",
                   archaic,
                   true});
  cases.back().dats.push_back(
      ParseDat(testing::LogiqxDat("headered", {{"Game (World)", {{"Game (World).nes", headered}}}}),
               "headered.dat"));
  cases.push_back({"headered entry, a headerless ROM", {}, "game.unh", body, true});
  cases.back().dats.push_back(OneGame("headered", headered));
  cases.push_back({"headerless entry, a headerless ROM", {}, "game.unh", body, true});
  cases.back().dats.push_back(OneGame("plain", by_body));
  cases.push_back({"CRC-32 and size alone", {}, "game.nes", right, true, true});
  cases.back().dats.push_back(OneGame("crc", Size(body_size) + " crc=\"" + ines.crc32 + "\""));
  cases.push_back({"MD5 and size alone", {}, "game.nes", right, true, true});
  cases.back().dats.push_back(OneGame("md5", Size(body_size) + " md5=\"" + *ines.md5 + "\""));
  cases.push_back({"the whole file, a title block after the image", {}, "game.nes", titled, true});
  cases.back().dats.push_back(
      OneGame("whole", Size(static_cast<std::int64_t>(titled.size()) - kHeaderLength) + " crc=\"" +
                           titled_hashes.crc32 + "\" sha1=\"" + titled_hashes.sha1 + "\""));
  cases.push_back({"two DATs, each names it", {}, "game.nes", right, true});
  cases.back().dats.push_back(OneGame("plain", by_body));
  cases.back().dats.push_back(OneGame("headered", headered));
  cases.push_back(
      {"a SHA-1 entry whose size is not the ROM's", {}, "game.nes", right, true, false, true});
  cases.back().dats.push_back(
      OneGame("wrong size", Size(body_size + 1) + " sha1=\"" + ines.sha1 + "\""));
  cases.push_back({"no entry names it", {}, "game.nes", archaic, false, false, true});
  cases.back().dats.push_back(OneGame("plain", Size(body_size) + " crc=\"" + ines.crc32 +
                                                   "\" sha1=\"" + std::string(40, 'a') + "\""));

  TempDir dir;
  for (Case& c : cases) {
    DatLibrary dats;
    for (DatFile& dat : c.dats) dats.Add(std::move(dat));
    const std::string path = dir.File(c.file);
    testing::WriteFile(path, c.bytes);
    const Named full = Describe(path, dats, false);
    const Named alone = Describe(path, dats, true);
    EXPECT_EQ(full.dat.has_value(), c.named) << c.name;
    ExpectSameEntry(alone.dat, full.dat, c.name);
    ASSERT_EQ(alone.others.size(), full.others.size()) << c.name;
    for (std::size_t i = 0; i < full.others.size(); ++i) {
      ExpectSameEntry(alone.others[i], full.others[i], c.name);
    }
    EXPECT_EQ(alone.found_with_dat_header, full.found_with_dat_header) << c.name;
    EXPECT_EQ(alone.basis, full.basis) << c.name;
    EXPECT_EQ(alone.warnings, full.warnings) << c.name;
    // A file that nothing names as identified alone is described again in
    // full, to find it by what was left out.
    if (c.digested_less) {
      EXPECT_LT(alone.digested, full.digested) << c.name;
    } else if (!c.described_again) {
      EXPECT_LE(alone.digested, full.digested) << c.name;
    }
  }
}

// Where no DAT finds a ROM of its size by a CRC-32, none is made; where one
// does, it is.
TEST(IdentifyOnlyTest, MakesTheCrcOnlyWhereAnEntryIsFoundByIt) {
  const Bytes body = Body();
  const Bytes right = WithHeader(kRight, body);
  const RomHashes ines = HashRom(right);
  const std::int64_t body_size = static_cast<std::int64_t>(body.size());
  TempDir dir;
  const std::string path = dir.File("game.nes");
  testing::WriteFile(path, right);
  DatLibrary by_sha1;
  by_sha1.Add(
      OneGame("plain", Size(body_size) + " crc=\"" + ines.crc32 + "\" sha1=\"" + ines.sha1 + "\""));
  const Named sha1 = Describe(path, by_sha1, true);
  ASSERT_TRUE(sha1.dat);
  EXPECT_EQ(sha1.hashes.crc32, "");
  EXPECT_EQ(sha1.hashes.sha1, ines.sha1);
  DatLibrary by_crc;
  by_crc.Add(OneGame("crc", Size(body_size) + " crc=\"" + ines.crc32 + "\""));
  const Named crc = Describe(path, by_crc, true);
  ASSERT_TRUE(crc.dat);
  EXPECT_EQ(crc.hashes.crc32, ines.crc32);
  EXPECT_EQ(crc.hashes.sha1, "");
  EXPECT_EQ(crc.digested, 0);
}

}  // namespace
}  // namespace kestrix

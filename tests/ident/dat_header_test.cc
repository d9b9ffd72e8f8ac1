// Images whose own header is wrong or missing, identified with the header a
// No-Intro style DAT gives each ROM (its header attribute), and the header
// told as the DAT's or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dat/dat_cache_format.h"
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

// The right header: NES 2.0, mapper 1, battery.
const HeaderBytes kRight = {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0x08, 0, 0, 0x70, 0, 0, 0, 0, 0};

std::string Spaced(const HeaderBytes& header) { return testing::SpacedHex(header); }

// 40960 bytes, the two PRG units and one CHR unit that kRight's bytes 4 and 5 declare. The pattern
// begins 0, 13, 26, so a bare body doesn't start with a header's "NES" signature.
Bytes Body() {
  Bytes body(2 * 16384 + 8192);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i * 13 % 251);
  return body;
}

Bytes WithHeader(const HeaderBytes& header, const Bytes& body) {
  Bytes bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// A headered DAT of one game whose ROM is the right header and the body;
// sha1 when given stands for the SHA-1 of those bytes (a decoy).
DatLibrary HeaderedDat(const Bytes& body, const std::string& sha1 = {}) {
  // Hashed over kRight and the body, so an image with another header can't match this entry by its
  // own bytes. The headered SHA-1 has to be asked for, as it is dereferenced below.
  const RomHashes whole = HashRom(WithHeader(kRight, body), {.sha1_headered = true});
  DatLibrary dats;
  dats.Add(
      ParseDat(testing::LogiqxDat(
                   "Nintendo - NES (Headered)",
                   {{"Game (World)",
                     {{"Game (World).nes", "size=\"" + std::to_string(whole.length) + "\" crc=\"" +
                                               whole.crc32_headered + "\" sha1=\"" +
                                               (sha1.empty() ? *whole.sha1_headered : sha1) +
                                               "\" header=\"" + Spaced(kRight) + "\""}}}}),
               "headered.dat"));
  return dats;
}

TEST(DatHeaderTest, AWrongHeaderIsFoundWithTheDatsAndTold) {
  const Bytes body = Body();
  struct Case {
    const char* name;
    HeaderBytes header;
    std::vector<int> differences;
  };
  const Case cases[] = {
      {"the right header", kRight, {}},
      {"archaic iNES", {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {7, 10}},
      {"DiskDude! over bytes 7 on",
       {'N', 'E', 'S', 0x1A, 2, 1, 0x12, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'},
       {7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"a wrong mapper", {'N', 'E', 'S', 0x1A, 2, 1, 0x42, 0x08, 0, 0, 0x70, 0, 0, 0, 0, 0}, {6}},
  };
  const DatLibrary dats = HeaderedDat(body);
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File("game.nes");
    testing::WriteFile(path, WithHeader(c.header, body));
    const Result<FileDescription> file = DescribeImageFile(path, {.dats = &dats});
    ASSERT_TRUE(DescriptionIn(file)) << c.name;
    const ImageDescription& d = *DescriptionIn(file);
    ASSERT_TRUE(d.dat) << c.name;
    EXPECT_EQ(d.dat->game, "Game (World)") << c.name;
    EXPECT_TRUE(d.dat->headered) << c.name;
    EXPECT_EQ(d.found_with_dat_header, !c.differences.empty()) << c.name;
    ASSERT_TRUE(d.dat_header) << c.name;
    EXPECT_EQ(*d.dat_header, kRight) << c.name;
    EXPECT_EQ(HeaderDifferences(d), c.differences) << c.name;
    const bool warned = std::find(d.warnings.begin(), d.warnings.end(),
                                  kHeaderDiffersFromDatWarning) != d.warnings.end();
    EXPECT_EQ(warned, !c.differences.empty()) << c.name;
  }
}

TEST(DatHeaderTest, AHeaderlessRomIsFoundWithTheDatsHeader) {
  const Bytes body = Body();
  const DatLibrary dats = HeaderedDat(body);
  TempDir dir;
  const std::string path = dir.File("game.unh");
  testing::WriteFile(path, body);
  const Result<FileDescription> file = DescribeImageFile(path, {.dats = &dats});
  const ImageDescription* description = DescriptionIn(file);
  ASSERT_TRUE(description);
  ASSERT_TRUE(description->dat);
  EXPECT_TRUE(description->found_with_dat_header);
  EXPECT_EQ(HeaderDifferences(*description).size(), 16u);
}

// A DAT read back from the cache holds the texts its entry gives, unchecked:
// a header attribute of no hex digits there names no header, and the image
// it names is described as any other.
TEST(DatHeaderTest, AHeaderTextOfNoHexDigitsReadBackNamesNoHeader) {
  const Bytes body = Body();
  std::optional<std::vector<unsigned char>> payload = EncodeCachedDats(HeaderedDat(body).Dats());
  ASSERT_TRUE(payload);
  std::string hex;
  for (const unsigned char byte : kRight) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  const auto text = std::search(payload->begin(), payload->end(), hex.begin(), hex.end());
  ASSERT_NE(text, payload->end());
  text[0] = 'z';
  text[1] = 'z';
  std::optional<std::vector<DatFile>> read_back = DecodeCachedDats(*payload);
  ASSERT_TRUE(read_back);
  DatLibrary dats;
  dats.Add(std::move(read_back->front()));
  TempDir dir;
  const std::string path = dir.File("game.nes");
  testing::WriteFile(path, WithHeader(kRight, body));
  const Result<FileDescription> file = DescribeImageFile(path, {.dats = &dats});
  ASSERT_TRUE(DescriptionIn(file));
  const ImageDescription& d = *DescriptionIn(file);
  ASSERT_TRUE(d.dat);
  EXPECT_EQ(d.dat->game, "Game (World)");
  EXPECT_FALSE(d.dat_header);
  EXPECT_TRUE(d.warnings.empty());
}

// The joined CRC-32 picks the candidate; only the SHA-1 over the DAT's
// header and the body names it.
TEST(DatHeaderTest, ACrcThatMatchesIsNotEnough) {
  const Bytes body = Body();
  const DatLibrary dats = HeaderedDat(body, std::string(40, 'a'));
  TempDir dir;
  const std::string path = dir.File("game.nes");
  HeaderBytes archaic = kRight;
  archaic[7] = 0;
  testing::WriteFile(path, WithHeader(archaic, body));
  const Result<FileDescription> file = DescribeImageFile(path, {.dats = &dats});
  const ImageDescription* description = DescriptionIn(file);
  ASSERT_TRUE(description);
  EXPECT_FALSE(description->dat);
  EXPECT_FALSE(description->found_with_dat_header);
}

// The header a DAT gives is found from the CRC-32s before any digest is
// made, so that a ROM with a wrong header is digested once, over the bytes
// that name it, as one with the right header is; its own checksums are told
// as they always were.
TEST(DatHeaderTest, AWrongHeaderIsDigestedNoMoreThanTheRightOne) {
  const Bytes body = Body();
  const DatLibrary dats = HeaderedDat(body);
  HeaderBytes archaic = kRight;
  archaic[7] = 0;
  TempDir dir;
  const std::string path = dir.File("game.nes");
  // The description of the file with header, and the bytes digested for it.
  struct Digested {
    std::int64_t bytes = 0;
    std::optional<ImageDescription> description;
  };
  const auto digested = [&](const HeaderBytes& header, const DescribeOptions& options) {
    testing::WriteFile(path, WithHeader(header, body));
    Digested made;
    const std::int64_t before = DigestedBytes();
    const Result<FileDescription> file = DescribeImageFile(path, options);
    made.bytes = DigestedBytes() - before;
    if (const ImageDescription* description = DescriptionIn(file)) made.description = *description;
    return made;
  };
  const Digested right = digested(kRight, {.dats = &dats});
  const Digested wrong = digested(archaic, {.dats = &dats});
  ASSERT_TRUE(right.description && right.description->dat);
  ASSERT_TRUE(wrong.description && wrong.description->dat);
  EXPECT_TRUE(wrong.description->found_with_dat_header);
  EXPECT_GT(right.bytes, 0);
  EXPECT_EQ(wrong.bytes, right.bytes);

  const RomHashes own = HashRom(WithHeader(archaic, body), {.sha1_headered = true});
  EXPECT_EQ(wrong.description->hashes.crc32, own.crc32);
  EXPECT_EQ(wrong.description->hashes.sha1, own.sha1);
  EXPECT_EQ(wrong.description->hashes.crc32_headered, own.crc32_headered);
  EXPECT_FALSE(wrong.description->hashes.sha1_headered);
  // Asked for, the headered SHA-1 of the ROM as it is is made too.
  const Digested asked =
      digested(archaic, {.extra_hashes = {.sha1_headered = true}, .dats = &dats});
  ASSERT_TRUE(asked.description && asked.description->dat);
  EXPECT_TRUE(asked.description->found_with_dat_header);
  EXPECT_EQ(asked.description->hashes.sha1_headered, own.sha1_headered);
}

// An entry that names the ROM as it is, giving no header, still comes
// before one that names it with the DAT's header.
TEST(DatHeaderTest, AnEntryOfTheRomAsItIsComesFirst) {
  const Bytes body = Body();
  HeaderBytes archaic = kRight;
  archaic[7] = 0;
  const RomHashes right = HashRom(WithHeader(kRight, body), {.sha1_headered = true});
  const RomHashes own = HashRom(WithHeader(archaic, body), {.sha1_headered = true});
  const std::string size = "size=\"" + std::to_string(right.length) + "\"";
  DatLibrary dats;
  dats.Add(ParseDat(
      testing::LogiqxDat(
          "Nintendo - NES (Headered)",
          {{"Right (World)",
            {{"Right (World).nes", size + " crc=\"" + right.crc32_headered + "\" sha1=\"" +
                                       *right.sha1_headered + "\" header=\"" + Spaced(kRight) +
                                       "\""}}},
           {"As It Is (World)",
            {{"As It Is (World).nes",
              size + " crc=\"" + own.crc32_headered + "\" sha1=\"" + *own.sha1_headered + "\""}}}}),
      "headered.dat"));
  TempDir dir;
  const std::string path = dir.File("game.nes");
  testing::WriteFile(path, WithHeader(archaic, body));
  const Result<FileDescription> file = DescribeImageFile(path, {.dats = &dats});
  const ImageDescription* description = DescriptionIn(file);
  ASSERT_TRUE(description && description->dat);
  EXPECT_EQ(description->dat->game, "As It Is (World)");
  EXPECT_FALSE(description->found_with_dat_header);
}

}  // namespace
}  // namespace kestrix

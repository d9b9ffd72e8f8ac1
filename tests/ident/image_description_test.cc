#include "ident/image_description.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "dat/dat_loader.h"
#include "ident/built_images.h"
#include "pack/image_extent.h"
#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/io_error.h"
#include "support/open_bytes.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::BuiltImage;
using testing::Bytes;
using testing::TempDir;

// Worked out with Python's zlib and hashlib (and sha1sum) over the bytes that
// HashedImages() lays out, apart from the code under test.
struct KnownHashes {
  const char* name;
  // The 16 header bytes count too: the trainer image has 16 + 512 + 16384 + 8192 = 25104. For an
  // image that is cut, only the bytes left to it count.
  std::int64_t length;
  const char* crc32;
  const char* sha1;
  // The headered sums take in the header as well, as a DAT that lists whole .nes files does; the
  // DAT test at the end finds "plain" by them.
  const char* crc32_headered;
  const char* md5;
  const char* sha256;
  const char* sha1_headered;
  // Compared as a whole vector, so both the wording and the order of the warnings matter.
  std::vector<std::string> warnings;
};

// Rows must stay in the order of HashedImages(): the first test pairs them by index, and later
// tests take row 0 as the plain image. A change to the bytes laid out there means working out the
// row again with outside tools, not copying what the code prints.
const KnownHashes kKnown[] = {
    {"plain",
     40976,
     "88a62a3d",
     "ed71223a9d49b3b532904d25b0879f9c5a42dc72",
     "6fd430e3",
     "9b5bae5787f2fac770af7f62cf56d5e4",
     "21f6bff87c0bfce718d8fc94d07c4c8ba7946b8b5e9d21328033cdd1db0e6eea",
     "87995694b3f3aa4b72544366959be0529cc5946e",
     {}},
    {"large_random",
     655376,
     "eba23809",
     "7fc8aede1c1f50c81fde62c3d9d29c52d5d7e9de",
     "7526aec6",
     "b729162e8f2a9e4fcc1e1355ba945cbe",
     "f4561724433f4c02d506e09ab0008e8e0168fe994d58e322c8b84e4629018947",
     "293b13b280f89e694ebf86d6a367333618d46e47",
     {}},
    {"trainer",
     25104,
     "0c64c4ad",
     "a9ae42bac4ddff9ea31e798657656481d1693161",
     "7846fae6",
     "2519e6437e452282c3765784958eceba",
     "a89551d27728aeda3b219c63f50b9944330ad4e71a5036d0ae6bfc187ede431f",
     "739196ea4c7e94f67d2580132349fd05451454e3",
     {}},
    {"cut_by_end",
     39976,
     "a500e777",
     "c8aa217dcbe1d3101766004f6374c3145677c669",
     "b241fdc2",
     "716030038f691a380f4e9c44f1cd4838",
     "cb53bd6f4876d3273d2fe0c950ed2478ac89208faf747dd906ee4d008baf6e9c",
     "aee71419eb7a8211fd786537ac91ff1cb253512a",
     {"cut-by-end-of-pack"}},
    {"cut_by_next",
     24592,
     "df62b1b7",
     "2bd489f07d5d0292a0bd001fc4f770177b8e1b31",
     "348f2197",
     "1e8cbbe412e1e3241d6aae8dccd3669c",
     "bc8cfeb0ab9fcfc74e6f0375c4fd197f153bca3d75d4682470ef7a6d6443ea54",
     "22a057f67c58cf8f5df57c214ceefdec57ae9b96",
     {"cut-by-next-image"}},
};

// Asks for the three optional hashes on top of the CRC-32, SHA-1 and headered CRC-32 that are made
// without asking.
constexpr HashSelection kAllExtras = {.md5 = true, .sha256 = true, .sha1_headered = true};

// Turns the builder's unsigned offset into the signed one DescribeImage takes. An empty result
// means no image follows, so that only the end of the pack can cut this one.
std::optional<std::int64_t> NextOffset(const BuiltImage& image) {
  if (!image.next_offset) return std::nullopt;
  return static_cast<std::int64_t>(*image.next_offset);
}

TEST(ImageDescriptionTest, ChecksumsMatchValuesWorkedOutElsewhere) {
  TempDir dir;
  const std::vector<BuiltImage> images = testing::HashedImages();
  // Must stop the test here, since a longer image list would index past the end of kKnown below.
  ASSERT_EQ(images.size(), std::size(kKnown));
  for (std::size_t i = 0; i < images.size(); ++i) {
    const BuiltImage& image = images[i];
    const KnownHashes& known = kKnown[i];
    // Catches a reordered list at once, instead of as a page of hash mismatches.
    ASSERT_EQ(image.name, known.name);
    FileRecord pack;
    // Each image comes in a pack of its own, so the offset and the next offset are valid for this
    // record only.
    testing::OpenBytes(pack, dir, image.pack);
    const ImageDescription d = DescribeImage(pack, static_cast<std::int64_t>(image.offset),
                                             NextOffset(image), {.extra_hashes = kAllExtras});
    EXPECT_EQ(d.hashes.length, known.length) << known.name;
    EXPECT_EQ(d.hashes.crc32, known.crc32) << known.name;
    EXPECT_EQ(d.hashes.sha1, known.sha1) << known.name;
    EXPECT_EQ(d.hashes.crc32_headered, known.crc32_headered) << known.name;
    EXPECT_EQ(d.hashes.md5, known.md5) << known.name;
    EXPECT_EQ(d.hashes.sha256, known.sha256) << known.name;
    EXPECT_EQ(d.hashes.sha1_headered, known.sha1_headered) << known.name;
    EXPECT_EQ(d.warnings, known.warnings) << known.name;

    // Without extras only the three default checksums are made.
    const ImageDescription plain =
        DescribeImage(pack, static_cast<std::int64_t>(image.offset), NextOffset(image));
    EXPECT_EQ(plain.hashes.sha1, known.sha1) << known.name;
    // These are optionals, so this tests whether each is present, not what it holds.
    EXPECT_FALSE(plain.hashes.md5 || plain.hashes.sha256 || plain.hashes.sha1_headered)
        << known.name;
  }
}

TEST(ImageDescriptionTest, ReportsFactsAndRestoresThePosition) {
  TempDir dir;
  const BuiltImage image = testing::HashedImages()[2];  // the trainer image
  FileRecord pack;
  testing::OpenBytes(pack, dir, image.pack);
  // Position 7 is neither the start of the file nor a place reading would naturally end, so a
  // description that merely rewound to 0 would fail the check below.
  pack.Seek(7);
  const ImageDescription d =
      DescribeImage(pack, static_cast<std::int64_t>(image.offset), NextOffset(image));
  EXPECT_EQ(pack.Position(), 7);
  EXPECT_TRUE(d.facts.trainer);
  EXPECT_EQ(d.facts.format, HeaderFormat::kINes);
  EXPECT_EQ(d.facts.prg_rom, 16384u);
  EXPECT_EQ(d.facts.chr_rom, 8192u);
  // No DATs were passed in the options, so there is nothing to match against.
  EXPECT_FALSE(d.dat);
}

// A damaged header: "DiskDude!" over bytes 7 to 15, and a next image that
// starts before the ROM's bytes end.
TEST(ImageDescriptionTest, GarbageWarningComesBeforeTheCut) {
  TempDir dir;
  testing::PackBuilder builder;
  builder.Name("DUDE").EndRecord();
  const std::size_t offset = builder.Size();
  // Without a title block the next image starts right after the ROM, at 16 + 16384 + 8192 = 24592
  // bytes from this one.
  builder.Image({.prg_count = 1, .chr_count = 1, .title_block = std::nullopt});
  builder.Patch(offset + 7, "DiskDude!");
  // Byte 4 counts the PRG units. Two of them claim 16 + 32768 + 8192 = 40976 bytes, which runs
  // past the next image. The patches have to follow Image(), as they overwrite bytes already laid
  // out.
  builder.Patch(offset + 4, "\x02");
  const std::size_t next = builder.Size();
  builder.Image({.prg_count = 1, .chr_count = 0});
  FileRecord pack;
  testing::OpenBytes(pack, dir, builder.Data());
  const ImageDescription d =
      DescribeImage(pack, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(next));
  EXPECT_EQ(d.facts.format, HeaderFormat::kArchaicINes);
  EXPECT_EQ(d.warnings, (std::vector<std::string>{"header-garbage", "cut-by-next-image"}));
  // The hashes stop where the next image starts, at 24592 bytes and not at the 40976 claimed.
  EXPECT_EQ(d.hashes.length, static_cast<std::int64_t>(next - offset));
}

TEST(ImageDescriptionTest, HeaderCutShortIsAnError) {
  TempDir dir;
  Bytes bytes = testing::MakeImage({.prg_count = 1, .chr_count = 1});
  // Leaves room for five bytes at offset 100. The copy below puts the signature and the PRG count
  // there, so the image is recognisable but its header ends after byte 4. Seven bytes are enough
  // to be described, as a case further down shows.
  bytes.resize(100 + 5);
  std::copy_n(bytes.begin(), 5, bytes.begin() + 100);
  FileRecord pack;
  testing::OpenBytes(pack, dir, bytes);
  EXPECT_EQ(testing::IoErrorCodeOf([&] { DescribeImage(pack, 100, std::nullopt); }),
            kReadBeyondEndOfFile);
}

TEST(ImageDescriptionTest, DescribesASingleFile) {
  TempDir dir;
  const BuiltImage image = testing::HashedImages()[0];
  const Bytes rom(image.pack.begin() + static_cast<std::ptrdiff_t>(image.offset),
                  image.pack.begin() + static_cast<std::ptrdiff_t>(image.hashed_end));
  testing::WriteFile(dir.File("plain.nes"), rom);
  const Result<FileDescription> file = DescribeImageFile(dir.File("plain.nes"));
  ASSERT_TRUE(DescriptionIn(file));
  const ImageDescription& d = *DescriptionIn(file);
  EXPECT_EQ(d.hashes.sha1, kKnown[0].sha1);
  EXPECT_EQ(d.length, static_cast<std::int64_t>(rom.size()));  // no title block
  EXPECT_TRUE(d.warnings.empty());
  const Result<FileDescription> missing = DescribeImageFile(dir.File("missing.nes"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(IoCode(missing.failure()), kFileNotFound);
}

// A loose file is read whole (up to 1 MiB) and described from memory, a
// larger one in blocks: either way it is described as the same bytes at the
// start of a pack, which are read in blocks. The cases put a signature where
// it ends the extractor's copy, just before where it is first seen, across
// the end of the ROM, and cut the file short of its ROM.
TEST(ImageDescriptionTest, ALooseFileIsDescribedAsTheSameBytesInAPack) {
  const auto big = [](int prg_count) {
    return testing::MakeImage(
        {.prg_count = prg_count, .chr_count = 16, .data_seed = 21, .random_data = true});
  };
  const auto with_signature_at = [](Bytes bytes, std::size_t at) {
    std::copy(std::begin(kImageSignature), std::end(kImageSignature),
              bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  const auto cut_to = [](Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  constexpr auto kSearchStart = static_cast<std::size_t>(kLateSignatureSearchStart);
  const Bytes large = big(32);  // 640 KiB of ROM and a title block
  const Bytes huge = big(72);   // past 1 MiB: read in blocks
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"small", testing::MakeImage({.prg_count = 2, .chr_count = 1, .data_seed = 7})},
      {"trainer", testing::ImageWithTrainer({.prg_count = 1, .chr_count = 1})},
      {"large, no late signature", large},
      {"late signature where the search starts", with_signature_at(large, kSearchStart)},
      {"signature a byte before that", with_signature_at(large, kSearchStart - 1)},
      {"late signature further on", with_signature_at(large, 400000)},
      {"signature across the ROM's end", with_signature_at(large, large.size() - kTitleLength - 2)},
      {"cut short of its ROM", cut_to(large, 500000)},
      {"cut within the first block", cut_to(large, 100000)},
      {"header cut after byte 6", cut_to(large, 7)},
      {"past 1 MiB with a late signature", with_signature_at(huge, 1100000)},
      {"past 1 MiB, no late signature", huge},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("loose.nes");
    testing::WriteFile(path, c.file);
    const Result<FileDescription> loose = DescribeImageFile(path, {.extra_hashes = kAllExtras});
    ASSERT_TRUE(DescriptionIn(loose)) << c.name;
    FileRecord pack;
    testing::OpenBytes(pack, dir, c.file);
    const ImageDescription in_pack =
        DescribeImage(pack, 0, std::nullopt, {.extra_hashes = kAllExtras});
    const ImageDescription& d = *DescriptionIn(loose);
    EXPECT_EQ(d.length, in_pack.length) << c.name;
    EXPECT_EQ(d.hashes.length, in_pack.hashes.length) << c.name;
    EXPECT_EQ(d.hashes.crc32, in_pack.hashes.crc32) << c.name;
    EXPECT_EQ(d.hashes.sha1, in_pack.hashes.sha1) << c.name;
    EXPECT_EQ(d.hashes.crc32_headered, in_pack.hashes.crc32_headered) << c.name;
    EXPECT_EQ(d.hashes.md5, in_pack.hashes.md5) << c.name;
    EXPECT_EQ(d.hashes.sha256, in_pack.hashes.sha256) << c.name;
    EXPECT_EQ(d.hashes.sha1_headered, in_pack.hashes.sha1_headered) << c.name;
    EXPECT_EQ(d.warnings, in_pack.warnings) << c.name;
    EXPECT_EQ(d.header, in_pack.header) << c.name;
  }
  // The late signature does end the copy: the oracle above is not blind.
  testing::WriteFile(dir.File("late.nes"), with_signature_at(large, 400000));
  EXPECT_EQ(DescribeImageFile(dir.File("late.nes"))->description.length, 400000);
}

// Files too short for a header, and no image at all, read whole too.
TEST(ImageDescriptionTest, ALooseFileTooShortOrWithoutSignature) {
  TempDir dir;
  const struct {
    const char* name;
    Bytes file;
    bool image;  // else refused as no image
  } cases[] = {
      {"empty", {}, false},
      {"three signature bytes", {0x4E, 0x45, 0x53}, false},
      {"no signature", Bytes(40000, 0x20), false},
      {"signature and one byte", {0x4E, 0x45, 0x53, 0x1A, 0x01}, true},
  };
  for (const auto& c : cases) {
    testing::WriteFile(dir.File("short.nes"), c.file);
    const Result<FileDescription> file = DescribeImageFile(dir.File("short.nes"));
    EXPECT_FALSE(DescriptionIn(file)) << c.name;
    if (!c.image) {
      ASSERT_FALSE(file.ok()) << c.name;
      EXPECT_EQ(file.failure().kind, FailureKind::kNotAnImage) << c.name;
    } else {
      ASSERT_TRUE(file.ok()) << c.name;
      EXPECT_EQ(testing::CodeOf(file->completion), kReadBeyondEndOfFile) << c.name;
    }
  }
}

// A headered DAT that lists the ROM by SHA-1: the headered SHA-1 is made to
// identify it, but only reported when asked for.
TEST(ImageDescriptionTest, IdentifiesAgainstTheDatsGiven) {
  TempDir dir;
  const BuiltImage image = testing::HashedImages()[0];
  DatLibrary dats;
  // The entry gives the size with the header, 40976, and only headered sums, so a lookup by the
  // headerless SHA-1 alone would not find it.
  dats.Add(ParseDat(
      testing::LogiqxDat(
          "Headered", {{"Plain Game",
                        {{"Plain Game.nes", std::string("size=\"40976\" crc=\"6fd430e3\" sha1=\"") +
                                                kKnown[0].sha1_headered + "\""}}}}),
      "headered.dat"));
  DescribeOptions options;
  // The options hold a pointer, so the library has to outlive each call that uses them.
  options.dats = &dats;
  FileRecord pack;
  testing::OpenBytes(pack, dir, image.pack);
  const ImageDescription d =
      DescribeImage(pack, static_cast<std::int64_t>(image.offset), NextOffset(image), options);
  ASSERT_TRUE(d.dat);
  EXPECT_EQ(d.dat->game, "Plain Game");
  EXPECT_EQ(d.dat->rom, "Plain Game.nes");
  // The attributes passed above name no status, and the match still reports "good".
  EXPECT_EQ(d.dat->status, "good");
  EXPECT_TRUE(d.dat->headered);
  // This is the name given inside the DAT, not the file name "headered.dat".
  EXPECT_EQ(d.dat->source, "Headered");
  EXPECT_FALSE(d.hashes.sha1_headered);
}

}  // namespace
}  // namespace kestrix

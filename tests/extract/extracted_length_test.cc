// The length the description reports must be what the extractor writes:
// each case builds a pack, runs ExtractImage on it and compares.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_record.h"
#include "common/game_list.h"
#include "extract/image_extractor.h"
#include "ident/built_images.h"
#include "ident/image_description.h"
#include "pack/catalogue_scan.h"
#include "pack/image_extent.h"
#include "pack/list_pack.h"
#include "pack/pack_layout.h"
#include "pack/signature_index.h"
#include "pack_builder/pack_builder.h"
#include "support/open_bytes.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::PackBuilder;
using testing::TempDir;

struct LengthCase {
  const char* name;
  Bytes image;
  // Image signatures written over the image's data, from the image offset.
  std::vector<std::size_t> signatures;
  // The pack ends this many bytes after the image offset (the image is then
  // the last one); otherwise another image follows it.
  std::optional<std::size_t> bytes_to_end;
  std::int64_t expected;
};

Bytes Image(int prg_count, int chr_count) {
  return testing::MakeImage({.prg_count = prg_count,
                             .chr_count = chr_count,
                             .title_block = "LENGTH",
                             .data_seed = 21,
                             .random_data = true});
}

// An image of the given header bytes with body_length bytes after the
// header, then a title block.
Bytes Declared(const std::array<unsigned char, 16>& header, std::size_t body_length) {
  return testing::MakeImageWithHeader(header, body_length, "DECLARED", 31);
}

constexpr std::int64_t kSecondBlock = kExtractBlockLength - kSignatureLength;  // 264188
constexpr std::int64_t kThirdBlock = 2 * kSecondBlock;                         // 528376
constexpr std::int64_t kLength16x16 = 16 * 16384 + 16 * 8192 + 144;            // 393360
constexpr std::int64_t kLength40x0 = 40 * 16384 + 144;                         // 655504

std::vector<LengthCase> Cases() {
  return {
      {"small_image", Image(2, 1), {}, std::nullopt, 41104},
      {"two_blocks_then_next_image", Image(16, 16), {}, std::nullopt, kLength16x16},
      {"prg_only", Image(32, 0), {}, std::nullopt, 32 * 16384 + 144},
      {"signature_in_first_block_ignored", Image(16, 16), {100000}, std::nullopt, kLength16x16},
      {"signature_after_first_block", Image(16, 16), {300000}, std::nullopt, 300000},
      // The second block starts 264188 bytes in; the first wrote 264192.
      {"signature_at_second_block_start",
       Image(16, 16),
       {kSecondBlock},
       std::nullopt,
       kExtractBlockLength},
      // Starts in the first block, which is never searched, and is not whole
      // in the second.
      {"signature_across_first_block_end",
       Image(16, 16),
       {kSecondBlock - 2},
       std::nullopt,
       kLength16x16},
      // Whole only in the third block; the second already wrote 2 of its bytes.
      {"signature_across_second_block_end",
       Image(40, 0),
       {kThirdBlock + 2},
       std::nullopt,
       kThirdBlock + kSignatureLength},
      {"signature_at_third_block_start", Image(40, 0), {kThirdBlock}, std::nullopt, kThirdBlock},
      // Across the description's own 256 KiB reads.
      {"signature_across_read_blocks",
       Image(40, 0),
       {2 * 262144 - 2},
       std::nullopt,
       2 * 262144 - 2},
      {"first_of_two_late_signatures", Image(40, 0), {600000, 400000}, std::nullopt, 400000},
      {"signature_ending_the_image",
       Image(16, 16),
       {kLength16x16 - 4},
       std::nullopt,
       kLength16x16 - 4},
      // The whole image as its header declares it, then the title block.
      {"trainer",
       testing::ImageWithTrainer({.prg_count = 1, .chr_count = 1, .title_block = "T"}),
       {},
       std::nullopt,
       16 + 512 + 16384 + 8192 + 128},
      {"playchoice_inst_rom",
       Declared({0, 0, 0, 0, 1, 1, 0x00, 0x02}, 16384 + 8192 + 8192),
       {},
       std::nullopt,
       16 + 16384 + 8192 + 8192 + 128},
      // CHR count 0x100 through byte 9's high nibble: 2 MiB.
      {"nes20_byte_9",
       Declared({0, 0, 0, 0, 1, 0x00, 0x00, 0x08, 0, 0x10}, 16384 + 2 * 1024 * 1024),
       {},
       std::nullopt,
       16 + 16384 + 2 * 1024 * 1024 + 128},
      // PRG 2^15 x 3 bytes in the exponent-multiplier form, with a trainer.
      {"nes20_exponent_form",
       Declared({0, 0, 0, 0, 15 << 2 | 1, 1, 0x04, 0x08, 0, 0x0F}, 512 + 98304 + 8192),
       {},
       std::nullopt,
       16 + 512 + 98304 + 8192 + 128},
      // 0x201 x 8 KiB of CHR is more than the pack holds: bytes 4 and 5 only.
      {"nes20_that_does_not_fit",
       Declared({0, 0, 0, 0, 1, 1, 0x00, 0x08, 0, 0x20}, 16384 + 8192),
       {},
       std::nullopt,
       16 + 16384 + 8192 + 128},
      // Byte 13 is not zero: archaic, and no INST-ROM for byte 7 bit 1.
      {"garbage_in_bytes_12_to_15",
       Declared({0, 0, 0, 0, 1, 1, 0x00, 0x02, 0, 0, 0, 0, 0, 0x55}, 16384 + 8192),
       {},
       std::nullopt,
       16 + 16384 + 8192 + 128},
      {"header_cut_after_byte_6", Declared({0, 0, 0, 0, 1, 1, 0x04}, 0), {}, 7, 7},
      {"last_image_cut_short", Image(16, 16), {}, kLength16x16 - 100, kLength16x16 - 100},
      {"pack_ends_in_first_block", Image(32, 0), {}, 200000, 200000},
      {"pack_ends_with_first_block", Image(32, 0), {}, kExtractBlockLength, kExtractBlockLength},
      {"pack_ends_just_past_first_block",
       Image(32, 0),
       {},
       kExtractBlockLength + 3,
       kExtractBlockLength + 3},
      {"signature_at_end_of_cut_pack", Image(40, 0), {300000}, 300004, 300000},
      {"signature_cut_by_end_of_pack", Image(40, 0), {300000}, 300003, 300003},
  };
}

struct BuiltPack {
  Bytes bytes;
  std::size_t offset;
  std::optional<std::size_t> next_offset;
};

BuiltPack Build(const LengthCase& c) {
  PackBuilder pack;
  pack.Name("UNDER TEST").Name("NEXT").EndRecord().Gap(50);
  BuiltPack built;
  built.offset = pack.Size();
  pack.Raw(c.image);
  if (!c.bytes_to_end) {
    built.next_offset = pack.Size();
    pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 4});
  }
  for (const std::size_t at : c.signatures) pack.Patch(built.offset + at, "NES\x1A");
  built.bytes = pack.Data();
  if (c.bytes_to_end) built.bytes.resize(built.offset + *c.bytes_to_end);
  return built;
}

SignatureIndex ScannedSignatures(const std::string& pack_path) {
  SignatureIndex signatures;
  FileRecord pack;
  GameList list;
  ScanHost host;
  const Result<PackListing> listing = ListPack(pack, pack_path, list, host, &signatures);
  EXPECT_TRUE(listing.ok() && listing->completion.ok());
  return signatures;
}

TEST(ExtractedLengthTest, DescriptionTellsWhatTheExtractorWrites) {
  TempDir dir;
  for (const LengthCase& c : Cases()) {
    const BuiltPack built = Build(c);
    FileRecord pack;
    const std::string pack_path = testing::OpenBytes(pack, dir, built.bytes);
    const ImageDescription description = DescribeImage(
        pack, static_cast<std::int64_t>(built.offset),
        built.next_offset ? std::optional<std::int64_t>(*built.next_offset) : std::nullopt);
    pack.Close();

    FileRecord extract_pack;
    const std::string output = dir.File(std::string(c.name) + ".nes");
    ASSERT_EQ(ExtractImage(extract_pack, pack_path, output, static_cast<std::int32_t>(built.offset))
                  ->result,
              ExtractResult::kWritten)
        << c.name;
    const auto written = static_cast<std::int64_t>(std::filesystem::file_size(output));
    EXPECT_EQ(written, c.expected) << c.name << ": the extractor";
    EXPECT_EQ(description.length, written) << c.name << ": the description";

    // The copy made in one piece from the signatures a scan of the pack
    // took, which must have taken every byte of it.
    const SignatureIndex signatures = ScannedSignatures(pack_path);
    pack.Bind(pack_path);
    ASSERT_FALSE(pack.OpenForReading());
    ASSERT_TRUE(signatures.LateSignature(*pack.OpenedVersion(), 0, pack.Size()).has_value())
        << c.name;
    pack.Close();
    const std::string from_index = dir.File(std::string(c.name) + ".indexed.nes");
    ASSERT_EQ(ExtractImage(extract_pack, pack_path, from_index,
                           static_cast<std::int32_t>(built.offset), &signatures)
                  ->result,
              ExtractResult::kWritten)
        << c.name;
    EXPECT_EQ(testing::ReadWholeFile(from_index), testing::ReadWholeFile(output))
        << c.name << ": the copy from the scan's signatures";
  }
}

// The search may stop where a signature could no longer cut the copy, and
// no search is needed when the copy ends within its first block.
TEST(ExtractedLengthTest, SearchCoversOnlyWhatCanCutTheCopy) {
  EXPECT_EQ(LateSignatureSearchEnd(kLength16x16, 10'000'000), kLength16x16 + 3);
  EXPECT_EQ(LateSignatureSearchEnd(kLength16x16, 300000), 300000);
  EXPECT_LE(LateSignatureSearchEnd(41104, 10'000'000), kLateSignatureSearchStart);
  EXPECT_LE(LateSignatureSearchEnd(kLength16x16, kExtractBlockLength), kLateSignatureSearchStart);
}

TEST(ExtractedLengthTest, LateSignaturePastTheImageLengthChangesNothing) {
  EXPECT_EQ(ExtractedLength(kLength16x16, 10'000'000, kLength16x16), kLength16x16);
  EXPECT_EQ(ExtractedLength(kLength40x0, 10'000'000, std::nullopt), kLength40x0);
  EXPECT_EQ(ExtractedLength(kLength40x0, 600000, std::nullopt), 600000);
}

}  // namespace
}  // namespace kestrix

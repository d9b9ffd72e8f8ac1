#include "pack/back_half_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_record.h"
#include "common/game_list.h"
#include "common/operating_system.h"
#include "pack/catalogue_scan.h"
#include "pack/pack_layout.h"
#include "support/io_error.h"
#include "support/open_bytes.h"
#include "support/recording_scan_host.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::ImageRecipe;
using testing::PackBuilder;
using testing::RecordingScanHost;
using testing::TempDir;

constexpr std::int64_t kPackSize = BackHalfSearch::kLeastPackSize + 640 * 1024;
// Where the back half starts in a pack of kPackSize bytes.
constexpr std::int64_t kMiddle = kPackSize / 2 / 4096 * 4096;

void PutSignature(Bytes& bytes, std::int64_t at) { std::memcpy(bytes.data() + at, "NES\x1A", 4); }

// A pack of kPackSize bytes: three names, then zeros, with whole images and
// lone signatures put where a case wants them.
struct PackCase {
  const char* name;
  std::vector<std::int64_t> images = {};      // whole small images
  std::vector<std::int64_t> signatures = {};  // lone signatures
  std::int64_t names = 3;
};

Bytes MakePack(const PackCase& c) {
  PackBuilder builder;
  for (std::int64_t i = 0; i < c.names; ++i) builder.Name("game " + std::to_string(i));
  builder.EndRecord();
  Bytes bytes = builder.Data();
  bytes.resize(static_cast<std::size_t>(kPackSize), 0);
  for (const std::int64_t at : c.images) {
    const Bytes image = testing::MakeImage(
        {.prg_count = 1, .chr_count = 0, .title_block = "AT " + std::to_string(at)});
    std::memcpy(bytes.data() + at, image.data(), image.size());
  }
  for (const std::int64_t at : c.signatures) PutSignature(bytes, at);
  return bytes;
}

// Everything a scan gives and tells, to compare the scan on one thread with
// the scan that searches ahead.
struct ScanResult {
  std::string error;
  std::int32_t first_image = -1;
  std::vector<std::string> rows;
  std::vector<std::string> events;
  std::vector<int> progress;
  bool operator==(const ScanResult&) const = default;
};

// Scans the file at path with the host searching ahead or not; cut, when
// given, shortens the file after it was opened and before the scan.
ScanResult ScanFile(const std::string& path, bool search_ahead,
                    std::optional<std::int64_t> cut = std::nullopt) {
  FileRecord file;
  file.Bind(path);
  EXPECT_FALSE(file.OpenForReading());
  if (cut) {
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(*cut)), 0);
  }
  GameList list;
  RecordingScanHost host;
  host.search_ahead = search_ahead;
  ScanResult result;
  result.error =
      testing::IoErrorMessageOf([&] { result.first_image = ScanCatalogue(file, list, host); });
  for (int i = 0; i < list.Count(); ++i) {
    const GameRow row = list[i];
    result.rows.push_back(std::string(row.name) + "|" + NoCell(row) + "|" + OffsetCell(row) + "|" +
                          std::string(row.title.value_or("(none)")));
  }
  result.events = host.events;
  result.progress = host.progress;
  EXPECT_FALSE(file.IsOpen());
  return result;
}

class BackHalfSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (os::UsableProcessors() < 2) GTEST_SKIP() << "one core: no search ahead";
  }
  TempDir dir_;
};

// The scan that reads the back half through the search lists, tells and
// fails exactly as the scan that reads every byte itself.
TEST_F(BackHalfSearchTest, ScanGivesWhatTheOneThreadScanGives) {
  constexpr std::int64_t kPiece = 256 * 1024;
  // Where the last whole block ends on the grid of blocks that starts at an
  // image at kMiddle + 40.
  const std::int64_t grid = kMiddle + 40;
  const std::int64_t last_block_end =
      grid + (kPackSize - grid) / kScanBlockLength * kScanBlockLength;
  std::vector<std::int64_t> spread;
  for (std::int64_t at = 4096; at + 70000 < kPackSize; at += 300001) spread.push_back(at);
  std::vector<std::int64_t> crowd;
  for (std::int64_t at = kMiddle; at + 4 <= kPackSize; at += 4) crowd.push_back(at);
  const PackCase cases[] = {
      {.name = "images before and after the middle", .images = spread},
      {.name = "a signature across the middle", .signatures = {kMiddle - 2, kMiddle + 9000}},
      {.name = "a signature right at the middle", .signatures = {kMiddle, kMiddle + 2048}},
      {.name = "signatures across the search's pieces",
       .signatures = {kMiddle + kPiece - 2, kMiddle + 2 * kPiece - 3, kMiddle + 3 * kPiece - 1}},
      {.name = "signatures across a block's end in the back half",
       .signatures = {kMiddle + 100, kMiddle + 100 + 2046, kMiddle + 100 + 5 * 2048 + 2045,
                      kMiddle + 100 + 9 * 2048 + 2044}},
      {.name = "the last image runs past the end",
       .signatures = {grid, last_block_end - 2048 + 10}},
      {.name = "a signature across the end of the last whole block",
       .signatures = {grid, last_block_end - 2}},
      {.name = "a signature in the last, partial block", .signatures = {kMiddle, kPackSize - 4}},
      {.name = "no image at all"},
      {.name = "the first image in the back half", .signatures = {kMiddle + 123457}},
      {.name = "the first image across the middle", .signatures = {kMiddle - 1}},
      {.name = "names past the middle",
       .signatures = {kMiddle + 300000, kMiddle + 600000},
       .names = kMiddle / (kNameFieldLength + kNameRecordTail) + 10},
      {.name = "too many signatures for the search", .signatures = crowd},
  };
  for (const PackCase& c : cases) {
    const std::string path = dir_.File("pack.bin");
    testing::WriteFile(path, MakePack(c));
    const ScanResult alone = ScanFile(path, false);
    const ScanResult ahead = ScanFile(path, true);
    EXPECT_EQ(ahead.error, alone.error) << c.name;
    EXPECT_EQ(ahead.first_image, alone.first_image) << c.name;
    EXPECT_EQ(ahead.rows, alone.rows) << c.name;
    EXPECT_EQ(ahead.events, alone.events) << c.name;
    EXPECT_TRUE(ahead.progress == alone.progress) << c.name;
  }
}

// A pack cut after it was opened: the search comes up short and the scan
// meets the cut as it would alone.
TEST_F(BackHalfSearchTest, PackCutAfterOpeningFailsAsOnOneThread) {
  std::vector<std::int64_t> spread;
  for (std::int64_t at = 4096; at + 70000 < kPackSize; at += 250007) spread.push_back(at);
  const Bytes pack = MakePack({.name = "spread", .images = spread});
  // The last cut falls behind the last whole block, which the scan never
  // reads past.
  const struct {
    std::int64_t cut;
    bool fails;
  } cases[] = {{kMiddle - 5000, true},
               {kMiddle + 1, true},
               {kMiddle + 700000, true},
               {kPackSize - 1, false}};
  for (const auto& c : cases) {
    const std::string path = dir_.File("pack.bin");
    testing::WriteFile(path, pack);
    const ScanResult alone = ScanFile(path, false, c.cut);
    testing::WriteFile(path, pack);
    const ScanResult ahead = ScanFile(path, true, c.cut);
    EXPECT_EQ(alone.error != "", c.fails) << c.cut << ": " << alone.error;
    EXPECT_EQ(ahead, alone) << c.cut;
  }
}

// The search on its own: every signature lying wholly in the back half,
// found where a byte-by-byte look finds it.
TEST_F(BackHalfSearchTest, FindsWhatALookAtEachByteFinds) {
  Bytes bytes(static_cast<std::size_t>(kPackSize), 'N');
  std::uint32_t seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    PutSignature(bytes, kMiddle - 3 + (seed >> 8) % (kPackSize - kMiddle));
  }
  PutSignature(bytes, kPackSize - 4);
  const std::string path = dir_.File("pack.bin");
  testing::WriteFile(path, bytes);
  FileRecord file;
  file.Bind(path);
  ASSERT_FALSE(file.OpenForReading());
  const std::unique_ptr<BackHalfSearch> search = BackHalfSearch::Start(file, kPackSize);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->From(), kMiddle);
  ASSERT_TRUE(search->Complete());
  std::vector<std::int64_t> found;
  for (std::optional<std::int64_t> next = search->FirstSignature(kMiddle, kPackSize); next;
       next = search->FirstSignature(*next + 1, kPackSize)) {
    found.push_back(*next);
  }
  std::vector<std::int64_t> looked;
  for (std::int64_t at = kMiddle; at + 4 <= kPackSize; ++at) {
    if (std::memcmp(bytes.data() + at, "NES\x1A", 4) == 0) looked.push_back(at);
  }
  EXPECT_EQ(found, looked);
  // A limit keeps out a signature that does not lie wholly before it.
  EXPECT_EQ(search->FirstSignature(kPackSize - 4, kPackSize - 1), std::nullopt);
  file.Close();
}

TEST(BackHalfSearchStart, SmallPacksAreReadOnOneThread) {
  TempDir dir;
  const std::string path = dir.File("pack.bin");
  testing::WriteFile(path, Bytes(static_cast<std::size_t>(BackHalfSearch::kLeastPackSize - 1)));
  FileRecord file;
  file.Bind(path);
  ASSERT_FALSE(file.OpenForReading());
  EXPECT_EQ(BackHalfSearch::Start(file, file.Size()), nullptr);
  file.Close();
}

}  // namespace
}  // namespace kestrix

#include "ident/describe_pack.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/failure.h"
#include "common/game_list.h"
#include "pack/catalogue_scan.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::PackBuilder;
using testing::TempDir;

// What one call told: each row visited with what it said of the row and the
// image, and how the listing and the walk ended.
struct Told {
  std::vector<std::string> rows;
  std::optional<Failure> listing;
  std::optional<Failure> walk;
  int listed = 0;
};

Told DescribeOnce(const std::string& path, PackScan scan) {
  GameList list;
  ScanHost host;
  Told told;
  const Result<DescribedPack> described = DescribePack(
      path, list, host, {},
      [&](int index, const GameRow& row, const ImageDescription* description) {
        std::string line = std::to_string(index) + " " + std::string(row.name) + " " +
                           std::string(row.title.value_or("-"));
        if (description != nullptr) {
          line += " " + std::to_string(description->length) + " " + description->hashes.sha1;
        }
        told.rows.push_back(line);
      },
      scan);
  EXPECT_TRUE(described.ok()) << path;
  if (!described.ok()) return told;
  if (!described->listing.ok()) told.listing = described->listing.failure();
  if (const Failure* failure = FailureIn(described->rows)) told.walk = *failure;
  told.listed = list.Count();
  return told;
}

// Described while the rest of the pack is scanned or after the scan, the
// rows are visited alike, each with its name and title as listed, and the
// endings are the same: names cut short end the listing, the rows before
// stand.
TEST(DescribePackTest, AlongsideTellsWhatTheScanFirstTells) {
  PackBuilder pack;
  pack.Name("LONG").Name("NEXT").Name("LAST").Name("NO IMAGE").EndRecord().Gap(9);
  pack.Image({.prg_count = 40, .chr_count = 0, .data_seed = 61, .random_data = true});
  pack.Image({.prg_count = 20, .chr_count = 8, .data_seed = 62, .random_data = true});
  pack.Image({.prg_count = 1, .chr_count = 0, .title_block = "THIRD", .data_seed = 63});
  PackBuilder cut_names;
  cut_names.Name("ONE").Name("TWO").Raw("cut");
  const struct {
    const char* name;
    testing::Bytes file;
    int rows;
    bool ends_listing;
  } cases[] = {
      {"whole pack", pack.Data(), 4, false},
      {"cut inside the second image",
       testing::Bytes(
           pack.Data().begin(),
           pack.Data().begin() + static_cast<std::ptrdiff_t>(pack.ImageOffsets()[1]) + 1000),
       4, false},
      {"names cut short", cut_names.Data(), 2, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.File("pack.bin");
    testing::WriteFile(path, c.file);
    const Told first = DescribeOnce(path, PackScan::kFirst);
    const Told alongside = DescribeOnce(path, PackScan::kAlongsideWhenWorthwhile);
    EXPECT_EQ(first.listed, c.rows) << c.name;
    EXPECT_EQ(first.rows.size(), static_cast<std::size_t>(c.rows)) << c.name;
    EXPECT_EQ(first.listing.has_value(), c.ends_listing) << c.name;
    EXPECT_EQ(alongside.rows, first.rows) << c.name;
    EXPECT_EQ(alongside.listing, first.listing) << c.name;
    EXPECT_EQ(alongside.walk, first.walk) << c.name;
    EXPECT_EQ(alongside.listed, first.listed) << c.name;
  }
}

TEST(DescribePackTest, APackThatDoesNotOpenIsTheFailureWithNothingVisited) {
  TempDir dir;
  for (const PackScan scan : {PackScan::kFirst, PackScan::kAlongsideWhenWorthwhile}) {
    GameList list;
    ScanHost host;
    int visited = 0;
    const Result<DescribedPack> described = DescribePack(
        dir.File("missing.bin"), list, host, {},
        [&](int, const GameRow&, const ImageDescription*) { ++visited; }, scan);
    ASSERT_FALSE(described.ok());
    EXPECT_EQ(described.failure().kind, FailureKind::kFileNotFound);
    EXPECT_EQ(visited, 0);
  }
}

// What the visitor raises ends the walk as its failure, after the rows
// before it; the scan alongside is waited for.
TEST(DescribePackTest, WhatTheVisitorRaisesEndsTheWalk) {
  PackBuilder pack;
  pack.Name("ONE").Name("TWO").Name("THREE").EndRecord().Gap(3);
  for (int i = 0; i < 3; ++i) {
    pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 70u + static_cast<unsigned>(i)});
  }
  TempDir dir;
  const std::string path = dir.File("pack.bin");
  pack.WriteTo(path);
  for (const PackScan scan : {PackScan::kFirst, PackScan::kAlongsideWhenWorthwhile}) {
    GameList list;
    ScanHost host;
    std::vector<int> visited;
    const Result<DescribedPack> described = DescribePack(
        path, list, host, {},
        [&](int index, const GameRow&, const ImageDescription*) {
          visited.push_back(index);
          if (index == 1) Raise(MakeFailure(FailureKind::kDiskFull, "out.json"));
        },
        scan);
    ASSERT_TRUE(described.ok());
    EXPECT_TRUE(described->listing.ok());
    ASSERT_TRUE(FailureIn(described->rows));
    EXPECT_EQ(*FailureIn(described->rows), MakeFailure(FailureKind::kDiskFull, "out.json"));
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    EXPECT_EQ(list.Count(), 3);
  }
}

}  // namespace
}  // namespace kestrix

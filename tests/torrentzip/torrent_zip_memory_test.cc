// Memory that runs out at any allocation of a zip's making, zlib's included:
// the zip is refused as kOutOfMemory, or made whole, and nothing raises.
// Allocations fail after a given number (support/allocation_limit.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "support/allocation_limit.h"
#include "torrentzip/torrent_zip.h"

namespace kestrix {
namespace {

TEST(TorrentZipMemoryTest, MemoryRunningOutAnywhereRefusesTheZip) {
  std::vector<std::uint8_t> rom(40000);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * i >> 5);
  const ZipMember members[] = {{"b.nes", rom}, {"a.nes", rom}, {"c/empty.nes", {}}};
  const Result<std::vector<std::uint8_t>> whole = BuildTorrentZip(members);
  ASSERT_TRUE(whole.ok());

  bool completed = false;
  long refused = 0;
  for (long allowed = 0; allowed < 1000 && !completed; ++allowed) {
    testing::SetAllocationsLeft(allowed);
    const Result<std::vector<std::uint8_t>> zip = BuildTorrentZip(members);
    testing::SetAllocationsLeft(-1);
    if (zip.ok()) {
      completed = true;
      EXPECT_EQ(*zip, *whole) << "after " << allowed << " allocations";
    } else {
      ++refused;
      EXPECT_EQ(zip.failure().kind, FailureKind::kOutOfMemory) << Describe(zip.failure());
    }
  }
  EXPECT_TRUE(completed);
  // zlib's state is allocated in several pieces, beside the order, the
  // output and the table of members.
  EXPECT_GE(refused, 5);
}

}  // namespace
}  // namespace kestrix

// Memory that runs out at any allocation of a zip's making, zlib's included:
// the zip is refused as kOutOfMemory, or made whole, and nothing raises.
// The program's operator new is replaced here so that it can fail after a
// given number of allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/failure.h"
#include "torrentzip/torrent_zip.h"

// The replacements below pair malloc with free, which the compiler cannot
// tell.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Allocations left before every later one fails; -1 for no limit.
std::atomic<long> allocations_left{-1};

}  // namespace

void* operator new(std::size_t size) {
  for (long left = allocations_left.load(); left >= 0;) {
    if (left == 0) throw std::bad_alloc();
    if (allocations_left.compare_exchange_weak(left, left - 1)) break;
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// zlib's state is taken with the nothrow form: it must fail as the other does
// and come from the same heap, since the one operator delete frees both.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { ::operator delete(memory); }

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
    allocations_left = allowed;
    const Result<std::vector<std::uint8_t>> zip = BuildTorrentZip(members);
    allocations_left = -1;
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

// What one zip without zip64 cannot hold is refused, with the member it
// concerns, and the most it can hold is not.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "torrentzip/torrent_zip.h"

namespace kestrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kRom = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0};

std::uint16_t EndRecordCount(const Bytes& zip) {
  const std::size_t at = zip.size() - 44 + 10;
  return static_cast<std::uint16_t>(zip[at] | zip[at + 1] << 8);
}

TEST(TorrentZipRefusalTest, NamesThatWouldUnpackOutsideTheirFolderOrNowhere) {
  const std::string names[] = {
      "",
      "/etc/game.nes",
      "../game.nes",
      "a/../../game.nes",
      "a/./game.nes",
      "./game.nes",
      "a//game.nes",
      "folder/",
      "..",
      "C:game.nes",
      "c:/game.nes",
      "a\\..\\game.nes",
      std::string("game\0.nes", 9),
  };
  for (const std::string& name : names) {
    const ZipMember members[] = {{"fine.nes", kRom}, {name, kRom}};
    const Result<Bytes> zip = BuildTorrentZip(members);
    ASSERT_FALSE(zip.ok()) << name;
    EXPECT_EQ(zip.failure().kind, FailureKind::kInvalidFilename) << name;
    EXPECT_EQ(zip.failure().member, name);
  }
  // Dots and colons inside a name are nothing special.
  const ZipMember fine[] = {{"a..b/.hidden/x:y.nes", kRom}, {"1:2.nes", kRom}};
  EXPECT_TRUE(BuildTorrentZip(fine).ok());
}

TEST(TorrentZipRefusalTest, ANameFitsInItsSixteenBitLength) {
  const ZipMember longest[] = {{std::string(65535, 'n'), kRom}};
  const Result<Bytes> zip = BuildTorrentZip(longest);
  ASSERT_TRUE(zip.ok()) << Describe(zip.failure());
  EXPECT_EQ((*zip)[26], 0xFF);
  EXPECT_EQ((*zip)[27], 0xFF);

  const ZipMember too_long[] = {{std::string(65536, 'n'), kRom}};
  const Result<Bytes> refused = BuildTorrentZip(too_long);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kInvalidFilename);
  EXPECT_EQ(refused.failure().member, std::string(77, 'n') + "...") << "cut as messages cut";
}

TEST(TorrentZipRefusalTest, TwoMembersOfOneNameButNotOfOneLowerCaseName) {
  const ZipMember twice[] = {{"a.nes", kRom}, {"b.nes", kRom}, {"a.nes", {}}};
  Result<Bytes> refused = BuildTorrentZip(twice);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kCannotZip);
  EXPECT_EQ(refused.failure().member, "a.nes");
  refused.failure().path = "out/Game.zip";
  EXPECT_EQ(DescribedSentence(refused.failure()),
            "out/Game.zip (a.nes): two members of this name in one zip.");

  const ZipMember cases[] = {{"a.nes", kRom}, {"A.nes", kRom}};
  EXPECT_TRUE(BuildTorrentZip(cases).ok());
}

TEST(TorrentZipRefusalTest, AtMost65534Members) {
  std::vector<std::string> names;
  for (int i = 0; i < 65535; ++i) names.push_back(std::to_string(i));
  std::vector<ZipMember> members;
  for (const std::string& name : names) members.push_back({name, {}});

  const Result<Bytes> refused = BuildTorrentZip(members);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kCannotZip);
  EXPECT_EQ(Describe(refused.failure()), "more than 65534 members for one zip without zip64");

  members.pop_back();
  const Result<Bytes> most = BuildTorrentZip(members);
  ASSERT_TRUE(most.ok()) << Describe(most.failure());
  EXPECT_EQ(EndRecordCount(*most), 65534);
}

// An address range of 4 GiB - 1 that is never touched: the member is
// refused by its size before a byte of it is read.
class UntouchedRange {
 public:
  explicit UntouchedRange(std::size_t size) : size_(size) {
    address_ = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  }
  ~UntouchedRange() {
    if (address_ != MAP_FAILED) munmap(address_, size_);
  }
  UntouchedRange(const UntouchedRange&) = delete;
  UntouchedRange& operator=(const UntouchedRange&) = delete;

  bool ok() const { return address_ != MAP_FAILED; }
  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(address_), size_};
  }

 private:
  std::size_t size_;
  void* address_;
};

TEST(TorrentZipRefusalTest, AMemberOf4GiBLessOneIsTooLarge) {
  const UntouchedRange range(0xFFFFFFFF);
  if (!range.ok()) GTEST_SKIP() << "no 4 GiB of address space";
  const ZipMember members[] = {{"small.nes", kRom}, {"huge.nes", range.bytes()}};
  const Result<Bytes> refused = BuildTorrentZip(members);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, FailureKind::kFileTooLarge);
  EXPECT_EQ(refused.failure().member, "huge.nes");
}

// The whole zip's limit, lowered so that a few bytes reach it: exactly the
// zip's size passes, a byte less refuses it.
TEST(TorrentZipRefusalTest, TheWholeZipMustStayBelowItsLimit) {
  Bytes noise(3000);
  std::uint32_t state = 7;
  for (std::uint8_t& byte : noise) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  const ZipMember members[] = {{"one.bin", noise}, {"two.bin", noise}};
  const Result<Bytes> zip = BuildTorrentZip(members);
  ASSERT_TRUE(zip.ok());
  const std::uint64_t size = zip->size();

  const Result<Bytes> at_limit = BuildTorrentZip(members, {.bytes = size});
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(*at_limit, *zip);

  // Beyond the limit within the members (3,000 bytes of noise deflate to
  // more), and beyond it only with the central directory.
  for (const std::uint64_t limit : {std::uint64_t{4000}, size - 1}) {
    const Result<Bytes> refused = BuildTorrentZip(members, {.bytes = limit});
    ASSERT_FALSE(refused.ok()) << limit;
    EXPECT_EQ(refused.failure().kind, FailureKind::kFileTooLarge) << limit;
    EXPECT_EQ(refused.failure().member, "") << "the zip, not a member";
  }
}

}  // namespace
}  // namespace kestrix

// The TorrentZip writer against a zip built here field by field from the
// form's rules, its records read back field by field, and the zip read by
// libarchive (and by unzip, where it is installed).
#include "torrentzip/torrent_zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pack_builder/pack_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Named {
  std::string name;
  Bytes bytes;
};

// Bytes as a ROM has them: runs of padding, repeated tiles and code-like
// noise, the same for the same seed.
Bytes RomLike(std::size_t size, std::uint32_t seed) {
  Bytes bytes;
  bytes.reserve(size);
  std::uint32_t state = seed * 2654435761u + 1;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  while (bytes.size() < size) {
    const std::uint32_t kind = next() % 3;
    const std::size_t length = std::min<std::size_t>(size - bytes.size(), 16 + next() % 600);
    if (kind == 0) {
      bytes.insert(bytes.end(), length, next() % 2 == 0 ? 0xFF : 0x00);
    } else if (kind == 1 && bytes.size() >= 16) {
      const std::size_t from = next() % (bytes.size() - 15);
      for (std::size_t i = 0; i < length; ++i) bytes.push_back(bytes[from + i % 16]);
    } else {
      for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(next()));
    }
  }
  return bytes;
}

// Bytes that do not deflate: enough literals to fill zlib's symbol buffer
// more than once, so that its size (the memory level) shows in where the
// blocks end.
Bytes Noise(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<ZipMember> MembersOf(const std::vector<Named>& named) {
  std::vector<ZipMember> members;
  for (const Named& member : named) members.push_back({member.name, member.bytes});
  return members;
}

Bytes Build(const std::vector<Named>& named) {
  const std::vector<ZipMember> members = MembersOf(named);
  Result<Bytes> zip = BuildTorrentZip(members);
  if (!zip.ok()) {
    ADD_FAILURE() << Describe(zip.failure());
    return {};
  }
  return std::move(zip).value();
}

// A whole raw deflate stream of data, in one call to zlib with the form's
// parameters: level 9, a 15-bit window without header, memory level 8, the
// default strategy.
Bytes ReferenceDeflate(const Bytes& data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Bytes Inflate(const std::uint8_t* deflated, std::size_t length, std::size_t size) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
  Bytes out(size + 1);
  stream.next_in = const_cast<Bytef*>(deflated);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the deflate stream";
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

std::uint32_t Crc(const std::uint8_t* bytes, std::size_t length) {
  return static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(length)));
}

// Little-endian fields appended one by one.
struct Fields {
  Bytes bytes;
  Fields& U16(std::uint16_t value) {
    bytes.push_back(value & 0xFF);
    bytes.push_back(value >> 8);
    return *this;
  }
  Fields& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  Fields& Add(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

// The zip of members, given in their order in it, as the form's rules
// write it.
Bytes ReferenceZip(const std::vector<Named>& ordered) {
  Fields zip;
  std::vector<std::uint32_t> offsets;
  std::vector<Bytes> deflated;
  for (const Named& member : ordered) {
    offsets.push_back(static_cast<std::uint32_t>(zip.bytes.size()));
    deflated.push_back(ReferenceDeflate(member.bytes));
    zip.U32(0x04034b50)  // local file header
        .U16(20)         // version needed
        .U16(2)          // flags: maximum compression
        .U16(8)          // deflate
        .U16(0xBC00)
        .U16(0x2198)
        .U32(Crc(member.bytes.data(), member.bytes.size()))
        .U32(static_cast<std::uint32_t>(deflated.back().size()))
        .U32(static_cast<std::uint32_t>(member.bytes.size()))
        .U16(static_cast<std::uint16_t>(member.name.size()))
        .U16(0)  // extra length
        .Add(Text(member.name))
        .Add(deflated.back());
  }
  const std::size_t directory_at = zip.bytes.size();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const Named& member = ordered[i];
    zip.U32(0x02014b50)  // central directory header
        .U16(20)         // made by: MS-DOS, version 2.0
        .U16(20)
        .U16(2)
        .U16(8)
        .U16(0xBC00)
        .U16(0x2198)
        .U32(Crc(member.bytes.data(), member.bytes.size()))
        .U32(static_cast<std::uint32_t>(deflated[i].size()))
        .U32(static_cast<std::uint32_t>(member.bytes.size()))
        .U16(static_cast<std::uint16_t>(member.name.size()))
        .U16(0)  // extra length
        .U16(0)  // comment length
        .U16(0)  // disk
        .U16(0)  // internal attributes
        .U32(0)  // external attributes
        .U32(offsets[i])
        .Add(Text(member.name));
  }
  const std::size_t directory_size = zip.bytes.size() - directory_at;
  char comment[32];
  std::snprintf(comment, sizeof comment, "TORRENTZIPPED-%08X",
                Crc(zip.bytes.data() + directory_at, directory_size));
  zip.U32(0x06054b50)
      .U16(0)
      .U16(0)
      .U16(static_cast<std::uint16_t>(ordered.size()))
      .U16(static_cast<std::uint16_t>(ordered.size()))
      .U32(static_cast<std::uint32_t>(directory_size))
      .U32(static_cast<std::uint32_t>(directory_at))
      .U16(22)
      .Add(Text(comment));
  return zip.bytes;
}

// Where two zips first differ, for a failure message worth reading.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
  const auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (at_a == a.end() && at_b == b.end()) return "none";
  return "at byte " + std::to_string(at_a - a.begin()) + " of " + std::to_string(a.size()) +
         " and " + std::to_string(b.size());
}

std::uint16_t Le16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}
std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
  return Le16(bytes, at) | static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

// A varied set, given out of order: upper and lower case, a folder, an
// empty member, data that deflates well (with matches further back than
// 16 KiB) and data that does not.
std::vector<Named> VariedMembers() {
  return {
      {"Zelda (U).nes", RomLike(40 * 1024 + 16, 1)},
      {"sub/Track 01.nes", Text("a member inside a folder")},
      {"empty.nes", {}},
      {"adventure.nes", RomLike(24 * 1024 + 16, 2)},
      {"Noise.bin", Noise(70000, 3)},
  };
}

TEST(TorrentZipTest, MatchesAZipBuiltFieldByFieldFromTheRules) {
  std::vector<Named> members = VariedMembers();
  const Bytes zip = Build(members);
  std::vector<Named> ordered = {members[3], members[2], members[4], members[1], members[0]};
  const Bytes reference = ReferenceZip(ordered);
  EXPECT_TRUE(zip == reference) << "differs " << FirstDifference(zip, reference);
}

// Every record read back: local headers back to back from the start, each
// repeated by its central directory entry, the directory's CRC-32 in the
// comment, and each member's deflated bytes inflating to its own.
TEST(TorrentZipTest, EveryFieldFollowsTheForm) {
  const std::vector<Named> members = VariedMembers();
  const Bytes zip = Build(members);
  ASSERT_GE(zip.size(), 44u);

  const std::size_t end = zip.size() - 44;
  EXPECT_EQ(Le32(zip, end), 0x06054b50u);
  EXPECT_EQ(Le16(zip, end + 4), 0);
  EXPECT_EQ(Le16(zip, end + 6), 0);
  EXPECT_EQ(Le16(zip, end + 8), members.size());
  EXPECT_EQ(Le16(zip, end + 10), members.size());
  const std::uint32_t directory_size = Le32(zip, end + 12);
  const std::uint32_t directory_at = Le32(zip, end + 16);
  EXPECT_EQ(directory_at + directory_size, end) << "the directory runs up to the end record";
  EXPECT_EQ(Le16(zip, end + 20), 22);
  char comment[32];
  std::snprintf(comment, sizeof comment, "TORRENTZIPPED-%08X",
                Crc(zip.data() + directory_at, directory_size));
  EXPECT_EQ(std::string(zip.begin() + end + 22, zip.end()), comment);

  std::size_t entry = directory_at;
  std::size_t next_local = 0;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    ASSERT_EQ(Le32(zip, entry), 0x02014b50u);
    EXPECT_EQ(Le16(zip, entry + 4), 20) << "made by";
    EXPECT_EQ(Le16(zip, entry + 6), 20) << "needed";
    EXPECT_EQ(Le16(zip, entry + 8), 2) << "flags";
    EXPECT_EQ(Le16(zip, entry + 10), 8) << "method";
    EXPECT_EQ(Le16(zip, entry + 12), 0xBC00) << "time";
    EXPECT_EQ(Le16(zip, entry + 14), 0x2198) << "date";
    const std::uint32_t crc = Le32(zip, entry + 16);
    const std::uint32_t compressed = Le32(zip, entry + 20);
    const std::uint32_t size = Le32(zip, entry + 24);
    const std::uint16_t name_length = Le16(zip, entry + 28);
    EXPECT_EQ(Le16(zip, entry + 30), 0) << "extra";
    EXPECT_EQ(Le16(zip, entry + 32), 0) << "comment";
    EXPECT_EQ(Le16(zip, entry + 34), 0) << "disk";
    EXPECT_EQ(Le16(zip, entry + 36), 0) << "internal attributes";
    EXPECT_EQ(Le32(zip, entry + 38), 0u) << "external attributes";
    const std::uint32_t local = Le32(zip, entry + 42);
    const std::string name(zip.begin() + entry + 46, zip.begin() + entry + 46 + name_length);
    names.push_back(name);

    EXPECT_EQ(local, next_local) << "members follow one another";
    ASSERT_EQ(Le32(zip, local), 0x04034b50u);
    EXPECT_TRUE(
        std::equal(zip.begin() + local + 4, zip.begin() + local + 30, zip.begin() + entry + 6))
        << "the local header repeats the directory's fields";
    EXPECT_EQ(std::string(zip.begin() + local + 30, zip.begin() + local + 30 + name_length), name);
    const std::size_t data_at = local + 30 + name_length;
    next_local = data_at + compressed;

    const auto given = std::find_if(members.begin(), members.end(),
                                    [&](const Named& member) { return member.name == name; });
    ASSERT_NE(given, members.end()) << name;
    EXPECT_EQ(size, given->bytes.size());
    EXPECT_EQ(crc, Crc(given->bytes.data(), given->bytes.size()));
    EXPECT_TRUE(Inflate(zip.data() + data_at, compressed, size) == given->bytes) << name;
    if (given->bytes.empty()) {
      EXPECT_EQ(Bytes(zip.begin() + data_at, zip.begin() + next_local), (Bytes{0x03, 0x00}))
          << "an empty member is an empty deflate block";
    }
    entry += 46 + name_length;
  }
  EXPECT_EQ(next_local, directory_at);
  EXPECT_EQ(entry, end);
  EXPECT_EQ(names, (std::vector<std::string>{"adventure.nes", "empty.nes", "Noise.bin",
                                             "sub/Track 01.nes", "Zelda (U).nes"}));
}

std::vector<std::string> NamesInZip(const Bytes& zip) {
  std::vector<std::string> names;
  const std::size_t end = zip.size() - 44;
  std::size_t entry = Le32(zip, end + 16);
  for (int i = Le16(zip, end + 10); i > 0; --i) {
    const std::uint16_t name_length = Le16(zip, entry + 28);
    names.emplace_back(zip.begin() + entry + 46, zip.begin() + entry + 46 + name_length);
    entry += 46 + name_length;
  }
  return names;
}

TEST(TorrentZipTest, MembersGoInOrderOfTheirLowerCaseNames) {
  const struct Case {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> order;
  } cases[] = {
      {"case ignored", {"B.nes", "a.nes", "C.nes"}, {"a.nes", "B.nes", "C.nes"}},
      {"upper case folds above '_'", {"a", "Za", "_a"}, {"_a", "a", "Za"}},
      {"and above '['", {"Zx", "[x"}, {"[x", "Zx"}},
      {"a prefix first", {"ab.nes", "AB", "a"}, {"a", "AB", "ab.nes"}},
      {"same but for case: upper first", {"a.nes", "A.nes"}, {"A.nes", "a.nes"}},
      {"folders as names", {"b.nes", "B/x.nes", "b (1).nes"}, {"b (1).nes", "b.nes", "B/x.nes"}},
      {"bytes beyond ASCII last, unfolded",
       {"\xc3\x89t\xc3\xa9.nes", "z.nes", "\xc3\xa9t\xc3\xa9.nes"},
       {"z.nes", "\xc3\x89t\xc3\xa9.nes", "\xc3\xa9t\xc3\xa9.nes"}},
  };
  for (const Case& c : cases) {
    std::vector<Named> members;
    for (const std::string& name : c.given) members.push_back({name, Text(name)});
    const Bytes zip = Build(members);
    ASSERT_FALSE(zip.empty()) << c.name;
    EXPECT_EQ(NamesInZip(zip), c.order) << c.name;
  }
}

TEST(TorrentZipTest, TheSameMembersGiveTheSameBytesInAnyOrder) {
  std::vector<Named> members = VariedMembers();
  const Bytes first = Build(members);
  const Bytes again = Build(members);
  std::reverse(members.begin(), members.end());
  const Bytes reversed = Build(members);
  EXPECT_TRUE(first == again) << FirstDifference(first, again);
  EXPECT_TRUE(first == reversed) << FirstDifference(first, reversed);
}

TEST(TorrentZipTest, NoMembersMakeAnEndRecordAlone) {
  const Bytes zip = Build({});
  Fields expected;
  expected.U32(0x06054b50)
      .U16(0)
      .U16(0)
      .U16(0)
      .U16(0)
      .U32(0)
      .U32(0)
      .U16(22)
      .Add(Text("TORRENTZIPPED-00000000"));
  EXPECT_EQ(zip, expected.bytes);
}

struct FreeReader {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// The members of zip as libarchive reads them, which checks each CRC-32.
std::vector<Named> ReadWithLibarchive(const Bytes& zip) {
  const std::unique_ptr<archive, FreeReader> reader(archive_read_new());
  archive_read_support_format_zip(reader.get());
  EXPECT_EQ(archive_read_open_memory(reader.get(), zip.data(), zip.size()), ARCHIVE_OK);
  std::vector<Named> members;
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    Named member{archive_entry_pathname(entry), {}};
    std::uint8_t buffer[8192];
    la_ssize_t got = 0;
    while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
      member.bytes.insert(member.bytes.end(), buffer, buffer + got);
    }
    EXPECT_EQ(got, 0) << member.name << ": " << archive_error_string(reader.get());
    members.push_back(std::move(member));
  }
  EXPECT_EQ(status, ARCHIVE_EOF) << archive_error_string(reader.get());
  return members;
}

TEST(TorrentZipTest, LibarchiveReadsEveryMemberBack) {
  std::vector<Named> members = VariedMembers();
  members.push_back({"Big.nes", RomLike(1 << 20, 4)});
  const Bytes zip = Build(members);
  const std::vector<Named> read = ReadWithLibarchive(zip);
  std::vector<std::string> order;
  for (const Named& member : read) order.push_back(member.name);
  EXPECT_EQ(order, NamesInZip(zip));
  ASSERT_EQ(read.size(), members.size());
  for (const Named& member : members) {
    const auto found = std::find_if(read.begin(), read.end(),
                                    [&](const Named& got) { return got.name == member.name; });
    ASSERT_NE(found, read.end()) << member.name;
    EXPECT_TRUE(found->bytes == member.bytes) << member.name;
  }
}

// Info-ZIP's unzip, where it is installed, as a second reader of its own.
TEST(TorrentZipTest, UnzipFindsNoFault) {
  const std::string unzip = "/usr/bin/unzip";
  if (!std::filesystem::exists(unzip)) GTEST_SKIP() << "unzip is not installed";
  testing::TempDir dir;
  const std::string path = dir.File("game.zip");
  testing::WriteFile(path, Build(VariedMembers()));
  const testing::ProgramResult result = testing::RunProgram(unzip, {"-t", path});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("No errors detected"), std::string::npos) << result.out;
  const testing::ProgramResult listing = testing::RunProgram(unzip, {"-z", path});
  EXPECT_NE(listing.out.find("TORRENTZIPPED-"), std::string::npos) << listing.out;
}

}  // namespace
}  // namespace kestrix

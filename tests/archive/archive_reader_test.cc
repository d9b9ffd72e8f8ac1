/*
 * Builds small archives in a temporary folder, reads them back through ArchiveReader and compares
 * what comes out with what went in. Data takes one path: WriteArchive puts the members on disk, a
 * FileRecord is bound and opened, Open recognises the format, then Next and OpenMember take turns
 * until the end or a failure. OpenMember serves the member that Next returned last, so that order
 * has to be kept. Tests that compare whole listings share ListMembers, while those about size
 * limits, large members or an archive in memory drive the reader themselves.
 */
#include "archive/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/file_record.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::TempDir;
using testing::ZipMember;

struct Listed {
  std::string name;
  std::string bytes;
  bool operator==(const Listed&) const = default;
};

// The stream is a temporary that closes at the end of the statement, so the text is written out
// before the caller opens the path.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(FileRecord& record) {
  std::string bytes(static_cast<std::size_t>(record.Size()), '\0');
  record.ReadFull(bytes.data(), record.Size());
  return bytes;
}

// Every file member of the archive at path and its bytes, read through
// OpenMember; the failure's words when reading stops.
std::vector<Listed> ListMembers(const std::string& path, std::string& failure) {
  FileRecord file;
  file.Bind(path);
  // OpenForReading returns a value that tests true on an error, so false here means the file is
  // open.
  EXPECT_FALSE(file.OpenForReading());
  Result<std::unique_ptr<ArchiveReader>> reader = ArchiveReader::Open(file, ArchiveFormats::kAny);
  std::vector<Listed> listed;
  if (!reader.ok()) {
    failure = Describe(reader.failure());
    return listed;
  }
  // A good result holding a null reader means the bytes are no archive, which differs from failing
  // to read one. The fixed words let a test tell the two apart.
  if (*reader == nullptr) {
    failure = "no archive";
    return listed;
  }
  // A pass can end the loop in two ways: a failure leaves its words, and an empty optional marks
  // the end. Members listed before a failure are still returned, so a caller has to look at
  // failure as well as the list.
  for (;;) {
    Result<std::optional<ArchiveMember>> member = (*reader)->Next();
    if (!member.ok()) {
      failure = Describe(member.failure());
      break;
    }
    if (!member->has_value()) break;
    if (!(*member)->is_file) continue;
    FileRecord bytes;
    if (const Status opened = (*reader)->OpenMember(bytes, std::int64_t{1} << 30); !opened.ok()) {
      failure = Describe(opened.failure());
      break;
    }
    EXPECT_EQ(bytes.Path(), MemberPath(path, (*member)->name));
    listed.push_back({(*member)->name, ReadAll(bytes)});
  }
  return listed;
}

// Three letters and three escaped bytes make up the 6, and the filler brings the image to 206
// bytes.
const std::string kImage = std::string("NES\x1a\x01\x01", 6) + std::string(200, '\x55');
const std::string kPack = std::string("GAME ONE") + std::string(300, '\0');

TEST(ArchiveReaderTest, EveryFormatIsReadByItsBytes) {
  struct Case {
    const char* name;
    const char* format;
    const char* filter;
  };
  const Case cases[] = {
      {"zip", "zip", ""},        {"7z", "7zip", ""},      {"tar", "pax", ""},
      {"tar.gz", "pax", "gzip"}, {"tar.xz", "pax", "xz"}, {"tar.zst", "pax", "zstd"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Named without the extension: the bytes tell the format.
    const std::string path = dir.File(std::string("archive-") + c.name);
    testing::WriteArchive(path, c.format, c.filter,
                          {{"one.nes", kImage}, {"inner/pack.bin", kPack}});
    std::string failure;
    // Listed compares name and bytes, and the vector comparison adds count and order, so a swapped
    // or missing member fails too.
    EXPECT_EQ(ListMembers(path, failure),
              (std::vector<Listed>{{"one.nes", kImage}, {"inner/pack.bin", kPack}}))
        << c.name;
    EXPECT_EQ(failure, "") << c.name;
  }
}

TEST(ArchiveReaderTest, ALoneCompressedFileIsAnArchiveOfOne) {
  TempDir dir;
  const std::string path = dir.File("one.nes.gz");
  testing::WriteArchive(path, "raw", "gzip", {{"one.nes", kImage}});
  std::string failure;
  const std::vector<Listed> listed = ListMembers(path, failure);
  // An ASSERT, since listed[0] below needs an element to exist.
  ASSERT_EQ(listed.size(), 1u) << failure;
  EXPECT_EQ(listed[0].bytes, kImage);
}

TEST(ArchiveReaderTest, FilesThatAreNoArchiveAreToldApart) {
  TempDir dir;
  // The name does not decide: empty.zip is called an archive but has no bytes to show it.
  const std::pair<const char*, std::string> files[] = {
      {"empty.zip", ""},
      {"image.nes", kImage},
      {"pack.bin", kPack},
      {"set.dat", "clrmamepro ( name \"Set\" )\ngame ( name A )\n"},
  };
  for (const auto& [name, bytes] : files) {
    WriteText(dir.File(name), bytes);
    std::string failure;
    EXPECT_TRUE(ListMembers(dir.File(name), failure).empty()) << name;
    EXPECT_EQ(failure, "no archive") << name;
  }
}

TEST(ArchiveReaderTest, ADamagedArchiveNamesItsMember) {
  TempDir dir;
  const std::string path = dir.File("cut.zip");
  // A zip entry opens with a 30-byte header and here a 7-byte name, so bytes 45 to 59, overwritten
  // below, lie past the name. With a central entry (46 + 7) and the end record (22) the file has
  // at least 112 bytes, so those indices exist.
  testing::WriteArchive(path, "zip", "", {{"one.nes", kImage + kImage + kImage}});
  std::string bytes;
  {
    // The braces close this stream before WriteText opens the same path for writing.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Damage the deflated bytes of the member.
  for (std::size_t at = 45; at < 60; ++at) bytes[at] = '\xff';
  WriteText(path, bytes);
  std::string failure;
  ListMembers(path, failure);
  EXPECT_TRUE(failure.starts_with(path)) << failure;
}

TEST(ArchiveReaderTest, ALargeMemberIsHeldInAnUnnamedFile) {
  TempDir dir;
  const std::string path = dir.File("large.zip");
  std::string block(1 << 20, '\0');
  // The values repeat every 251 bytes (offset 35 gives 245, offset 36 gives 252 % 251 = 1), so a
  // read that is off by a few bytes does not match.
  for (std::size_t at = 0; at < block.size(); ++at) block[at] = static_cast<char>(at * 7 % 251);
  const std::size_t blocks = 65;  // beyond the 64 MiB held in memory
  testing::WriteArchive(path, "zip", "", {{"big.bin", block, true, blocks}});
  FileRecord file;
  file.Bind(path);
  ASSERT_FALSE(file.OpenForReading());
  Result<std::unique_ptr<ArchiveReader>> reader = ArchiveReader::Open(file, ArchiveFormats::kAny);
  ASSERT_TRUE(reader.ok() && *reader != nullptr);
  ASSERT_TRUE((*reader)->Next().ok());
  FileRecord member;
  ASSERT_TRUE((*reader)->OpenMember(member, std::int64_t{1} << 30).ok());
  ASSERT_EQ(member.Size(), static_cast<std::int64_t>(blocks * block.size()));
  // The last block, read where the unnamed file holds it.
  std::string last(block.size(), '\0');
  // 65 blocks are 68,157,440 bytes, so the last one starts at 67,108,864, exactly the 64 MiB mark.
  member.Seek(member.Size() - static_cast<std::int64_t>(block.size()));
  member.ReadFull(last.data(), static_cast<std::int64_t>(last.size()));
  EXPECT_EQ(last, block);
}

TEST(ArchiveReaderTest, AMemberBeyondTheLimitIsRefused) {
  TempDir dir;
  const std::string path = dir.File("bomb.zip");
  // 32 repeats of 65,536 bytes unpack to 2,097,152, twice the limit of 1,048,576 passed to
  // OpenMember below.
  testing::WriteArchive(path, "zip", "", {{"big.bin", std::string(1 << 16, '\0'), false, 32}});
  FileRecord file;
  file.Bind(path);
  ASSERT_FALSE(file.OpenForReading());
  Result<std::unique_ptr<ArchiveReader>> reader = ArchiveReader::Open(file, ArchiveFormats::kAny);
  ASSERT_TRUE(reader.ok() && *reader != nullptr);
  ASSERT_TRUE((*reader)->Next().ok());
  FileRecord member;
  const Status opened = (*reader)->OpenMember(member, 1 << 20);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.failure().kind, FailureKind::kFileTooLarge);
  EXPECT_EQ(opened.failure().path, path + "/big.bin");
}

TEST(ArchiveReaderTest, AnArchiveInMemoryIsReadAsOneOnDisk) {
  TempDir dir;
  const std::string path = dir.File("in-memory.zip");
  testing::WriteArchive(path, "zip", "", {{"one.nes", kImage}});
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  FileRecord file;
  // The test puts no file at this path: it serves as a label, and the bytes come from
  // ServeFromMemory, which is called before opening. The member's path is built from the label.
  file.Bind("outer.zip/in-memory.zip");
  file.ServeFromMemory(bytes);
  ASSERT_FALSE(file.OpenForReading());
  Result<std::unique_ptr<ArchiveReader>> reader = ArchiveReader::Open(file, ArchiveFormats::kAny);
  ASSERT_TRUE(reader.ok() && *reader != nullptr);
  Result<std::optional<ArchiveMember>> member = (*reader)->Next();
  ASSERT_TRUE(member.ok() && member->has_value());
  FileRecord image;
  ASSERT_TRUE((*reader)->OpenMember(image, 1 << 20).ok());
  EXPECT_EQ(image.Path(), "outer.zip/in-memory.zip/one.nes");
  EXPECT_EQ(ReadAll(image), kImage);
}

}  // namespace
}  // namespace kestrix

#include "inputs/input_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_record.h"
#include "common/text.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::TempDir;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string KindWord(InputKind kind) {
  switch (kind) {
    case InputKind::kPack:
      return "pack";
    case InputKind::kImage:
      return "image";
    case InputKind::kArchive:
      return "archive";
    case InputKind::kOther:
      return "other";
  }
  // Reached only by a value outside the cases above; without a default label, a compiler can warn
  // when a kind is added.
  return "?";
}

// "KIND PATH (SIZE)" for each file visited, or "failed PATH: REASON"; paths
// relative to the scratch folder.
std::vector<std::string> Walk(const TempDir& dir, const std::vector<std::string>& names,
                              const InputWalkOptions& options = {}) {
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(dir.File(name));
  std::vector<std::string> seen;
  const std::string root = dir.path().string() + "/";
  const Status walked = WalkInputs(paths, options, [&](const InputFile& file) -> Status {
    // root ends in a slash, so "/tmp/x/tree/a.nes" under "/tmp/x/" becomes "tree/a.nes"; a path
    // outside root stays whole.
    std::string path = file.path.starts_with(root) ? file.path.substr(root.size()) : file.path;
    // A failed visit is recorded without touching file.file, and the default Status lets the walk
    // go on to the next input.
    if (file.failure) {
      seen.push_back("failed " + path + ": " + Reason(*file.failure));
      return Status();
    }
    // The visitor gets the file bound to its path but still closed, so it must open it before use
    // and close it afterwards. OpenForReading returns a failure or nothing, hence EXPECT_FALSE.
    EXPECT_FALSE(file.file->IsOpen()) << path;
    EXPECT_EQ(file.file->Path(), file.path);
    EXPECT_FALSE(file.file->OpenForReading()) << path;
    // "named" marks a path given to the walk itself; files found in folders or archives lack the
    // word.
    seen.push_back(KindWord(file.kind) + (file.named ? " named " : " ") + path + " (" +
                   std::to_string(file.file->Size()) + ")");
    file.file->Close();
    return Status();
  });
  EXPECT_TRUE(walked.ok());
  return seen;
}

class InputWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::PackBuilder pack;
    pack.Name("ONE").Name("TWO").EndRecord().Gap(40).Image({}).Image({.prg_count = 2});
    pack_ = pack.Data();
    image_ = testing::MakeImage({.prg_count = 1, .chr_count = 1, .title_block = "STAR"});
    // Without the 16 header bytes the data no longer starts with the signature that marks an
    // image; the last 128 bytes go too.
    headerless_ = Bytes(image_.begin() + 16, image_.end() - 128);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir_.File(name)).parent_path());
    testing::WriteFile(dir_.File(name), bytes);
  }

  TempDir dir_;
  Bytes pack_;
  Bytes image_;
  Bytes headerless_;
};

TEST_F(InputWalkTest, NamedFilesAreWhatTheirBytesHold) {
  Write("CARTSET.BIN", pack_);
  Write("star.nes", image_);
  Write("star.unh", headerless_);
  Write("names only.bin", Bytes(64, 'A'));  // a pack of names, without images
  // Members come back in the order written here, b.nes before a/pack.bin, not sorted by name.
  testing::WriteArchive(dir_.File("roms.7z"), "7zip", "",
                        {{"b.nes", Text(image_)}, {"a/pack.bin", Text(pack_)}});
  // The raw format stores no member name, so the walk reports this one as "data" rather than
  // "one.nes".
  testing::WriteArchive(dir_.File("one.nes.gz"), "raw", "gzip", {{"one.nes", Text(image_)}});
  const auto size = [](const Bytes& bytes) { return std::to_string(bytes.size()); };
  EXPECT_EQ(Walk(dir_, {"CARTSET.BIN", "star.nes", "star.unh", "names only.bin", "roms.7z",
                        "one.nes.gz", "missing.nes"}),
            (std::vector<std::string>{
                "pack named CARTSET.BIN (" + size(pack_) + ")",
                "image named star.nes (" + size(image_) + ")",
                // Named, a file that is no image is a pack, as it always was.
                "pack named star.unh (" + size(headerless_) + ")",
                "pack named names only.bin (64)",
                "image roms.7z/b.nes (" + size(image_) + ")",
                "pack roms.7z/a/pack.bin (" + size(pack_) + ")",
                "image one.nes.gz/data (" + size(image_) + ")",
                "failed missing.nes: File not found",
            }));
}

// Folders and archives take their turn by name among the files: b/pack.bin comes between a.nes and
// c.unh. Inside d.zip the written order holds, so inner.nes precedes deeper.zip.
TEST_F(InputWalkTest, AFolderTreeIsWalkedInNameOrderOneArchiveDeep) {
  Write("tree/b/pack.bin", pack_);
  Write("tree/a.nes", image_);
  // The same bytes count as a pack when named directly, but as "other" when found in a folder.
  Write("tree/c.unh", headerless_);
  Write("tree/notes.txt", Bytes{'h', 'i'});
  // deeper.zip is 4 signature bytes and 8 of text, 12 in all. It is listed as "other" and not as a
  // failure, because an archive inside an archive is not opened.
  testing::WriteZip(dir_.File("tree/d.zip"),
                    {{"inner.nes", Text(image_)}, {"deeper.zip", "PK\x03\x04 no more"}});
  // If this link were followed, a second pack line would appear between e.nes and notes.txt.
  std::filesystem::create_directory_symlink(dir_.File("tree/b"), dir_.File("tree/link"));
  std::filesystem::create_symlink(dir_.File("tree/a.nes"), dir_.File("tree/e.nes"));
  const auto size = [](const Bytes& bytes) { return std::to_string(bytes.size()); };
  EXPECT_EQ(Walk(dir_, {"tree"}), (std::vector<std::string>{
                                      "image tree/a.nes (" + size(image_) + ")",
                                      "pack tree/b/pack.bin (" + size(pack_) + ")",
                                      "other tree/c.unh (" + size(headerless_) + ")",
                                      "image tree/d.zip/inner.nes (" + size(image_) + ")",
                                      "other tree/d.zip/deeper.zip (12)",
                                      // A link to a file is followed; a link to a folder is not.
                                      "image tree/e.nes (" + size(image_) + ")",
                                      "other tree/notes.txt (2)",
                                  }));
}

// A file found in a folder comes with its version; one the visitor knows in
// that version is handed on as the kind it says, never opened (a look at
// its bytes would tell otherwise), and one it calls an archive is opened
// all the same. Named files and members are looked at as ever.
TEST_F(InputWalkTest, AFileKnownInItsVersionIsNotOpened) {
  Write("tree/a.nes", image_);
  Write("tree/c.unh", headerless_);
  testing::WriteZip(dir_.File("tree/d.zip"), {{"inner.nes", Text(image_)}});
  std::filesystem::create_symlink(dir_.File("tree/a.nes"), dir_.File("tree/e.nes"));
  Write("named.nes", image_);
  const os::FileVersion image = *os::VersionOfPath(dir_.File("tree/a.nes"));
  const os::FileVersion zip = *os::VersionOfPath(dir_.File("tree/d.zip"));
  const os::FileVersion named = *os::VersionOfPath(dir_.File("named.nes"));
  std::vector<os::FileVersion> asked;
  const InputWalkOptions options{
      .known_kind = [&](const os::FileVersion& version) -> std::optional<InputKind> {
        asked.push_back(version);
        if (version == image) return InputKind::kOther;
        if (version == zip || version == named) return InputKind::kArchive;
        return std::nullopt;
      }};
  std::vector<std::string> seen;
  const Status walked = WalkInputs(
      {dir_.File("tree"), dir_.File("named.nes")}, options, [&](const InputFile& file) -> Status {
        EXPECT_FALSE(file.failure) << file.path;
        EXPECT_EQ(file.version, file.member.empty() ? os::VersionOfPath(file.path) : std::nullopt)
            << file.path;
        seen.push_back(KindWord(file.kind) + " " + ExtractFileName(file.path));
        return Status();
      });
  EXPECT_TRUE(walked.ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"other a.nes", "other c.unh", "image inner.nes",
                                            "other e.nes", "image named.nes"}));
  const std::vector<os::FileVersion> listed = {image, *os::VersionOfPath(dir_.File("tree/c.unh")),
                                               zip, image};
  EXPECT_EQ(asked, listed);
}

TEST_F(InputWalkTest, TheOutputFolderIsNotWalked) {
  Write("set/in.nes", image_);
  Write("set/out/written.nes", image_);
  const InputWalkOptions options{.skip_folders = {*os::IdentityOfPath(dir_.File("set/out"))}};
  EXPECT_EQ(Walk(dir_, {"set"}, options),
            std::vector<std::string>{"image set/in.nes (" + std::to_string(image_.size()) + ")"});
}

// Left for the visitor to tell apart, the files found are visited bound and
// unopened, their kind unknown; those named are opened and told apart as
// ever.
TEST_F(InputWalkTest, FilesFoundMayBeLeftUnread) {
  Write("tree/a.nes", image_);
  Write("tree/b/pack.bin", pack_);
  Write("tree/c.zip", Bytes{'P', 'K', 3, 4, 'x'});
  Write("star.nes", image_);
  std::vector<std::string> seen;
  const std::string root = dir_.path().string() + "/";
  const Status walked =
      WalkInputs({dir_.File("tree"), dir_.File("star.nes")}, {.found_files_unread = true},
                 [&](const InputFile& file) {
                   EXPECT_FALSE(file.failure);
                   EXPECT_FALSE(file.file->IsOpen());
                   EXPECT_EQ(file.file->Path(), file.path);
                   seen.push_back((file.unread ? "unread " : KindWord(file.kind) + " ") +
                                  file.path.substr(root.size()));
                   return Status();
                 });
  EXPECT_TRUE(walked.ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"unread tree/a.nes", "unread tree/b/pack.bin",
                                            "unread tree/c.zip", "image star.nes"}));
}

TEST_F(InputWalkTest, ADamagedArchiveIsToldAndTheWalkGoesOn) {
  Write("bad.zip", Bytes{'P', 'K', 3, 4, 'x', 'x', 'x'});
  Write("z.nes", image_);
  const std::vector<std::string> seen = Walk(dir_, {"bad.zip", "z.nes"});
  // An assertion, because the indexing below would read past the end of a shorter list.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].starts_with("failed bad.zip: ")) << seen[0];
  EXPECT_TRUE(seen[1].starts_with("image named z.nes")) << seen[1];
}

}  // namespace
}  // namespace kestrix

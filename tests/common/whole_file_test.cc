// Files written whole: the new bytes take the name only once complete, and
// a name that no file of Kestrix's own may take is refused before anything
// is written.
#include "common/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_record.h"
#include "common/output_folder.h"
#include "pack_builder/pack_builder.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::TempDir;

std::string TextOf(const std::string& path) {
  const Bytes bytes = testing::ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The directory is walked in no promised order, so callers compare the number of names, or a list
// of just one.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(WholeFileTest, TakesTheNameOfANewFileAnOldOneOrALink) {
  TempDir dir;
  testing::WriteFile(dir.File("old.dat"), {'o', 'l', 'd'});
  testing::WriteFile(dir.File("target"), {'t'});
  fs::create_symlink(dir.File("target"), dir.File("link.dat"));
  // The three names stand for nothing there yet, a plain file, and a symbolic link to another
  // file.
  for (const char* name : {"new.dat", "old.dat", "link.dat"}) {
    const WholeFileWrite written = WriteWholeFile(dir.File(name), "fresh");
    EXPECT_FALSE(written.failure.has_value()) << name;
    EXPECT_FALSE(fs::is_symlink(dir.File(name))) << name;
    EXPECT_EQ(TextOf(dir.File(name)), "fresh") << name;
  }
  // The link itself was replaced and not followed, so the file it led to keeps its text.
  EXPECT_EQ(TextOf(dir.File("target")), "t");
  // new.dat, old.dat, link.dat and target: a fifth name would be a temporary file left behind.
  EXPECT_EQ(NamesIn(dir.path().string()).size(), 4u);
}

TEST(WholeFileTest, NamesThatMayNotBeReplacedAreRefusedBeforeAnyWrite) {
  TempDir dir;
  fs::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0666), 0);
  // A name ending in a slash is refused like the folder itself, while a missing parent folder is
  // reported as a file not found. The FIFO has no reader, so a plain blocking open for writing
  // would hang the test here.
  const struct Case {
    std::string path;
    FailureKind kind;
  } cases[] = {
      {dir.File("folder"), FailureKind::kFileAccessDenied},
      {dir.File("fifo"), FailureKind::kFileAccessDenied},
      {dir.File("folder/"), FailureKind::kFileAccessDenied},
      {dir.File("missing/fix.dat"), FailureKind::kFileNotFound},
  };
  for (const Case& c : cases) {
    const WholeFileWrite written = WriteWholeFile(c.path, "x");
    ASSERT_TRUE(written.failure.has_value()) << c.path;
    EXPECT_TRUE(written.cannot_create) << c.path;
    EXPECT_EQ(written.failure->kind, c.kind) << c.path;
    EXPECT_EQ(written.failure->path, c.path);
  }
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
  // An empty folder, and two names in all below, show that no temporary file was left in either
  // place.
  EXPECT_TRUE(fs::is_empty(dir.File("folder")));
  EXPECT_EQ(NamesIn(dir.path().string()).size(), 2u);
}

// A write that the disk cannot hold leaves the old file and no other.
TEST(WholeFileDeathTest, AFullDiskLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("fix.dat");
  testing::WriteFile(path, {'o', 'l', 'd'});
  // The statement runs in a child process, so the size limit ends with it and does not reach the
  // other tests. The child answers through its exit code, 0 only if all the conditions hold. It
  // leaves by _exit, which runs no destructor, so dir is not destroyed in the child while the
  // parent still needs the folder.
  EXPECT_EXIT(
      {
        testing::LimitFileSize(1000);
        const WholeFileWrite written = WriteWholeFile(path, std::string(4000, 'x'));
        const bool told = written.failure && !written.cannot_create &&
                          written.failure->kind == FailureKind::kDiskFull &&
                          written.failure->path == path;
        _exit(told ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Read in the parent once the child has ended: the old text is whole, and the unfinished file is
  // gone.
  EXPECT_EQ(TextOf(path), "old");
  EXPECT_EQ(NamesIn(dir.path().string()), std::vector<std::string>{"fix.dat"});
}

// Written inside a folder held open, the file is read back through the
// descriptor that wrote it before it takes its name: one the check refuses
// is removed and leaves the old file as it was.
TEST(WholeFileTest, AFileTheCheckRefusesNeverTakesItsName) {
  TempDir dir;
  testing::WriteFile(dir.File("game.nes"), {'o', 'l', 'd'});
  OutputFolder folder;
  ASSERT_FALSE(folder.Open(dir.path().string()).has_value());
  for (const bool accept : {false, true}) {
    std::string read_back;
    const WholeFileWrite written =
        WriteWholeFileIn(folder, "game.nes", "fresh", [&](FileRecord& file) {
          file.Seek(0);
          char bytes[8] = {};
          read_back.assign(bytes, static_cast<std::size_t>(file.Read(bytes, sizeof bytes)));
          return accept;
        });
    EXPECT_EQ(read_back, "fresh") << accept;
    EXPECT_EQ(written.refused_by_check, !accept);
    EXPECT_FALSE(written.failure.has_value()) << accept;
    EXPECT_EQ(TextOf(dir.File("game.nes")), accept ? "fresh" : "old");
    EXPECT_EQ(NamesIn(dir.path().string()), std::vector<std::string>{"game.nes"}) << accept;
  }
}

// A file waiting that may not replace what holds its name (a file that came
// meanwhile, a link) leaves it as it is and goes; a free name it takes.
TEST(WholeFileTest, AWaitingFileThatKeepsWhatIsThereNeverReplacesIt) {
  TempDir dir;
  OutputFolder folder;
  ASSERT_FALSE(folder.Open(dir.path().string()));
  testing::WriteFile(dir.File("taken.nes"), {'o', 'l', 'd'});
  fs::create_symlink(dir.File("nowhere"), dir.File("link.nes"));
  for (const char* name : {"taken.nes", "link.nes"}) {
    TemporaryWrite written = WriteTemporaryIn(folder, name, "new");
    ASSERT_FALSE(written.outcome.failure) << name;
    const std::optional<Failure> failure =
        NameTemporary(folder, written, name, os::ExistingName::kKeep);
    ASSERT_TRUE(failure.has_value()) << name;
    EXPECT_EQ(failure->path, dir.File(name)) << name;
  }
  EXPECT_EQ(TextOf(dir.File("taken.nes")), "old");
  EXPECT_TRUE(fs::is_symlink(dir.File("link.nes")));

  TemporaryWrite written = WriteTemporaryIn(folder, "free.nes", "new");
  EXPECT_FALSE(NameTemporary(folder, written, "free.nes", os::ExistingName::kKeep));
  EXPECT_EQ(TextOf(dir.File("free.nes")), "new");
  std::vector<std::string> names = NamesIn(dir.path().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"free.nes", "link.nes", "taken.nes"}));
}

}  // namespace
}  // namespace kestrix

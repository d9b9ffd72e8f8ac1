// The files a command reads are known by which file they are: every way of
// naming one leads to the refusal, and nothing else is refused.
#include "inputs/input_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/output_folder.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class InputFilesTest : public ::testing::Test {
 protected:
  InputFilesTest() {
    fs::create_directories(dir_.File("dats/deeper"));
    for (const char* name :
         {"pack.bin", "set.dat", "dats/a.dat", "dats/b.zip", "dats/deeper/c.dat", "other.bin"}) {
      testing::WriteFile(dir_.File(name), {1, 2, 3});
    }
    fs::create_symlink(dir_.File("pack.bin"), dir_.File("link-to-pack"));
    fs::create_symlink("link-to-pack", dir_.File("link-to-link"));
    fs::create_hard_link(dir_.File("set.dat"), dir_.File("hard-set.dat"));
    testing::WriteFile(dir_.File("linked.bin"), {4, 5});
    fs::create_symlink("../linked.bin", dir_.File("dats/link-to-linked"));
    inputs_.Add(dir_.File("pack.bin"));
    inputs_.Add(dir_.File("link-to-set"));  // leads nowhere: adds nothing
    inputs_.AddAll({dir_.File("set.dat"), dir_.File("dats")});
  }

  TempDir dir_;
  InputFiles inputs_;
};

TEST_F(InputFilesTest, EveryNameOfAnInputIsRefusedAndNamedAsGiven) {
  const std::string spellings[] = {
      dir_.File("pack.bin"),     dir_.File("dats/../pack.bin"),
      dir_.File("./pack.bin"),   dir_.File("link-to-pack"),
      dir_.File("link-to-link"),
      dir_.File("hard-set.dat"),  // another hard link to a DAT
      dir_.File("dats/a.dat"),    // files directly in a folder given
      dir_.File("dats/b.zip"),   dir_.File("dats"),
      dir_.File("linked.bin"),  // what a link directly in a folder given leads to
  };
  for (const std::string& path : spellings) {
    const std::optional<Failure> refusal = inputs_.RefuseOutput(path);
    ASSERT_TRUE(refusal.has_value()) << path;
    EXPECT_EQ(Describe(*refusal), path + ": is an input of this command; not written");
  }
}

TEST_F(InputFilesTest, OtherFilesAndMissingNamesAreNotRefused) {
  // c.dat lies one level below the folder given to AddAll, which takes in only the files directly
  // inside it.
  for (const char* name : {"other.bin", "missing.dat", "dats/deeper/c.dat", "link-to-set"}) {
    EXPECT_FALSE(inputs_.RefuseOutput(dir_.File(name)).has_value()) << name;
  }
  fs::create_symlink(dir_.File("missing.dat"), dir_.File("dangling"));
  EXPECT_FALSE(inputs_.RefuseOutput(dir_.File("dangling")).has_value());
  // With no inputs added even pack.bin passes, so the refusal depends on what was registered.
  EXPECT_FALSE(InputFiles().RefuseOutput(dir_.File("pack.bin")).has_value());
}

TEST_F(InputFilesTest, NamesInsideAnOpenFolderAreLookedUpThere) {
  OutputFolder folder;
  ASSERT_FALSE(folder.Open(dir_.File("dats")).has_value());
  // The name is relative to the open folder; the failure's path joins the two again.
  const std::optional<Failure> refusal = inputs_.RefuseOutputIn(folder, "a.dat");
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, FailureKind::kIsAnInput);
  EXPECT_EQ(refusal->path, dir_.File("dats") + "/a.dat");
  // The target resolves from dats, so this entry is the pack under another name.
  fs::create_symlink("../pack.bin", dir_.File("dats/PACK"));
  EXPECT_TRUE(inputs_.RefuseOutputIn(folder, "PACK").has_value());
  EXPECT_FALSE(inputs_.RefuseOutputIn(folder, "NEW.NES").has_value());
  // An existing subfolder of an input folder is not itself an input.
  EXPECT_FALSE(inputs_.RefuseOutputIn(folder, "deeper").has_value());
}

}  // namespace
}  // namespace kestrix

/*
 * Checks the extraction of list rows into a folder: the names the rules give, what happens to
 * names already taken, and which problems end the run. The fixture builds a pack of three images,
 * and a test adds rows over them and runs the extraction with all rows selected. Results are read
 * back in three ways: the returned summary, the observer's records, and a map from file name to
 * the image the file holds. Tests that run twice over one fixture reset the observer in between,
 * since its records add up.
 */
#include "extract/folder_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "dat/dat_file.h"
#include "dat/dat_library.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;

class RecordingObserver : public FolderExtractObserver {
 public:
  void NoImage(int index) override { no_image.push_back(index); }
  void NoName(int index) override { no_name.push_back(index); }
  void LeftAlone(const std::string& path) override { left_alone.push_back(path); }
  void CannotOpenPack(const std::string& path) override { cannot_open.push_back(path); }
  void CannotCreateFile(const std::string& path) override { cannot_create.push_back(path); }
  // Joins path and message into one string, so a single comparison checks both which file was
  // named and why it failed.
  void Failed(const std::string& path, const Exception& failure) override {
    failed.push_back(path + ": " + failure.what());
  }

  std::vector<int> no_image, no_name;
  std::vector<std::string> left_alone, cannot_open, cannot_create, failed;
};

// Three images in a pack; each test lists rows of its own over them. The
// first is the "plain" image of the description tests, whose headerless
// SHA-1 was worked out apart from Kestrix.
class FolderExtractTest : public ::testing::Test {
 protected:
  // The DAT test depends on the first image's recipe: its size and SHA-1 are fixed there, so a
  // change to the counts or the seed here needs new values there. The three images also have to
  // differ, or Written() could not tell them apart.
  FolderExtractTest() {
    pack_.Name("A").EndRecord().Gap(20);
    pack_
        .Image({.prg_count = 2,
                .chr_count = 1,
                .title_block = "PLAIN",
                .flags6 = 0x01,
                .data_seed = 7})
        .Image({.prg_count = 1, .chr_count = 1, .data_seed = 2})
        .Image({.prg_count = 1, .chr_count = 0, .data_seed = 3});
    pack_.WriteTo(pack_path_);
    fs::create_directory(folder_);
  }

  std::int32_t OffsetOf(int i) const {
    return static_cast<std::int32_t>(pack_.ImageOffsets()[static_cast<std::size_t>(i)]);
  }
  // The bytes of image i: up to the next image, or to the end.
  Bytes Image(int i) const {
    const auto at = static_cast<std::size_t>(i);
    const std::size_t from = pack_.ImageOffsets()[at];
    const std::size_t to =
        at + 1 < pack_.ImageOffsets().size() ? pack_.ImageOffsets()[at + 1] : pack_.Size();
    return Bytes(pack_.Data().begin() + static_cast<std::ptrdiff_t>(from),
                 pack_.Data().begin() + static_cast<std::ptrdiff_t>(to));
  }

  void AddRow(const std::string& name, std::int32_t offset, const std::string& title = "") {
    list_.Add({.name = name, .number = list_.Count() + 1, .offset = offset, .title = title});
  }
  // Leaves the offset out, so the row keeps its default and is reported through NoImage.
  void AddRowWithoutImage(const std::string& name) {
    list_.Add({.name = name, .number = list_.Count() + 1});
  }

  FolderExtractSummary Run(const FolderExtractOptions& options) {
    // The selection is sized from the list at the time of the call, so rows must be added before
    // Run.
    return ExtractRowsToFolder(list_,
                               std::vector<bool>(static_cast<std::size_t>(list_.Count()), true),
                               pack_path_, folder_, options, pack_file_, &observer_);
  }

  // Each regular file in the folder and the image it holds (-1 for other
  // bytes).
  std::map<std::string, int> Written() const {
    std::map<std::string, int> files;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      // is_regular_file() follows links, so a link to a regular file would pass without the second
      // check. Folders are skipped too, which lets a test put one in the way of an output.
      if (!entry.is_regular_file() || entry.is_symlink()) continue;
      const Bytes bytes = ReadWholeFile(entry.path().string());
      int image = -1;
      for (int i = 0; i < 3; ++i) {
        // Compares whole contents, so a truncated copy or one with extra bytes stays at -1.
        if (bytes == Image(i)) image = i;
      }
      files[entry.path().filename().string()] = image;
    }
    return files;
  }

  // Must be declared before the two paths below, which are built from it.
  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  PackBuilder pack_;
  GameList list_;
  FileRecord pack_file_;
  RecordingObserver observer_;
};

TEST_F(FolderExtractTest, EachRuleNamesTheRowsAndRowsWithoutAnImageArePassedOver) {
  const struct Case {
    NameRule rule;
    std::map<std::string, int> written;
    std::vector<int> no_name;
  } cases[] = {
      // The window's names: the later twin wins, the nameless row is told.
      {NameRule::kPack, {{"GAME.NES", 0}, {"TWIN", 0}}, {2}},
      {NameRule::kFull,
       {{"GAME.BIN.nes", 0}, {"BONUS.nes", 1}, {"TWIN.nes", 2}, {"TWIN (2).nes", 0}},
       {}},
  };
  // The rows serve both rules. With kFull, "GAME.BIN" keeps its extension and gets ".nes" added,
  // the nameless row takes its title, and the second "TWIN" gets a number instead of replacing the
  // first.
  AddRow("GAME.BIN", OffsetOf(0));
  AddRowWithoutImage("NEVER FOUND");
  AddRow("", OffsetOf(1), "BONUS");
  AddRow("TWIN", OffsetOf(2));
  AddRow("TWIN", OffsetOf(0));
  for (const Case& c : cases) {
    // Files left from the previous rule would show up in Written(), so each case starts with an
    // empty folder and a fresh observer.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    observer_ = {};

    const FolderExtractSummary summary = Run({.names = c.rule});

    EXPECT_EQ(Written(), c.written);
    // The observer gets row indexes from 0: the row added second is 1, and the nameless third one
    // is 2.
    EXPECT_EQ(observer_.no_image, std::vector<int>{1});
    EXPECT_EQ(observer_.no_name, c.no_name);
    // Four of the five rows have an image. Under kPack one of them has no name, so 4 - 1 = 3 are
    // written, though two files remain: both "TWIN" rows count, and the later replaces the
    // earlier.
    EXPECT_EQ(summary.written, 4 - static_cast<int>(c.no_name.size()));
    EXPECT_EQ(summary.no_image, 1);
    EXPECT_EQ(summary.refused, static_cast<int>(c.no_name.size()));
    EXPECT_FALSE(pack_file_.IsOpen());
  }
}

TEST_F(FolderExtractTest, NoClobberLeavesWhatIsThereAsItIs) {
  AddRow("FILE", OffsetOf(0));
  AddRow("LINK", OffsetOf(1));
  AddRow("NEW", OffsetOf(2));
  AddRow("FILE", OffsetOf(1));  // named "FILE (2).nes", which is free
  testing::WriteFile(folder_ + "/FILE.nes", {'o', 'l', 'd'});
  // The link's target does not exist, so a check that follows links would take the name for free.
  fs::create_symlink(dir_.File("nowhere"), folder_ + "/LINK.nes");

  const FolderExtractSummary summary = Run({.names = NameRule::kFull, .no_clobber = true});

  EXPECT_EQ(observer_.left_alone,
            (std::vector<std::string>{folder_ + "/FILE.nes", folder_ + "/LINK.nes"}));
  EXPECT_EQ(summary.left_alone, 2);
  EXPECT_EQ(summary.written, 2);
  EXPECT_EQ(ReadWholeFile(folder_ + "/FILE.nes"), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(fs::is_symlink(folder_ + "/LINK.nes"));
  // Writing through the link would have created its target.
  EXPECT_FALSE(fs::exists(dir_.File("nowhere")));
  EXPECT_EQ(Written().at("NEW.nes"), 2);
  EXPECT_EQ(Written().at("FILE (2).nes"), 1);

  // Without the option the same names are written over.
  observer_ = {};
  // With the old rows gone, "FILE" is the first of its name again and maps to "FILE.nes", the file
  // that still holds "old".
  list_.Clear();
  AddRow("FILE", OffsetOf(0));
  Run({.names = NameRule::kFull});
  EXPECT_TRUE(observer_.left_alone.empty());
  EXPECT_EQ(Written().at("FILE.nes"), 0);
}

TEST_F(FolderExtractTest, TheDatRuleNamesTheRowsADatKnows) {
  DatRom rom;
  rom.game = "Plain Game (World)";
  rom.name = "Plain Game (World)";  // without an extension: ".nes" is added
  // 2 * 16384 + 8192 bytes, the image without its 16-byte header and the title block after it.
  rom.size = 40960;
  rom.sha1 = "ed71223a9d49b3b532904d25b0879f9c5a42dc72";
  DatFile dat("Test Set");
  dat.Add(rom);
  DatLibrary dats;
  dats.Add(std::move(dat));
  AddRow("PLAIN", OffsetOf(0));
  AddRow("OTHER", OffsetOf(1));
  AddRow("", OffsetOf(2), "THIRD");
  AddRow("AGAIN", OffsetOf(0));

  // Rows the DAT does not know fall back to their name, or to their title when the name is empty.
  // Names from the DAT are numbered like others when two rows share one. The options hold a
  // pointer, so dats must outlive the call.
  Run({.names = NameRule::kDat, .dats = &dats});

  EXPECT_EQ(Written(), (std::map<std::string, int>{{"Plain Game (World).nes", 0},
                                                   {"OTHER.nes", 1},
                                                   {"THIRD.nes", 2},
                                                   {"Plain Game (World) (2).nes", 0}}));
}

TEST_F(FolderExtractTest, AFailureEndsTheWalkAndNamesItsFile) {
  // The second row's header is cut short by the end of the pack.
  AddRow("FIRST", OffsetOf(0));
  // Starts three bytes before the end of the pack, so the header cannot be read.
  AddRow("CUT", static_cast<std::int32_t>(pack_.Size()) - 3);
  AddRow("NEVER REACHED", OffsetOf(1));

  // The failure reaches the observer and is then still raised to the caller, so both are checked.
  EXPECT_THROW(Run({.names = NameRule::kFull}), EInOutError);

  // The path told is the pack's, where the read failed, not that of the output.
  EXPECT_EQ(observer_.failed, std::vector<std::string>{pack_path_ + ": Read beyond end of file"});
  EXPECT_EQ(Written().count("NEVER REACHED.nes"), 0u);
  EXPECT_EQ(Written().at("FIRST.nes"), 0);
}

TEST_F(FolderExtractTest, OutputsThatCannotBeCreatedAreToldAndTheWalkGoesOn) {
  AddRow("TAKEN", OffsetOf(0));
  AddRow("FREE", OffsetOf(1));
  // A folder that holds the output name cannot be replaced by a file. This refuses just the one
  // row, while a failed read ends the run.
  fs::create_directory(folder_ + "/TAKEN.nes");

  const FolderExtractSummary summary = Run({.names = NameRule::kFull});

  EXPECT_EQ(observer_.cannot_create, std::vector<std::string>{folder_ + "/TAKEN.nes"});
  EXPECT_EQ(summary.refused, 1);
  EXPECT_EQ(Written().at("FREE.nes"), 1);
}

}  // namespace
}  // namespace kestrix

/*
 * Checks how a list row's name becomes a file name, and how a walk over the selected rows copies
 * their images out of a pack. The fixture writes a pack of three images to a temporary folder. A
 * test adds rows that point at those images, walks the list with a selection, and then compares
 * the output folder, the summary and the observer's records with what it expects. Rows count only
 * for walks that come after them. The three images differ in size, so comparing bytes shows which
 * one a file holds.
 */
#include "extract/extract_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/recording_platform.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::Bytes;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;

// Keeps the reported paths in call order with repeats, so a test can tell one report per row from
// one per walk.
class RecordingObserver : public ExtractObserver {
 public:
  void CannotOpenPack(const std::string& pack_path) override { packs.push_back(pack_path); }
  void CannotCreateFile(const std::string& output_path) override { outputs.push_back(output_path); }

  std::vector<std::string> packs;
  std::vector<std::string> outputs;
};

// A replaced byte becomes one underscore, while a byte from 0x80 up grows to two: 0xC9 gives 0xC3
// (0xC0 | 0xC9 >> 6) and 0x89 (0x80 | 0xC9 & 0x3F). The name with a NUL needs its s suffix, as a
// plain literal would end at the NUL and test just "A".
TEST(SafeFileNameTest, KeepsNamesInsideTheFolder) {
  struct Case {
    std::string name;
    std::string file_name;
  } cases[] = {
      {"ROAD RACER", "ROAD RACER"},
      {"AC/DC", "AC_DC"},
      {"../../ETC", ".._.._ETC"},
      {"/", "_"},
      {"A\0B"s, "A_B"},
      // Control bytes would steer a terminal that lists the folder.
      {"NL\nX", "NL_X"},
      {"ESC\x1B[31mRED", "ESC_[31mRED"},
      {"TAB\tDEL\x7F", "TAB_DEL_"},
      {"\x01\x1F\x20\x7E", "__ ~"},
      {"CAF\xC9", "CAF\xC3\x89"},  // Latin-1 as UTF-8
      {"\xFF\x80", "\xC3\xBF\xC2\x80"},
      {"", ""},
      {"A\\B:C", "A\\B:C"},  // not separators here
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.name), c.file_name) << c.name;
}

// Three images in a pack, and a list whose rows are added by each test.
class ExtractWalkTest : public ::testing::Test {
 protected:
  ExtractWalkTest() {
    pack_.Name("A").Name("B").Name("C").EndRecord().Gap(20);
    pack_.Image({.prg_count = 1, .chr_count = 1, .data_seed = 1})
        .Image({.prg_count = 2, .chr_count = 0, .data_seed = 2})
        .Image({.prg_count = 1, .chr_count = 0, .data_seed = 3});
    pack_.WriteTo(pack_path_);
    // Written() iterates over this folder and would throw if it did not exist, even in tests that
    // extract nothing.
    fs::create_directory(folder_);
  }

  // The bytes of image i of the pack.
  Bytes Image(int i) const {
    // The images are added without gaps, so one ends where the next begins and the last ends with
    // the pack. A Gap() between them would be counted as part of the image before it.
    const std::size_t from = pack_.ImageOffsets()[static_cast<std::size_t>(i)];
    const std::size_t to = i + 1 < static_cast<int>(pack_.ImageOffsets().size())
                               ? pack_.ImageOffsets()[static_cast<std::size_t>(i) + 1]
                               : pack_.Size();
    return Bytes(pack_.Data().begin() + static_cast<std::ptrdiff_t>(from),
                 pack_.Data().begin() + static_cast<std::ptrdiff_t>(to));
  }
  std::int32_t OffsetOf(int i) const {
    return static_cast<std::int32_t>(pack_.ImageOffsets()[static_cast<std::size_t>(i)]);
  }

  void AddRow(const std::string& name, std::int32_t offset) {
    // Count() is read before the row goes in, so numbers start at 1, while the selection passed to
    // Walk is indexed from 0.
    list_.Add({.name = name, .number = list_.Count() + 1, .offset = offset, .title = ""});
  }

  void Walk(const std::vector<bool>& selected) {
    // The last part of the saved path is there to be dropped; its folder is what counts. When the
    // call throws, summary_ keeps its former value, so tests that expect an exception check the
    // folder instead.
    summary_ = ExtractSelectedRows(list_, selected, pack_path_,
                                   folder_ + "/(Filename will be ignored)", pack_file_, &observer_);
  }

  // The names of the files in the output folder.
  std::set<std::string> Written() const {
    // A set makes the comparison independent of the order in which the system lists the folder.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  Bytes Output(const std::string& name) const { return ReadWholeFile(folder_ + "/" + name); }

  // Must stay ahead of pack_path_ and folder_, whose initializers call it; members are initialized
  // in the order of declaration.
  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  PackBuilder pack_;
  GameList list_;
  FileRecord pack_file_;
  testing::RecordingPlatform platform_;
  RecordingObserver observer_;
  ExtractSummary summary_;
};

TEST_F(ExtractWalkTest, WritesTheSelectedRowsIntoTheFolderOfTheSavedName) {
  AddRow("GAME.BIN", OffsetOf(0));
  AddRow("NOT CHOSEN", OffsetOf(1));
  AddRow("ROAD RACER", OffsetOf(2));
  AddRow("BEYOND THE SELECTION", OffsetOf(1));

  Walk({true, false, true});  // the fourth row has no entry: not selected

  EXPECT_EQ(Written(), (std::set<std::string>{"GAME.NES", "ROAD RACER"}));
  EXPECT_EQ(Output("GAME.NES"), Image(0));
  EXPECT_EQ(Output("ROAD RACER"), Image(2));
  EXPECT_EQ(summary_.written, 2);
  EXPECT_EQ(summary_.refused, 0);
  EXPECT_EQ(platform_.beeps, 0);
  EXPECT_FALSE(pack_file_.IsOpen());
}

TEST_F(ExtractWalkTest, NoRowSelectedWritesNothing) {
  // Covers a selection as empty as the list; the later calls cover one shorter than the list and
  // one of the same length with nothing chosen.
  Walk({});  // an empty list
  AddRow("A", OffsetOf(0));
  AddRow("B", OffsetOf(1));
  Walk({});
  Walk({false, false});

  EXPECT_TRUE(Written().empty());
  EXPECT_TRUE(platform_.events.empty());
}

TEST_F(ExtractWalkTest, ARowWithoutAnOffsetEndsTheWalk) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("NEVER FOUND", kNoOffset);
  AddRow("THIRD", OffsetOf(1));

  try {
    Walk({true, true, true});
    // Without this line a walk that raised nothing would pass the try block unnoticed.
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'$' is not a valid integer value");
  }

  // The row without an offset leaves no file at all, unlike one whose offset lies past the pack,
  // which leaves an empty file.
  EXPECT_EQ(Written(), std::set<std::string>{"FIRST"});
  EXPECT_EQ(Output("FIRST"), Image(0));
}

// The front end beeps for the row; the core only tells.
TEST_F(ExtractWalkTest, ARowWithoutANameIsToldAndTheWalkGoesOn) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("", OffsetOf(1));  // an image beyond the name table
  AddRow("THIRD", OffsetOf(2));

  Walk({true, true, true});

  EXPECT_EQ(platform_.beeps, 0);
  EXPECT_EQ(summary_.written, 2);
  EXPECT_EQ(summary_.refused, 1);
  // The path told is the folder, the slash and the empty name.
  EXPECT_EQ(observer_.outputs, std::vector<std::string>{folder_ + "/"});
  EXPECT_EQ(Written(), (std::set<std::string>{"FIRST", "THIRD"}));
  EXPECT_EQ(Output("THIRD"), Image(2));
}

TEST_F(ExtractWalkTest, TheLaterOfTwoRowsWithTheSameNameWins) {
  AddRow("TWIN", OffsetOf(0));
  AddRow("TWIN", OffsetOf(1));

  Walk({true, true});

  EXPECT_EQ(Written(), std::set<std::string>{"TWIN"});
  EXPECT_EQ(Output("TWIN"), Image(1));
}

TEST_F(ExtractWalkTest, NamesWithSeparatorsStayInTheFolder) {
  AddRow("AC/DC", OffsetOf(0));
  AddRow("../ESCAPE.NES", OffsetOf(1));
  AddRow("CAF\xC9", OffsetOf(2));

  Walk({true, true, true});

  EXPECT_EQ(Written(), (std::set<std::string>{"AC_DC", ".._ESCAPE.NES", "CAF\xC3\x89"}));
  EXPECT_EQ(Output(".._ESCAPE.NES"), Image(1));
  // folder_ lies directly in dir_, so this is where "../ESCAPE.NES" would land if its slash were
  // kept.
  EXPECT_FALSE(fs::exists(dir_.File("ESCAPE.NES")));
  EXPECT_EQ(platform_.beeps, 0);
}

TEST_F(ExtractWalkTest, APackThatCannotBeOpenedIsToldOncePerRow) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("SECOND", OffsetOf(1));
  // The constructor has already written the pack, so it has to be removed here, before the walk.
  fs::remove(pack_path_);

  Walk({true, true});

  EXPECT_EQ(platform_.beeps, 0);
  EXPECT_EQ(summary_.refused, 2);
  EXPECT_EQ(summary_.written, 0);
  EXPECT_EQ(observer_.packs, (std::vector<std::string>{pack_path_, pack_path_}));
  EXPECT_TRUE(Written().empty());
}

TEST_F(ExtractWalkTest, AnOffsetPastThePackEndsTheWalkWithAnEmptyFile) {
  AddRow("FIRST", OffsetOf(0));
  // Three bytes are left from here, too few to reach the two counts in bytes 4 and 5 of the
  // header.
  AddRow("TOO FAR", static_cast<std::int32_t>(pack_.Size() - 3));
  AddRow("THIRD", OffsetOf(2));

  EXPECT_EQ(testing::IoErrorCodeOf([&] { Walk({true, true, true}); }), kReadBeyondEndOfFile);

  // The output is created before the header is read, so the failing row leaves an empty file. The
  // exception leaves the walk there, and "THIRD" is not written.
  EXPECT_EQ(Written(), (std::set<std::string>{"FIRST", "TOO FAR"}));
  EXPECT_TRUE(Output("TOO FAR").empty());
  EXPECT_FALSE(pack_file_.IsOpen());
}

}  // namespace
}  // namespace kestrix

// The one extraction walk, under the window's rules (the Offset cell read
// back, the folder of the saved name) and the command line's (rows without
// an image or a name passed over, naming rules, files left alone).
#include "extract/extract_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/text.h"
#include "dat/dat_file.h"
#include "dat/dat_library.h"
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

// What the walk told of each row that was not written, by kind.
class RecordingListener : public ExtractListener {
 public:
  void RowDone(const RowOutcome& row) override {
    switch (row.result) {
      case RowResult::kWritten:
        break;
      case RowResult::kNoImage:
        no_image.push_back(row.index);
        break;
      case RowResult::kNoName:
        no_name.push_back(row.index);
        break;
      case RowResult::kLeftAlone:
        left_alone.push_back(row.path);
        break;
      case RowResult::kRefused:
        (row.pack.ok() ? outputs : packs).push_back(row.path);
        break;
    }
  }

  std::vector<int> no_image, no_name;
  std::vector<std::string> left_alone, packs, outputs;
};

// A slash and each control byte become one underscore, and bytes from 0x80 up are taken as Latin-1
// and become two bytes of UTF-8: 0xC9 gives 0xC3 0x89. An empty name stays empty, so callers have
// to deal with it.
TEST(SafeFileNameTest, KeepsNamesInsideTheFolder) {
  struct Case {
    // A std::string, since the case with a NUL inside would end at "A" as a C string.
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
class WindowExtractTest : public ::testing::Test {
 protected:
  // The output folder must be made here, because the request in Walk does not ask for it to be
  // made.
  WindowExtractTest() {
    pack_.Name("A").Name("B").Name("C").EndRecord().Gap(20);
    pack_.Image({.prg_count = 1, .chr_count = 1, .data_seed = 1})
        .Image({.prg_count = 2, .chr_count = 0, .data_seed = 2})
        .Image({.prg_count = 1, .chr_count = 0, .data_seed = 3});
    pack_.WriteTo(pack_path_);
    fs::create_directory(folder_);
  }

  // The bytes of image i of the pack.
  Bytes Image(int i) const {
    const std::size_t from = pack_.ImageOffsets()[static_cast<std::size_t>(i)];
    // The last image has no next offset and runs to the end of the pack. The size test comes
    // first, so i + 1 is used as an index only when it is in range.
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
    // Numbers count from 1 while the walk's row indexes count from 0: the first row added has
    // number 1 and index 0.
    list_.Add({.name = name, .number = list_.Count() + 1, .offset = offset, .title = ""});
  }

  // The window's walk: into the folder part of the name its save dialog
  // gave; a failure that ends the walk is raised as the window raises it.
  void Walk(const std::vector<bool>& selected) {
    const ExtractRequest request{.list = list_,
                                 .selected = selected,
                                 .pack_path = pack_path_,
                                 .folder = ExtractFilePath(folder_ + "/(Filename will be ignored)"),
                                 .policy = RowPolicy::kWindow};
    Result<ExtractReport> walked = ExtractRows(request, pack_file_, &observer_);
    if (!walked) Raise(walked.failure());
    summary_ = std::move(*walked);
    if (!summary_.completion.ok()) Raise(summary_.completion.failure());
  }

  // The names of the files in the output folder.
  std::set<std::string> Written() const {
    // A directory is listed in no fixed order; the set sorts the names, so they can be compared
    // with a literal.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  Bytes Output(const std::string& name) const { return ReadWholeFile(folder_ + "/" + name); }

  // Must stay ahead of pack_path_ and folder_, whose initialisers call it: members are initialised
  // in the order they are declared.
  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  PackBuilder pack_;
  GameList list_;
  FileRecord pack_file_;
  // Records beeps and other platform events, so that the tests can show that the walk itself
  // causes none.
  testing::RecordingPlatform platform_;
  RecordingListener observer_;
  ExtractReport summary_;
};

TEST_F(WindowExtractTest, WritesTheSelectedRowsIntoTheFolderOfTheSavedName) {
  AddRow("GAME.BIN", OffsetOf(0));
  AddRow("NOT CHOSEN", OffsetOf(1));
  AddRow("ROAD RACER", OffsetOf(2));
  AddRow("BEYOND THE SELECTION", OffsetOf(1));

  Walk({true, false, true});  // the fourth row has no entry: not selected

  // Under the window's naming an ending of ".BIN" becomes ".NES", while a name without an ending
  // gets none.
  EXPECT_EQ(Written(), (std::set<std::string>{"GAME.NES", "ROAD RACER"}));
  EXPECT_EQ(Output("GAME.NES"), Image(0));
  EXPECT_EQ(Output("ROAD RACER"), Image(2));
  EXPECT_EQ(summary_.written, 2);
  EXPECT_EQ(summary_.refused, 0);
  EXPECT_EQ(platform_.beeps, 0);
  EXPECT_FALSE(pack_file_.IsOpen());
}

// An empty list, a selection without entries for the two rows and one with only false entries must
// all end the same way.
TEST_F(WindowExtractTest, NoRowSelectedWritesNothing) {
  Walk({});  // an empty list
  AddRow("A", OffsetOf(0));
  AddRow("B", OffsetOf(1));
  Walk({});
  Walk({false, false});

  EXPECT_TRUE(Written().empty());
  EXPECT_TRUE(platform_.events.empty());
}

TEST_F(WindowExtractTest, ARowWithoutAnOffsetEndsTheWalk) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("NEVER FOUND", kNoOffset);
  AddRow("THIRD", OffsetOf(1));

  try {
    Walk({true, true, true});
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& error) {
    // This policy reads the offset back from its cell as hexadecimal text. kNoOffset leaves the
    // cell empty, so only the "$" prefix is left to convert.
    EXPECT_STREQ(error.what(), "'$' is not a valid integer value");
  }

  // The file written before the error stays, and the third row is never reached.
  EXPECT_EQ(Written(), std::set<std::string>{"FIRST"});
  EXPECT_EQ(Output("FIRST"), Image(0));
}

// The front end beeps for the row; the core only tells.
TEST_F(WindowExtractTest, ARowWithoutANameIsToldAndTheWalkGoesOn) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("", OffsetOf(1));  // an image beyond the name table
  AddRow("THIRD", OffsetOf(2));

  Walk({true, true, true});

  EXPECT_EQ(platform_.beeps, 0);
  EXPECT_EQ(summary_.written, 2);
  EXPECT_EQ(summary_.refused, 1);
  // The empty name is not caught beforehand under this policy: the path comes out as the folder
  // itself, which cannot be created as a file, so the row is refused as an output.
  // RowPolicy::kPassOver reports such a row as kNoName instead.
  EXPECT_EQ(observer_.outputs, std::vector<std::string>{folder_ + "/"});
  EXPECT_EQ(Written(), (std::set<std::string>{"FIRST", "THIRD"}));
  EXPECT_EQ(Output("THIRD"), Image(2));
}

// The window's naming adds no " (2)" to a repeated name, so the second row writes over the first.
TEST_F(WindowExtractTest, TheLaterOfTwoRowsWithTheSameNameWins) {
  AddRow("TWIN", OffsetOf(0));
  AddRow("TWIN", OffsetOf(1));

  Walk({true, true});

  EXPECT_EQ(Written(), std::set<std::string>{"TWIN"});
  EXPECT_EQ(Output("TWIN"), Image(1));
}

TEST_F(WindowExtractTest, NamesWithSeparatorsStayInTheFolder) {
  AddRow("AC/DC", OffsetOf(0));
  AddRow("../ESCAPE.NES", OffsetOf(1));
  AddRow("CAF\xC9", OffsetOf(2));

  Walk({true, true, true});

  EXPECT_EQ(Written(), (std::set<std::string>{"AC_DC", ".._ESCAPE.NES", "CAF\xC3\x89"}));
  EXPECT_EQ(Output(".._ESCAPE.NES"), Image(1));
  // With its slash kept, the name would lead one level up, next to the output folder; that place
  // is looked at as well.
  EXPECT_FALSE(fs::exists(dir_.File("ESCAPE.NES")));
  EXPECT_EQ(platform_.beeps, 0);
}

// A pack that does not open refuses the row but does not end the walk, so both rows are told and
// counted, and no output is left behind. A read that fails inside an open pack does end it, as the
// next test shows.
TEST_F(WindowExtractTest, APackThatCannotBeOpenedIsToldOncePerRow) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("SECOND", OffsetOf(1));
  fs::remove(pack_path_);

  Walk({true, true});

  EXPECT_EQ(platform_.beeps, 0);
  EXPECT_EQ(summary_.refused, 2);
  EXPECT_EQ(summary_.written, 0);
  EXPECT_EQ(observer_.packs, (std::vector<std::string>{pack_path_, pack_path_}));
  EXPECT_TRUE(Written().empty());
}

TEST_F(WindowExtractTest, AnOffsetPastThePackEndsTheWalkWithAnEmptyFile) {
  AddRow("FIRST", OffsetOf(0));
  // Three bytes are left from here, too few for the 16-byte header. The error ends the walk, yet
  // the pack is closed again.
  AddRow("TOO FAR", static_cast<std::int32_t>(pack_.Size() - 3));
  AddRow("THIRD", OffsetOf(2));

  EXPECT_EQ(testing::IoErrorCodeOf([&] { Walk({true, true, true}); }), kReadBeyondEndOfFile);

  EXPECT_EQ(Written(), (std::set<std::string>{"FIRST", "TOO FAR"}));
  EXPECT_TRUE(Output("TOO FAR").empty());
  EXPECT_FALSE(pack_file_.IsOpen());
}

// Three images in a pack; each test lists rows of its own over them. The
// first is the "plain" image of the description tests, whose headerless
// SHA-1 was worked out apart from Kestrix.
class FolderExtractTest : public ::testing::Test {
 protected:
  // The first image must keep these values: the DAT test finds it by a fixed SHA-1 and by its size
  // without header and title block, 2 x 16384 + 8192 = 40960 bytes.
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
    // The title stands in for an empty name under NameRule::kFull and NameRule::kDat;
    // NameRule::kPack does not use it and reports the row as nameless.
    list_.Add({.name = name, .number = list_.Count() + 1, .offset = offset, .title = title});
  }
  void AddRowWithoutImage(const std::string& name) {
    // The offset is left at its default, which the walk reports as kNoImage.
    list_.Add({.name = name, .number = list_.Count() + 1});
  }

  // The command line's walk over every row.
  struct Options {
    NameRule names = NameRule::kPack;
    bool no_clobber = false;
    const DatLibrary* dats = nullptr;
  };
  ExtractReport Run(const Options& options) {
    selected_.assign(static_cast<std::size_t>(list_.Count()), true);
    const ExtractRequest request{.list = list_,
                                 .selected = selected_,
                                 .pack_path = pack_path_,
                                 .folder = folder_,
                                 .make_folder = true,
                                 .names = options.names,
                                 .policy = RowPolicy::kPassOver,
                                 .no_clobber = options.no_clobber,
                                 .dats = options.dats};
    return *ExtractRows(request, pack_file_, &observer_);
  }

  // Each regular file in the folder and the image it holds (-1 for other
  // bytes).
  std::map<std::string, int> Written() const {
    std::map<std::string, int> files;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      // is_regular_file follows links, so a link to a regular file would pass the first test
      // alone; the second leaves it out.
      if (!entry.is_regular_file() || entry.is_symlink()) continue;
      const Bytes bytes = ReadWholeFile(entry.path().string());
      int image = -1;
      for (int i = 0; i < 3; ++i) {
        // The whole file is compared, title block included. The three images differ in size, so at
        // most one can match.
        if (bytes == Image(i)) image = i;
      }
      files[entry.path().filename().string()] = image;
    }
    return files;
  }

  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  std::string folder_ = dir_.File("out");
  PackBuilder pack_;
  GameList list_;
  FileRecord pack_file_;
  RecordingListener observer_;
  std::vector<bool> selected_;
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
  AddRow("GAME.BIN", OffsetOf(0));
  AddRowWithoutImage("NEVER FOUND");
  AddRow("", OffsetOf(1), "BONUS");
  AddRow("TWIN", OffsetOf(2));
  AddRow("TWIN", OffsetOf(0));
  for (const Case& c : cases) {
    // Folder and observer start afresh for each rule, since files and rows left from the one
    // before would mix with the new results. The list is shared.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    observer_ = {};

    const ExtractReport summary = Run({.names = c.rule});

    EXPECT_EQ(Written(), c.written);
    EXPECT_EQ(observer_.no_image, std::vector<int>{1});
    EXPECT_EQ(observer_.no_name, c.no_name);
    // Four of the five rows have an image. NameRule::kPack refuses the nameless one and writes 3
    // times, but leaves 2 files, as TWIN is written twice; NameRule::kFull writes 4 files.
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
  // The number comes from the names used in this run, even though the first FILE row is left alone
  // and writes nothing.
  AddRow("FILE", OffsetOf(1));  // named "FILE (2).nes", which is free
  testing::WriteFile(folder_ + "/FILE.nes", {'o', 'l', 'd'});
  // The link leads to nothing, so a check that follows links would call the name free, and writing
  // through it would create "nowhere". The name itself has to count as taken.
  fs::create_symlink(dir_.File("nowhere"), folder_ + "/LINK.nes");

  const ExtractReport summary = Run({.names = NameRule::kFull, .no_clobber = true});

  EXPECT_EQ(observer_.left_alone,
            (std::vector<std::string>{folder_ + "/FILE.nes", folder_ + "/LINK.nes"}));
  EXPECT_EQ(summary.left_alone, 2);
  EXPECT_EQ(summary.written, 2);
  EXPECT_EQ(ReadWholeFile(folder_ + "/FILE.nes"), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(fs::is_symlink(folder_ + "/LINK.nes"));
  EXPECT_FALSE(fs::exists(dir_.File("nowhere")));
  EXPECT_EQ(Written().at("NEW.nes"), 2);
  EXPECT_EQ(Written().at("FILE (2).nes"), 1);

  // Without the option the same names are written over.
  observer_ = {};
  // Without this the rows of the first run would be extracted again.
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
  rom.size = 40960;
  // No CRC-32 is given, so the row is matched without one. Both rows of this image get the DAT's
  // name, the second with " (2)"; rows the DAT does not list fall back to their own name or title.
  rom.sha1 = "ed71223a9d49b3b532904d25b0879f9c5a42dc72";
  DatFile dat("Test Set");
  dat.Add(rom);
  DatLibrary dats;
  dats.Add(std::move(dat));
  AddRow("PLAIN", OffsetOf(0));
  AddRow("OTHER", OffsetOf(1));
  AddRow("", OffsetOf(2), "THIRD");
  AddRow("AGAIN", OffsetOf(0));

  Run({.names = NameRule::kDat, .dats = &dats});

  EXPECT_EQ(Written(), (std::map<std::string, int>{{"Plain Game (World).nes", 0},
                                                   {"OTHER.nes", 1},
                                                   {"THIRD.nes", 2},
                                                   {"Plain Game (World) (2).nes", 0}}));
}

TEST_F(FolderExtractTest, AFailureEndsTheWalkAndNamesItsFile) {
  // The second row's header is cut short by the end of the pack.
  AddRow("FIRST", OffsetOf(0));
  AddRow("CUT", static_cast<std::int32_t>(pack_.Size()) - 3);
  AddRow("NEVER REACHED", OffsetOf(1));

  const ExtractReport report = Run({.names = NameRule::kFull});

  ASSERT_FALSE(report.completion.ok());
  EXPECT_EQ(Describe(report.completion.failure()), pack_path_ + ": Read beyond end of file");
  EXPECT_EQ(Written().count("NEVER REACHED.nes"), 0u);
  EXPECT_EQ(Written().at("FIRST.nes"), 0);
}

TEST_F(FolderExtractTest, OutputsThatCannotBeCreatedAreToldAndTheWalkGoesOn) {
  AddRow("TAKEN", OffsetOf(0));
  AddRow("FREE", OffsetOf(1));
  // A directory holds the name, so no file can be created there. This refuses only the one row,
  // and Written passes over the directory when it lists the files.
  fs::create_directory(folder_ + "/TAKEN.nes");

  const ExtractReport summary = Run({.names = NameRule::kFull});

  EXPECT_EQ(observer_.outputs, std::vector<std::string>{folder_ + "/TAKEN.nes"});
  EXPECT_EQ(summary.refused, 1);
  EXPECT_EQ(Written().at("FREE.nes"), 1);
}

// Someone who can write to the folder's parent swaps the folder for a link
// to another folder after the first file: every file still lands in the
// folder that was opened.
TEST_F(FolderExtractTest, AFolderSwappedForALinkDuringTheRunIsNotFollowed) {
  class Swapper : public ExtractListener {
   public:
    Swapper(std::string folder, std::string moved, std::string elsewhere)
        : folder_(std::move(folder)), moved_(std::move(moved)), elsewhere_(std::move(elsewhere)) {}
    void RowDone(const RowOutcome& row) override {
      if (row.result != RowResult::kWritten || swapped_) return;
      fs::rename(folder_, moved_);
      fs::create_symlink(elsewhere_, folder_);
      swapped_ = true;
    }

   private:
    std::string folder_, moved_, elsewhere_;
    bool swapped_ = false;
  };
  AddRow("FIRST", OffsetOf(0));
  AddRow("SECOND", OffsetOf(1));
  AddRow("THIRD", OffsetOf(2));
  const std::string moved = dir_.File("moved");
  const std::string elsewhere = dir_.File("elsewhere");
  fs::create_directory(elsewhere);
  Swapper swapper(folder_, moved, elsewhere);
  selected_.assign(3, true);
  const ExtractReport report = *ExtractRows({.list = list_,
                                             .selected = selected_,
                                             .pack_path = pack_path_,
                                             .folder = folder_,
                                             .names = NameRule::kFull,
                                             .policy = RowPolicy::kPassOver},
                                            pack_file_, &swapper);

  EXPECT_EQ(report.written, 3);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(ReadWholeFile(moved + "/SECOND.nes"), Image(1));
  EXPECT_EQ(ReadWholeFile(moved + "/THIRD.nes"), Image(2));
}

TEST_F(FolderExtractTest, AFolderThatCannotBeMadeEndsTheCallBeforeAnyRow) {
  AddRow("FIRST", OffsetOf(0));
  const std::string folder = dir_.File("missing/out");
  selected_.assign(1, true);
  const Result<ExtractReport> report = ExtractRows({.list = list_,
                                                    .selected = selected_,
                                                    .pack_path = pack_path_,
                                                    .folder = folder,
                                                    .make_folder = true,
                                                    .policy = RowPolicy::kPassOver},
                                                   pack_file_, &observer_);
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(Describe(report.failure()), folder + ": File not found");
  EXPECT_TRUE(observer_.outputs.empty() && observer_.packs.empty());
}

TEST_F(WindowExtractTest, AFolderThatCannotBeOpenedRefusesEachRowWithItsReason) {
  AddRow("FIRST", OffsetOf(0));
  AddRow("SECOND", OffsetOf(1));
  fs::remove_all(folder_);

  Walk({true, true});

  EXPECT_EQ(summary_.refused, 2);
  EXPECT_EQ(observer_.outputs, (std::vector<std::string>{folder_ + "/FIRST", folder_ + "/SECOND"}));
  ASSERT_TRUE(summary_.first_refusal && !summary_.first_refusal->output.ok());
  EXPECT_EQ(Reason(summary_.first_refusal->output.failure()), "File not found");
}

}  // namespace
}  // namespace kestrix

/*
 * Makes NES images from recipes, writes them to a file and checks the title ReadImageTitle finds
 * there. Each image passes from MakeImage through OpenBytes into a file record, and the read
 * starts at the record's current position, so the image may stand anywhere in the file. After a
 * successful read the position must be back at the image's start. A read that fails must raise an
 * I/O error with the right code, and the caller's string then keeps its value.
 */
#include "pack/title_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/errors.h"
#include "common/file_record.h"
#include "pack/pack_layout.h"
#include "support/io_error.h"
#include "support/open_bytes.h"

namespace kestrix {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ImageRecipe;
using testing::IoErrorCodeOf;
using testing::MakeImage;
using testing::TempDir;

// A start other than 0 shows that offsets count from the image and not from the file. It also
// leaves room for the case without PRG data: its title area starts at 100 - 16 = 84, so it reads
// 16 'Z' and then "NES", where the control byte 0x1A ends it.
constexpr std::int64_t kImageAt = 100;  // the image stands behind 100 other bytes

struct TitleCase {
  const char* name;
  ImageRecipe image;
  std::string title;
  // Handed to ReadImageTitle: when true, the title ends at the first byte that is not printable
  // ASCII, so a high byte such as 0xE9 cuts it.
  bool printable_only = true;
  // Cuts the image to this many bytes.
  std::optional<std::size_t> keep = std::nullopt;
};

// Gives exactly size bytes: Padded(" X", 128, 'Y') is a space, an X and 126 Ys. A longer text
// would be cut.
std::string Padded(std::string text, std::size_t size, char fill) {
  text.resize(size, fill);
  return text;
}

class TitleReaderTest : public ::testing::Test {
 protected:
  // Opens a file holding 100 filler bytes and the image.
  void OpenImage(const ImageRecipe& recipe, std::optional<std::size_t> keep = std::nullopt) {
    Bytes bytes(kImageAt, 'Z');
    Bytes image = MakeImage(recipe);
    // Cuts the image alone; the filler in front stays, so the image still starts at kImageAt.
    if (keep) image.resize(*keep);
    bytes.insert(bytes.end(), image.begin(), image.end());
    testing::OpenBytes(file_, dir_, bytes);
    file_.Seek(kImageAt);
  }

  // Declared before file_, so it is destroyed after it: the record goes before the folder that
  // holds its file.
  TempDir dir_;
  FileRecord file_;
};

TEST_F(TitleReaderTest, TakesTheTitleFromTheRightPlace) {
  const std::string internal = "\xFF\xFF\xFF\xFF\xFF\xFF\xFFMARIOLAND"s + '\0';
  // The s suffix keeps zero bytes in a literal; without it "\0HIDDEN" would be an empty string.
  // Most cases give an internal title as well, so an empty expected title shows that there was no
  // falling back to it, as with the cut title block.
  const TitleCase cases[] = {
      {"name between spaces and zeros", {.title_block = "  MARIOLAND"}, "MARIOLAND"},
      {"zero title block", {.title_block = ""s, .internal_title = internal}, "MARIOLAND"},
      {"spaces only",
       {.title_block = Padded("", 128, ' '), .internal_title = internal},
       "MARIOLAND"},
      {"first byte zero", {.title_block = "\0HIDDEN"s, .internal_title = internal}, "MARIOLAND"},
      {"all 0xFF is not empty",
       {.title_block = Padded("", 128, '\xFF'), .internal_title = internal},
       ""},
      {"control byte first", {.title_block = "\x01TITLE", .internal_title = internal}, ""},
      {"stops at a control byte",
       {.title_block = "ABCD\x07"
                       "EFGH"},
       "ABCD"},
      {"128 printable bytes", {.title_block = Padded(" X", 128, 'Y')}, "X" + std::string(126, 'Y')},
      {"no title block, CHR data",
       {.chr_count = 1, .title_block = std::nullopt, .internal_title = internal},
       "MARIOLAND"},
      {"no title block, no CHR data",
       {.chr_count = 0, .title_block = std::nullopt, .internal_title = internal},
       ""},
      {"title block cut to 40 bytes",
       {.title_block = "CUT SHORT", .internal_title = internal},
       "",
       true,
       static_cast<std::size_t>(TitleBlockOffset(1, 1)) + 40},
      {"high bytes kept without the option",
       {.title_block = " Caf\xE9\x07z  "},
       "Caf\xE9\x07z",
       false},
      {"high bytes end the title with the option", {.title_block = " Caf\xE9\x07z  "}, "Caf", true},
      {"only the leading 0xFF run becomes spaces",
       {.title_block = ""s, .internal_title = "\xFF\xFFGO\xFFGO"s + '\0'},
       "GO\xFFGO",
       false},
      {"0xFF behind the run ends a printable title",
       {.title_block = ""s, .internal_title = "\xFF\xFFGO\xFFGO"s + '\0'},
       "GO",
       true},
      {"no PRG data: internal area starts before the image",
       {.prg_count = 0, .chr_count = 0, .title_block = ""s},
       std::string(16, 'Z') + "NES"},
  };
  for (const TitleCase& c : cases) {
    OpenImage(c.image, c.keep);
    // Filled beforehand, so the cases that expect an empty title show that it replaces an old
    // value.
    std::string title = "left from before";
    title = ReadImageTitle(file_, c.printable_only);
    EXPECT_EQ(title, c.title) << c.name;
    EXPECT_EQ(file_.Position(), kImageAt) << c.name;
  }
}

TEST_F(TitleReaderTest, NoPrgDataAndEmptyTitleBlockAtFileStartIsANegativeSeek) {
  // Here the image starts at 0, so the same 16 bytes back lead to -16, before the file's start.
  testing::OpenBytes(file_, dir_, MakeImage({.prg_count = 0, .chr_count = 1, .title_block = ""s}));
  std::string title = "kept";
  EXPECT_EQ(IoErrorCodeOf([&] { title = ReadImageTitle(file_, true); }), kNegativeSeek);
  EXPECT_EQ(title, "kept");
}

TEST_F(TitleReaderTest, HeaderCutShortIsReadBeyondEndAndKeepsTheTitle) {
  // Five bytes hold the signature and one more, too few for the 16-byte header.
  OpenImage({.title_block = "NEVER"}, 5);
  std::string title = "kept";
  EXPECT_EQ(IoErrorCodeOf([&] { title = ReadImageTitle(file_, true); }), kReadBeyondEndOfFile);
  EXPECT_EQ(title, "kept");
}

TEST_F(TitleReaderTest, BytesOtherThanASignatureAreReadTheSameWay) {
  Bytes image = MakeImage({.title_block = "  PLAIN DATA "});
  // Spoils the first and last signature bytes but leaves the counts behind them, from which the
  // title block's place is worked out.
  image[0] = 'X';
  image[3] = 0;
  testing::OpenBytes(file_, dir_, image);
  EXPECT_EQ(ReadImageTitle(file_, true), "PLAIN DATA");
  EXPECT_EQ(file_.Position(), 0);
}

}  // namespace
}  // namespace kestrix

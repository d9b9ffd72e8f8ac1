#include "pack/file_title.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_record.h"
#include "pack_builder/pack_builder.h"
#include "support/huge_file.h"
#include "support/io_error.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::IoErrorCodeOf;
using testing::IoErrorMessageOf;
using testing::MakeImage;
using testing::TempDir;

class FileTitleTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    const std::string path = dir_.File("game.nes");
    testing::WriteFile(path, bytes);
    return path;
  }
  // Reads the title, noting each title shown and whether the file was open then.
  // A failure after the file opened is raised, so that a test states its
  // code in one line.
  Result<FileTitle> Read(const std::string& path) {
    Result<FileTitle> read = ReadFileTitle(file_, path, {.show = [this](const std::string& title) {
                                             shown_.push_back(title);
                                             open_while_shown_ = file_.IsOpen();
                                           }});
    if (read.ok() && !read->completion.ok()) Raise(read->completion.failure());
    return read;
  }

  TempDir dir_;
  FileRecord file_;
  // Grows with each Read in a test, so a loop that expects exactly one title per case has to clear
  // it first.
  std::vector<std::string> shown_;
  // Keeps its last value between cases, so it only says something about a case when shown_ proves
  // that the callback ran.
  bool open_while_shown_ = false;
};

TEST_F(FileTitleTest, ReadsTheImageAtTheFirstByteAndShowsItWhileTheFileIsOpen) {
  Bytes no_signature = MakeImage({.title_block = "NO SIGNATURE"});
  no_signature[0] = 'X';
  const struct {
    const char* name;
    Bytes file;
    std::string title;
  } cases[] = {
      {"title block", MakeImage({.title_block = "  Lunar Rally  "}), "Lunar Rally"},
      {"one character kept", MakeImage({.title_block = "Q"}), "Q"},
      {"no signature needed", no_signature, "NO SIGNATURE"},
      {"no CHR data, no title block", MakeImage({.chr_count = 0, .title_block = std::nullopt}), ""},
  };
  for (const auto& c : cases) {
    shown_.clear();
    const Result<FileTitle> read = Read(Write(c.file));
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(read->title, c.title) << c.name;
    EXPECT_EQ(shown_, std::vector<std::string>{c.title}) << c.name;
    EXPECT_TRUE(open_while_shown_) << c.name;
    EXPECT_FALSE(file_.IsOpen()) << c.name;
  }
  // Without a shower the title is only returned.
  EXPECT_EQ(ReadFileTitle(file_, Write(MakeImage({.title_block = "PLAIN"})))->title, "PLAIN");
}

TEST_F(FileTitleTest, AFileThatCannotBeOpenedIsAnOutcome) {
  std::filesystem::create_directory(dir_.File("folder"));
  for (const auto& [path, io_code] : {std::pair{dir_.File("missing.nes"), kFileNotFound},
                                      std::pair{dir_.File("folder"), kFileAccessDenied}}) {
    const Result<FileTitle> read = Read(path);
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_EQ(IoCode(read.failure()), io_code) << path;
    EXPECT_TRUE(shown_.empty()) << path;
    EXPECT_FALSE(file_.IsOpen()) << path;
  }
}

// The error goes on, nothing is shown, and the file is closed.
TEST_F(FileTitleTest, ErrorsCloseTheFile) {
  const struct {
    const char* name;
    Bytes file;
    int code;
  } cases[] = {
      {"shorter than 6 bytes", {'N', 'E', 'S', 0x1A, 1}, kReadBeyondEndOfFile},
      {"internal title area before the file",
       MakeImage({.prg_count = 0, .chr_count = 0, .title_block = std::nullopt}), kNegativeSeek},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.file);
    EXPECT_EQ(IoErrorCodeOf([&] { static_cast<void>(Read(path)); }), c.code) << c.name;
    EXPECT_TRUE(shown_.empty()) << c.name;
    EXPECT_FALSE(file_.IsOpen()) << c.name;
  }

  const std::string huge = dir_.File("huge.nes");
  testing::WriteFileOf2GiB(huge, MakeImage({}));
  EXPECT_EQ(IoErrorMessageOf([&] { static_cast<void>(Read(huge)); }), "File too large");
  EXPECT_FALSE(file_.IsOpen());

  // An error while the title is shown closes the file too.
  try {
    static_cast<void>(ReadFileTitle(file_, Write(MakeImage({})), {.show = [](const std::string&) {
                                      throw std::runtime_error("box failed");
                                    }}));
    ADD_FAILURE() << "no error from the shower";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "box failed");
  }
  EXPECT_FALSE(file_.IsOpen());
}

}  // namespace
}  // namespace kestrix

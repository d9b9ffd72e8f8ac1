#include "extract/image_extractor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "hostile/shrinking_pack_file.h"
#include "pack/catalogue_scan.h"
#include "pack/list_pack.h"
#include "pack/pack_layout.h"
#include "pack/signature_index.h"
#include "pack_builder/pack_builder.h"
#include "support/file_size_limit.h"
#include "support/io_error.h"
#include "support/recording_platform.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::CodeOf;
using testing::ImageRecipe;
using testing::PackBuilder;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::size_t kBlock = static_cast<std::size_t>(kExtractBlockLength);
// Where the second block starts, counted from the image offset.
constexpr std::size_t kSecondBlock = kBlock - kSignatureLength;

const char kSignature[] = "NES\x1A";

// length bytes of bytes from from on, fewer where bytes end first.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t length) {
  const std::size_t end = std::min(bytes.size(), from + length);
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// The signatures a scan of the pack at pack_path takes.
SignatureIndex ScannedSignatures(const std::string& pack_path) {
  SignatureIndex signatures;
  FileRecord pack;
  GameList list;
  ScanHost host;
  EXPECT_TRUE(ListPack(pack, pack_path, list, host, &signatures).ok());
  return signatures;
}

// A pack of three named images around the image under test, whose offset is
// the middle one of ImageOffsets().
PackBuilder PackAround(const ImageRecipe& image) {
  PackBuilder pack;
  pack.Name("FIRST").Name("MIDDLE").Name("LAST").EndRecord().Gap(50);
  pack.Image({.prg_count = 1, .chr_count = 1, .data_seed = 2})
      .Image(image)
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 4});
  return pack;
}

// "d/" count times: short folder names, long path.
std::string LongPath(int count) {
  std::string path;
  for (int i = 0; i < count; ++i) path += "d/";
  return path;
}

class ImageExtractorTest : public ::testing::Test {
 protected:
  std::string OutputPath() const { return dir_.File("game.nes"); }

  // Writes pack, extracts the image at offset into output_path and returns
  // the code of the I/O error of a copy that failed, 0 for none; an output
  // refused is refused_, with 0.
  int Extract(const Bytes& pack, std::int64_t offset, const std::string& output_path) {
    WriteFile(pack_path_, pack);
    refused_.reset();
    const Result<ExtractOutcome> extracted =
        ExtractImage(pack_file_, pack_path_, output_path, static_cast<std::int32_t>(offset));
    if (extracted) {
      result_ = extracted->result;
      return 0;
    }
    // A failure that names the output, but for a write cut short, is its
    // refusal.
    if (extracted.failure().path == OutputFileName(output_path) &&
        extracted.failure().kind != FailureKind::kDiskFull) {
      refused_ = extracted.failure();
      return 0;
    }
    return IoCode(extracted.failure());
  }
  int Extract(const Bytes& pack, std::int64_t offset) {
    return Extract(pack, offset, OutputPath());
  }

  // Every way out leaves the pack closed and the default cursor.
  void ExpectCleanedUp(const std::string& context) {
    EXPECT_FALSE(pack_file_.IsOpen()) << context;
    EXPECT_FALSE(platform_.busy) << context;
  }

  TempDir dir_;
  std::string pack_path_ = dir_.File("pack.bin");
  testing::RecordingPlatform platform_;
  FileRecord pack_file_;
  ExtractResult result_ = ExtractResult::kWritten;
  std::optional<Failure> refused_;
};

TEST_F(ImageExtractorTest, CopiesAnImageFromTheMiddleOfAPack) {
  const PackBuilder pack = PackAround({.prg_count = 2, .chr_count = 1, .data_seed = 3});
  const std::size_t offset = pack.ImageOffsets()[1];

  ASSERT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(offset)), 0);

  EXPECT_EQ(result_, ExtractResult::kWritten);
  const Bytes output = ReadWholeFile(OutputPath());
  EXPECT_EQ(output.size(), 41'104u);
  EXPECT_EQ(output, Slice(pack.Data(), offset, 41'104));  // the next image is left out
  EXPECT_EQ(platform_.events, (std::vector<std::string>{"busy", "default"}));
  ExpectCleanedUp("middle image");
}

TEST_F(ImageExtractorTest, CopiesImagesOfSeveralBlocksFollowedDirectlyByTheNextImage) {
  struct Case {
    int prg, chr;
    std::size_t length;
  } cases[] = {
      {16, 16, 393'360},      // two blocks; the next signature is 129,172 bytes into the second
      {32, 0, 524'432},       // two blocks, the second nearly full
      {40, 0, 655'504},       // three blocks
      {255, 255, 6'267'024},  // the largest image there is
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.prg) + "/" + std::to_string(c.chr);
    const PackBuilder pack =
        PackAround({.prg_count = c.prg, .chr_count = c.chr, .data_seed = 9, .random_data = true});
    const std::size_t offset = pack.ImageOffsets()[1];
    ASSERT_EQ(pack.ImageOffsets()[2], offset + c.length) << name;

    ASSERT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(offset)), 0) << name;

    EXPECT_EQ(ReadWholeFile(OutputPath()), Slice(pack.Data(), offset, c.length)) << name;
    ExpectCleanedUp(name);
  }
}

// A signature is looked for in every block after the first: one found there
// ends the copy right before it, while the first block is only bounded by the
// image length.
TEST_F(ImageExtractorTest, ASignatureBeyondTheFirstBlockEndsTheCopy) {
  struct Case {
    int prg;
    std::size_t signature_at;  // from the image offset
    std::size_t expected;
  } cases[] = {
      {16, 300'000, 300'000},
      {16, kBlock, kBlock},  // right after the first block
      {16, kBlock + 1, kBlock + 1},
      // At the start of the second block or across the two: the first block
      // is already written whole, and a step back never shortens the output.
      {16, kSecondBlock, kBlock},
      {16, kBlock - 2, kBlock},
      {16, 393'359, 393'359},                              // starts on the image's last byte
      {16, 100, 393'360},                                  // inside the first block: copied along
      {16, kSecondBlock - 1, 393'360},                     // seen whole by neither block
      {40, 2 * kSecondBlock + 10, 2 * kSecondBlock + 10},  // in the third block
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.prg) + " at " + std::to_string(c.signature_at);
    PackBuilder pack;
    pack.Name("ONLY").EndRecord().Gap(7);
    pack.Image({.prg_count = c.prg, .chr_count = 16, .data_seed = 5, .random_data = true}).Gap(16);
    const std::size_t offset = pack.ImageOffsets()[0];
    pack.Patch(offset + c.signature_at, std::string(kSignature, 4));

    ASSERT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(offset)), 0) << name;

    EXPECT_EQ(ReadWholeFile(OutputPath()), Slice(pack.Data(), offset, c.expected)) << name;
    ExpectCleanedUp(name);
  }
}

TEST_F(ImageExtractorTest, APackCutShortEndsTheCopyAtItsEnd) {
  struct Case {
    int prg, chr;
    std::size_t kept;  // bytes of the image left in the pack
  } cases[] = {
      {2, 1, 41'104 - 100},
      {16, 16, 393'360 - 100},  // ends in the second block
      {16, 16, kBlock},         // ends with the first block
      {16, 16, kBlock + 1},     // one byte into the second block
      {40, 0, 655'504 - 100},   // ends in the third block
      {0, 0, 6},                // only the two counts
  };
  for (const Case& c : cases) {
    const std::string name =
        std::to_string(c.prg) + "/" + std::to_string(c.chr) + " kept " + std::to_string(c.kept);
    PackBuilder pack;
    pack.Name("ONLY").EndRecord().Gap(3);
    pack.Image({.prg_count = c.prg, .chr_count = c.chr, .data_seed = 8, .random_data = true});
    const std::size_t offset = pack.ImageOffsets()[0];
    Bytes cut = Slice(pack.Data(), 0, offset + c.kept);

    ASSERT_EQ(Extract(cut, static_cast<std::int64_t>(offset)), 0) << name;

    EXPECT_EQ(result_, ExtractResult::kWritten) << name;
    EXPECT_EQ(ReadWholeFile(OutputPath()), Slice(cut, offset, c.kept)) << name;
    ExpectCleanedUp(name);
  }
}

// Another program cuts the pack while an image is copied. The read that then
// comes up short of the end the pack had when it was opened raises "Read
// beyond end of file", and the output keeps the blocks written before it.
TEST_F(ImageExtractorTest, APackCutDuringTheCopyRaisesAndKeepsTheBlocksWritten) {
  PackBuilder pack;
  pack.Name("ONLY").EndRecord().Gap(5);
  pack.Image({.prg_count = 40, .chr_count = 0, .data_seed = 11, .random_data = true});
  pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 12});
  const std::size_t offset = pack.ImageOffsets()[0];
  const std::size_t length = ImageLengthFor(40, 0);  // three blocks
  const std::size_t two_blocks = kSecondBlock + kBlock;
  struct Case {
    std::size_t cut;  // the pack's length after the first block was read
    std::size_t kept;
    int code;
  } cases[] = {
      {0, kBlock, kReadBeyondEndOfFile},
      {offset + 100, kBlock, kReadBeyondEndOfFile},
      {offset + kBlock, kBlock, kReadBeyondEndOfFile},  // only the overlap left to read
      {offset + kBlock + 1000, kBlock, kReadBeyondEndOfFile},
      {offset + two_blocks, two_blocks, kReadBeyondEndOfFile},
      // The image is whole, but the block asked for after it is not.
      {offset + length + 10, two_blocks, kReadBeyondEndOfFile},
      {pack.Size(), length, 0},  // nothing cut off
  };
  for (const Case& c : cases) {
    const std::string name = "cut at " + std::to_string(c.cut);
    WriteFile(pack_path_, pack.Data());
    testing::ShrinkingPackFile shrinking(static_cast<std::int64_t>(c.cut));
    int code = 0;
    try {
      code = CodeOf(
          ExtractImage(shrinking, pack_path_, OutputPath(), static_cast<std::int32_t>(offset)));
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << name << ": " << error.what();
      continue;
    }

    EXPECT_EQ(code, c.code) << name;
    EXPECT_TRUE(shrinking.Cut()) << name;
    EXPECT_EQ(ReadWholeFile(OutputPath()), Slice(pack.Data(), offset, c.kept)) << name;
    EXPECT_FALSE(shrinking.IsOpen()) << name;
    EXPECT_FALSE(platform_.busy) << name;
  }
}

// A pack's file record whose file is cut to a given length right before the
// copy is handed to the system, after the pack was opened.
class CutBeforeCopyFile : public FileRecord {
 public:
  explicit CutBeforeCopyFile(std::int64_t cut) : cut_(cut) {}
  std::int64_t CopyTo(FileRecord& output, std::int64_t count) override {
    fs::resize_file(Path(), static_cast<std::uintmax_t>(cut_));
    return FileRecord::CopyTo(output, count);
  }

 private:
  std::int64_t cut_;
};

// The copy made in one piece from the scan's signatures: a pack cut while it
// is copied raises "Read beyond end of file" as the reading copy does, and
// the output keeps what the system copied before the end it met.
TEST_F(ImageExtractorTest, APackCutDuringACopyFromTheIndexRaises) {
  PackBuilder pack;
  pack.Name("ONLY").EndRecord().Gap(5);
  pack.Image({.prg_count = 40, .chr_count = 0, .data_seed = 11, .random_data = true});
  pack.Image({.prg_count = 1, .chr_count = 0, .data_seed = 12});
  const std::size_t offset = pack.ImageOffsets()[0];
  const std::size_t length = ImageLengthFor(40, 0);
  struct Case {
    std::size_t cut;
    int code;
  } cases[] = {
      {offset + 100, kReadBeyondEndOfFile},
      {offset + kBlock + 1000, kReadBeyondEndOfFile},
      {offset + length - 1, kReadBeyondEndOfFile},
      {offset + length, 0},  // the image is whole
      {pack.Size(), 0},
  };
  for (const Case& c : cases) {
    const std::string name = "cut at " + std::to_string(c.cut);
    WriteFile(pack_path_, pack.Data());
    const SignatureIndex signatures = ScannedSignatures(pack_path_);
    CutBeforeCopyFile cut_file(static_cast<std::int64_t>(c.cut));

    const int code = CodeOf(ExtractImage(cut_file, pack_path_, OutputPath(),
                                         static_cast<std::int32_t>(offset), &signatures));

    EXPECT_EQ(code, c.code) << name;
    EXPECT_EQ(ReadWholeFile(OutputPath()),
              Slice(pack.Data(), offset, std::min(length, c.cut - offset)))
        << name;
    EXPECT_FALSE(cut_file.IsOpen()) << name;
    EXPECT_FALSE(platform_.busy) << name;
  }
}

// The pack is replaced between the scan and the extract by one of the same
// size whose late signature lies elsewhere: the copy follows the new bytes,
// byte for byte as a copy without the scan's signatures.
TEST_F(ImageExtractorTest, APackReplacedSinceTheScanIsCopiedAsItIsNow) {
  const auto build = [](std::size_t signature_at) {
    PackBuilder pack;
    pack.Name("ONLY").EndRecord().Gap(7);
    pack.Image({.prg_count = 40, .chr_count = 0, .data_seed = 5, .random_data = true}).Gap(16);
    pack.Patch(pack.ImageOffsets()[0] + signature_at, std::string(kSignature, 4));
    return pack;
  };
  const PackBuilder scanned = build(300'000);
  const PackBuilder now = build(500'000);
  ASSERT_EQ(scanned.Size(), now.Size());
  const std::size_t offset = now.ImageOffsets()[0];
  const std::string replacement = dir_.File("new.bin");

  struct Case {
    const char* name;
    std::function<void()> replace;
  } cases[] = {
      {"a new file moved over it",
       [&] {
         WriteFile(replacement, now.Data());
         fs::rename(replacement, pack_path_);
       }},
      // Written over in place: the modification time moves on, here set
      // a second on, since the system's clock may not tick between the
      // writes.
      {"written over in place",
       [&] {
         struct stat before {};
         ASSERT_EQ(::stat(pack_path_.c_str(), &before), 0);
         WriteFile(pack_path_, now.Data());
         const struct timespec times[2] = {before.st_atim,
                                           {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
         ASSERT_EQ(::utimensat(AT_FDCWD, pack_path_.c_str(), times, 0), 0);
       }},
  };
  for (const Case& c : cases) {
    WriteFile(pack_path_, scanned.Data());
    const SignatureIndex signatures = ScannedSignatures(pack_path_);
    c.replace();

    ASSERT_EQ(CodeOf(ExtractImage(pack_file_, pack_path_, OutputPath(),
                                  static_cast<std::int32_t>(offset), &signatures)),
              0)
        << c.name;

    EXPECT_EQ(ReadWholeFile(OutputPath()), Slice(now.Data(), offset, 500'000)) << c.name;
  }
}

TEST_F(ImageExtractorTest, AHeaderCutShortRaisesAndLeavesAnEmptyOutput) {
  const PackBuilder pack = PackAround({.prg_count = 1, .chr_count = 1});
  const auto size = static_cast<std::int64_t>(pack.Size());
  struct Case {
    std::int64_t offset;
    int code;
  } cases[] = {
      {size - 3, kReadBeyondEndOfFile},
      {size - 5, kReadBeyondEndOfFile},  // byte 4 there, byte 5 not
      {size, kReadBeyondEndOfFile},
      {size + 1000, kReadBeyondEndOfFile},
      {-1, kNegativeSeek},  // an Offset cell of FFFFFFFF
  };
  for (const Case& c : cases) {
    const std::string name = "offset " + std::to_string(c.offset);
    WriteFile(OutputPath(), Bytes(10, 0xEE));

    EXPECT_EQ(Extract(pack.Data(), c.offset), c.code) << name;

    EXPECT_TRUE(fs::exists(OutputPath())) << name;
    EXPECT_EQ(fs::file_size(OutputPath()), 0u) << name;
    EXPECT_EQ(platform_.beeps, 0) << name;
    ExpectCleanedUp(name);
  }
}

TEST(OutputFileNameTest, GivesOtherExtensionsNesInTheirPlace) {
  struct Case {
    const char* path;
    const char* written;
  } cases[] = {
      {"/OUT/GAME.BIN", "/OUT/GAME.NES"},
      {"/OUT/GAME.nes", "/OUT/GAME.nes"},
      {"/OUT/ROAD RACER", "/OUT/ROAD RACER"},
      {"/OUT/DR. ROBO", "/OUT/DR.NES"},
      {"/OUT/ROAD RACER. 2", "/OUT/ROAD RACER.NES"},
      {"/OUT/GAME.", "/OUT/GAME.NES"},
      {"/OUT.V1/GAME.V1", "/OUT.V1/GAME.NES"},
      {"/OUT.V1/GAME", "/OUT.V1/GAME"},  // a dot in a folder makes no extension
      {"/OUT/game.NeS", "/OUT/game.NeS"},
      {"/OUT/.nes", "/OUT/.nes"},
      {"/OUT/", "/OUT/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OutputFileName(c.path), c.written) << c.path;
}

TEST_F(ImageExtractorTest, WritesUnderTheDerivedNameAndReplacesAnExistingFile) {
  const PackBuilder pack = PackAround({.prg_count = 1, .chr_count = 1, .data_seed = 6});
  const std::size_t offset = pack.ImageOffsets()[1];
  const std::size_t length = ImageLengthFor(1, 1);
  WriteFile(dir_.File("GAME.NES"), Bytes(1'000'000, 0xEE));  // longer than the image

  ASSERT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(offset), dir_.File("GAME.BIN")), 0);

  EXPECT_FALSE(fs::exists(dir_.File("GAME.BIN")));
  EXPECT_EQ(ReadWholeFile(dir_.File("GAME.NES")), Slice(pack.Data(), offset, length));
  EXPECT_EQ(platform_.beeps, 0);
}

TEST_F(ImageExtractorTest, RefusesToWriteOverThePackThroughAnySpelling) {
  const PackBuilder pack = PackAround({.prg_count = 1, .chr_count = 1});
  pack_path_ = dir_.File("CARTS.NES");
  const std::string folder_name = dir_.path().filename().string();
  WriteFile(pack_path_, pack.Data());
  fs::create_symlink(pack_path_, dir_.File("link.nes"));
  fs::create_hard_link(pack_path_, dir_.File("hard"));
  const std::string spellings[] = {
      pack_path_,
      dir_.File("./CARTS.NES"),
      dir_.File("../" + folder_name + "/CARTS.NES"),
      dir_.File("CARTS.BIN"),  // the name rule leads there
      dir_.File("link.nes"),
      dir_.File("hard"),
  };
  for (const std::string& output : spellings) {
    platform_.beeps = 0;
    platform_.events.clear();

    EXPECT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(pack.ImageOffsets()[1]), output), 0);

    EXPECT_TRUE(refused_) << output;
    EXPECT_TRUE(platform_.events.empty()) << output;  // the front end beeps
    EXPECT_EQ(ReadWholeFile(pack_path_), pack.Data()) << output;
    ExpectCleanedUp(output);
  }
}

TEST_F(ImageExtractorTest, AnOutputThatCannotBeCreatedIsRefusedAndWritesNothing) {
  const PackBuilder pack = PackAround({.prg_count = 1, .chr_count = 1});
  const std::string cases[] = {
      dir_.File("missing/game.nes"),
      dir_.path().string() + "/",        // an empty name: the folder itself
      dir_.File(std::string(300, 'n')),  // a name too long for the file system
      dir_.File(LongPath(2100) + "x"),   // a path too long for the system
      dir_.File("pack.bin/game.nes"),    // a file taken for a folder
  };
  for (const std::string& output : cases) {
    const std::string name = output.substr(0, 80);
    platform_.beeps = 0;
    platform_.events.clear();

    EXPECT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(pack.ImageOffsets()[1]), output), 0)
        << name;

    EXPECT_TRUE(refused_) << name;
    EXPECT_TRUE(platform_.events.empty()) << name;  // the front end beeps
    ExpectCleanedUp(name);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

// An output name held by a link gets a new file of its own: neither the file
// a link leads to, nor a dangling link's target, nor a hard link's other name
// is ever written.
TEST_F(ImageExtractorTest, AnOutputNameHeldByALinkGetsAFileOfItsOwn) {
  const PackBuilder pack = PackAround({.prg_count = 2, .chr_count = 1, .data_seed = 13});
  const std::size_t offset = pack.ImageOffsets()[1];
  const TempDir outside;
  const std::string guard = outside.File("guard.bin");
  const Bytes guarded(5000, 0x5A);
  WriteFile(guard, guarded);
  const std::string nowhere = outside.File("made-through-a-link");
  const std::string output = OutputPath();
  const struct {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"symbolic link", [&] { fs::create_symlink(guard, output); }},
      {"dangling link", [&] { fs::create_symlink(nowhere, output); }},
      {"hard link", [&] { fs::create_hard_link(guard, output); }},
  };
  for (const auto& c : cases) {
    fs::remove(output);
    c.plant();

    ASSERT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(offset)), 0) << c.name;

    EXPECT_EQ(result_, ExtractResult::kWritten) << c.name;
    EXPECT_EQ(platform_.beeps, 0) << c.name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output))) << c.name;
    EXPECT_EQ(fs::hard_link_count(output), 1u) << c.name;
    EXPECT_EQ(ReadWholeFile(output), Slice(pack.Data(), offset, 41'104)) << c.name;
    EXPECT_EQ(ReadWholeFile(guard), guarded) << c.name;
    EXPECT_EQ(fs::hard_link_count(guard), 1u) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere))) << c.name;
    ExpectCleanedUp(c.name);
  }
}

// A folder or a FIFO at the output name is no file to replace: the row
// cannot be written, and what stands there stays.
TEST_F(ImageExtractorTest, AFolderOrFifoAtTheOutputNameIsRefused) {
  const PackBuilder pack = PackAround({.prg_count = 1, .chr_count = 1});
  const std::string folder = dir_.File("FOLDER.NES");
  const std::string fifo = dir_.File("FIFO.NES");
  fs::create_directory(folder);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& output : {folder, fifo}) {
    platform_.beeps = 0;
    platform_.events.clear();

    EXPECT_EQ(Extract(pack.Data(), static_cast<std::int64_t>(pack.ImageOffsets()[1]), output), 0);

    EXPECT_TRUE(refused_) << output;
    EXPECT_TRUE(platform_.events.empty()) << output;  // the front end beeps
    ExpectCleanedUp(output);
  }
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST_F(ImageExtractorTest, APackThatCannotBeOpenedIsRefusedAndCreatesNothing) {
  fs::create_directory(dir_.File("folder"));
  for (const std::string& pack_path : {dir_.File("missing.bin"), dir_.File("folder")}) {
    platform_.beeps = 0;

    const Result<ExtractOutcome> extracted = ExtractImage(pack_file_, pack_path, OutputPath(), 0);

    ASSERT_FALSE(extracted.ok()) << pack_path;
    EXPECT_EQ(extracted.failure().path, pack_path);
    EXPECT_EQ(platform_.beeps, 0) << pack_path;  // the front end beeps
    EXPECT_FALSE(fs::exists(OutputPath())) << pack_path;
    EXPECT_FALSE(pack_file_.IsOpen()) << pack_path;
  }
}

// Runs in a child process: extracts with files limited to limit bytes, so
// the system takes fewer bytes than asked, as on a full disk. Exits with 0
// when that raised "Disk full" and the clean-up ran.
// With signatures, the copy is made in one piece from them.
[[noreturn]] void ExtractUnderSizeLimit(const std::string& pack_path,
                                        const std::string& output_path, std::size_t offset,
                                        std::uint64_t limit, const SignatureIndex* signatures) {
  testing::RecordingPlatform platform;
  testing::LimitFileSize(limit);
  FileRecord pack_file;
  const Result<ExtractOutcome> extracted = ExtractImage(
      pack_file, pack_path, output_path, static_cast<std::int32_t>(offset), signatures);
  if (!extracted) std::fprintf(stderr, "raised %s\n", Reason(extracted.failure()).c_str());
  const bool cleaned_up = !pack_file.IsOpen() && !platform.busy;
  std::_Exit(!extracted && IoCode(extracted.failure()) == kDiskFull && cleaned_up ? 0 : 1);
}

TEST(ImageExtractorDeathTest, AShortWriteIsDiskFullAndKeepsWhatWasWritten) {
  // The child must see the parent's folder, so it is forked, not started anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const bool from_index : {false, true}) {
    for (const std::uint64_t limit : {100'000u, 300'000u}) {
      const std::string name =
          std::string(from_index ? "from the index" : "read") + ", limit " + std::to_string(limit);
      TempDir dir;
      PackBuilder pack;
      pack.Name("ONLY").EndRecord();
      pack.Image({.prg_count = 16, .chr_count = 16, .data_seed = 3, .random_data = true});
      const std::string pack_path = dir.File("pack.bin");
      const std::string output_path = dir.File("game.nes");
      WriteFile(pack_path, pack.Data());
      const std::size_t offset = pack.ImageOffsets()[0];
      const SignatureIndex signatures = ScannedSignatures(pack_path);

      EXPECT_EXIT(ExtractUnderSizeLimit(pack_path, output_path, offset, limit,
                                        from_index ? &signatures : nullptr),
                  ::testing::ExitedWithCode(0), "raised Disk full")
          << name;

      EXPECT_EQ(ReadWholeFile(output_path), Slice(pack.Data(), offset, limit)) << name;
      EXPECT_EQ(ReadWholeFile(pack_path), pack.Data()) << name;
    }
  }
}

}  // namespace
}  // namespace kestrix

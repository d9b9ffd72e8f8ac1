#include "pack/image_file_check.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "common/file_record.h"
#include "ident/image_description.h"
#include "pack/file_title.h"
#include "pack_builder/pack_builder.h"
#include "support/io_error.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;

TEST(ImageFileCheckTest, LooksForTheSignatureAtTheStart) {
  // Only the first four bytes decide, so a signature with no header after it still passes, and the
  // match is case-sensitive.
  const struct Case {
    const char* name;
    Bytes bytes;
    bool image;
  } cases[] = {
      {"an image", testing::MakeImage({}), true},
      {"a signature alone", {'N', 'E', 'S', 0x1A}, true},
      {"one byte short", {'N', 'E', 'S'}, false},
      {"empty", {}, false},
      {"lower case", {'n', 'e', 's', 0x1A, 1, 1}, false},
      {"a pack, names first", {'G', 'A', 'M', 'E', ' ', ' '}, false},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File("file");
    testing::WriteFile(path, c.bytes);
    FileRecord file;
    file.Bind(path);
    ASSERT_FALSE(file.OpenForReading()) << c.name;
    EXPECT_EQ(StartsWithImageSignature(file), c.image) << c.name;
    // The position has to be 0 even after a failed or short read, so that a caller can go on to
    // read the header from the same open.
    EXPECT_EQ(file.Position(), 0) << c.name;
  }
}

// The title and the description of a single file check it in the one open.
TEST(ImageFileCheckTest, SingleFileCommandsRefuseWhatIsNoImage) {
  testing::TempDir dir;
  const std::string path = dir.File("pack.bin");
  testing::WriteFile(path, {'G', 'A', 'M', 'E', ' ', ' '});
  FileRecord file;
  const Result<FileTitle> title = ReadFileTitle(file, path, {.require_signature = true});
  ASSERT_FALSE(title.ok());
  EXPECT_EQ(title.failure().kind, FailureKind::kNotAnImage);
  EXPECT_EQ(Describe(title.failure()),
            path + ": not an iNES image (it does not start with \"NES\" 1A)");
  EXPECT_FALSE(file.IsOpen());
  const Result<FileDescription> no_image = DescribeImageFile(path);
  ASSERT_FALSE(no_image.ok());
  EXPECT_EQ(no_image.failure().kind, FailureKind::kNotAnImage);

  const Result<FileDescription> missing = DescribeImageFile(dir.File("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(IoCode(missing.failure()), kFileNotFound);
  const Result<FileDescription> folder = DescribeImageFile(dir.path().string());
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.failure().kind, FailureKind::kNotAnImage);
}

}  // namespace
}  // namespace kestrix

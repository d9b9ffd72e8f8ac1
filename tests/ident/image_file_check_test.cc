#include "ident/image_file_check.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::Bytes;

TEST(ImageFileCheckTest, LooksForTheSignatureAtTheStart) {
  const struct Case {
    const char* name;
    Bytes bytes;
    ImageFileStatus status;
  } cases[] = {
      {"an image", testing::MakeImage({}), ImageFileStatus::kImage},
      {"a signature alone", {'N', 'E', 'S', 0x1A}, ImageFileStatus::kImage},
      {"one byte short", {'N', 'E', 'S'}, ImageFileStatus::kNoSignature},
      {"empty", {}, ImageFileStatus::kNoSignature},
      {"lower case", {'n', 'e', 's', 0x1A, 1, 1}, ImageFileStatus::kNoSignature},
      {"a pack, names first", {'G', 'A', 'M', 'E', ' ', ' '}, ImageFileStatus::kNoSignature},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File("file");
    testing::WriteFile(path, c.bytes);
    const ImageFileCheck check = CheckImageFile(path);
    EXPECT_EQ(check.status, c.status) << c.name;
    EXPECT_EQ(check.io_code, 0) << c.name;
  }
  const ImageFileCheck missing = CheckImageFile(dir.File("missing"));
  EXPECT_EQ(missing.status, ImageFileStatus::kCannotOpen);
  EXPECT_EQ(missing.io_code, kFileNotFound);
  EXPECT_EQ(CheckImageFile(dir.path().string()).status, ImageFileStatus::kCannotOpen);
}

}  // namespace
}  // namespace kestrix

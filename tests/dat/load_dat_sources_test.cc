// The DATs a command is given, path after path.
#include "dat/load_dat_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dat/dat_library.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  testing::WriteFile(path, testing::Bytes(text.begin(), text.end()));
}

std::string Logiqx(const std::string& name) {
  return testing::LogiqxDat(name, {{"A", {{"A.nes", "size=\"16\" crc=\"12345678\""}}}});
}

// Each path's DATs follow those before them in the library and its failures
// stay with it; a DAT that cannot be read keeps none of the others out, and
// the first failure is the first path's that has one.
TEST(LoadDatSourcesTest, KeepsEachPathsDatsAndFailuresInOrder) {
  testing::TempDir dir;
  WriteText(dir.File("first.dat"), Logiqx("First"));
  std::filesystem::create_directory(dir.File("folder"));
  WriteText(dir.File("folder/a.dat"), "<datafile><game name=\"A\">");
  WriteText(dir.File("folder/b.dat"), Logiqx("Second"));
  WriteText(dir.File("folder/c.xml"), Logiqx("Third"));
  const std::string missing = dir.File("missing.dat");

  DatLibrary dats;
  dats.Add(DatFile());
  const DatSourcesLoaded load =
      LoadDatSources({dir.File("first.dat"), dir.File("folder"), missing}, dats);
  EXPECT_TRUE(load.completion.ok());
  ASSERT_EQ(load.sources.size(), 3u);
  ASSERT_EQ(dats.Dats().size(), 4u);
  EXPECT_EQ(dats.Dats()[1].Name(), "First");
  EXPECT_EQ(dats.Dats()[3].Name(), "Third");

  const struct Case {
    std::size_t first_dat, end_dat;
    std::vector<std::string> failures;  // the paths the failures name
  } cases[] = {
      {1, 2, {}},
      {2, 4, {dir.File("folder/a.dat")}},
      {4, 4, {missing}},
  };
  for (std::size_t s = 0; s < std::size(cases); ++s) {
    const DatSourceLoaded& source = load.sources[s];
    EXPECT_EQ(source.first_dat, cases[s].first_dat) << s;
    EXPECT_EQ(source.end_dat, cases[s].end_dat) << s;
    std::vector<std::string> paths;
    for (const Failure& failure : source.failures) paths.push_back(failure.path);
    EXPECT_EQ(paths, cases[s].failures) << s;
  }
  EXPECT_EQ(load.sources[1].failures.at(0).kind, FailureKind::kBadDat);
  EXPECT_EQ(load.sources[2].failures.at(0).kind, FailureKind::kFileNotFound);
  ASSERT_NE(FirstDatFailure(load), nullptr);
  EXPECT_EQ(FirstDatFailure(load), &load.sources[1].failures[0]);

  DatLibrary good;
  EXPECT_EQ(FirstDatFailure(LoadDatSources({dir.File("first.dat")}, good)), nullptr);
}

}  // namespace
}  // namespace kestrix

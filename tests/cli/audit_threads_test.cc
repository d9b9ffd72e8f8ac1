// audit reads loose files and archives on every core it may use; what it
// tells never depends on how many: the same output, messages, exit code and
// fixdat on one processor as on two, for copies of the same games spread
// over a folder tree, zips, a pack inside a zip and a damaged zip.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_fixtures.h"
#include "cli/cli_runner.h"
#include "digest/rom_digest.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::Bytes;
using testing::Cli;
using testing::ProgramResult;

constexpr int kGames = 12;
constexpr int kTreeOnly = 20;  // seeds of the games the tree alone holds
constexpr int kBare = 21;
constexpr std::size_t kDeclared = 16 + 16384 + 8192;

Bytes GameImage(int game) {
  return testing::MakeImage(
      {.prg_count = 1, .chr_count = 1, .data_seed = static_cast<std::uint32_t>(40 + game)});
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The processors this process may run on.
cpu_set_t Allowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  EXPECT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  return allowed;
}

// Runs run with the programs it starts bound to the first count processors
// of allowed, as taskset would.
ProgramResult OnProcessors(int count, const cpu_set_t& allowed,
                           const std::function<ProgramResult()>& run) {
  cpu_set_t fewer;
  CPU_ZERO(&fewer);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &fewer);
      ++taken;
    }
  }
  EXPECT_EQ(::sched_setaffinity(0, sizeof fewer, &fewer), 0);
  ProgramResult result = run();
  EXPECT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
  return result;
}

TEST(AuditThreadsTest, OneProcessorAndTwoTellTheSame) {
  const cpu_set_t allowed = Allowed();
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: nothing to compare";
  testing::TempDir dir;
  // The DAT: the games of the zips, one only the tree holds, a headerless
  // one, and one that no input holds.
  std::vector<testing::DatGameText> games;
  const auto add_game = [&](const std::string& name, int seed) {
    const Bytes image = GameImage(seed);
    const RomHashes hashes = HashRom(std::span(image).first(kDeclared));
    games.push_back({name,
                     {{name + ".nes", "size=\"" + std::to_string(kDeclared - 16) + "\" sha1=\"" +
                                          hashes.sha1 + "\""}}});
  };
  for (int g = 0; g < kGames; ++g) add_game("Game " + std::to_string(g), g);
  add_game("Tree Only", kTreeOnly);
  add_game("Bare", kBare);
  games.push_back({"Missing", {{"Missing.nes", "size=\"16\" crc=\"12345678\""}}});
  const std::string dat = dir.File("set.dat");
  const std::string dat_text = testing::LogiqxDat("Set", games);
  testing::WriteFile(dat, Bytes(dat_text.begin(), dat_text.end()));

  // Zips: game g first in zip g, and again in every third after it, among
  // notes; zip 5 holds game 5 first in a pack. The source told for a game is
  // where it was found first, so zips told out of order tell other sources.
  std::filesystem::create_directories(dir.File("zips"));
  for (int z = 0; z < kGames; ++z) {
    std::vector<testing::ZipMember> members;
    if (z == 5) {
      testing::PackBuilder pack;
      pack.Name("FIVE").EndRecord().Raw(GameImage(5));
      members.push_back({"pack.bin", std::string(pack.Data().begin(), pack.Data().end())});
    }
    for (int g = z; g >= 0; g -= 3) {
      const Bytes image = GameImage(g);
      members.push_back(
          {"g" + std::to_string(g) + ".nes", std::string(image.begin(), image.end())});
      members.push_back({"readme" + std::to_string(g) + ".txt", "notes"});
    }
    char name[16];
    std::snprintf(name, sizeof name, "z%02d.zip", z);
    testing::WriteZip(dir.File("zips/") + name, members);
    // Damaged zips among them, told in their place.
    if (z % 4 == 1) {
      const std::string whole = ReadAll(dir.File("zips/") + name);
      std::snprintf(name, sizeof name, "z%02dcut.zip", z);
      testing::WriteFile(dir.File("zips/") + name,
                         Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    }
  }
  // A folder tree of loose copies, a game only it holds, a headerless ROM
  // the DAT alone knows and a file that is none of these.
  for (int g = 0; g < kGames; ++g) {
    const std::string folder = dir.File("tree/" + std::to_string(g % 3));
    std::filesystem::create_directories(folder);
    testing::WriteFile(folder + "/game" + std::to_string(g) + ".nes", GameImage(g));
  }
  testing::WriteFile(dir.File("tree/1/only.nes"), GameImage(kTreeOnly));
  const Bytes bare = GameImage(kBare);
  testing::WriteFile(dir.File("tree/2/bare.rom"),
                     Bytes(bare.begin() + 16, bare.begin() + kDeclared));
  testing::WriteFile(dir.File("tree/notes.txt"), Bytes{'h', 'i'});
  const std::vector<std::string> inputs = {dir.File("zips"), dir.File("tree")};
  // The same without the damaged ones, for a fixdat.
  std::filesystem::create_directories(dir.File("whole"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("zips"))) {
    if (entry.path().string().find("cut") == std::string::npos) {
      std::filesystem::copy(entry.path(),
                            std::filesystem::path(dir.File("whole")) / entry.path().filename());
    }
  }
  struct Run {
    const char* what;
    std::vector<std::string> args;
    std::string fixdat;
  };
  const Run runs[] = {
      {"text, with a fixdat",
       {"audit", "--dat", dat, "--fixdat", dir.File("fix.dat"), dir.File("whole"), inputs[1]},
       dir.File("fix.dat")},
      {"json", {"audit", "--json", "--dat", dat, dir.File("whole"), inputs[1]}, ""},
      {"damaged zips among them", {"audit", "--dat", dat, inputs[0], inputs[1]}, ""},
  };
  for (const Run& run : runs) {
    std::string fixdats[2];
    ProgramResult results[2];
    for (int processors = 1; processors <= 2; ++processors) {
      results[processors - 1] = OnProcessors(processors, allowed, [&] { return Cli(run.args); });
      if (!run.fixdat.empty()) fixdats[processors - 1] = ReadAll(run.fixdat);
    }
    EXPECT_EQ(results[0].exit_code, results[1].exit_code) << run.what;
    EXPECT_EQ(results[0].out, results[1].out) << run.what;
    EXPECT_EQ(results[0].err, results[1].err) << run.what;
    EXPECT_EQ(fixdats[0], fixdats[1]) << run.what;
    // What is compared is an audit that found each game where it is first.
    EXPECT_NE(results[0].out.find("z05.zip/pack.bin row 1"), std::string::npos)
        << run.what << results[0].out;
    EXPECT_NE(results[0].out.find("z11.zip/g11.nes"), std::string::npos)
        << run.what << results[0].out;
    if (!run.fixdat.empty()) {
      EXPECT_NE(fixdats[0].find("Missing"), std::string::npos) << fixdats[0];
    }
  }
}

}  // namespace
}  // namespace kestrix

// The Debian package CPack makes from this build: its control fields, the
// files it holds, both programs stripped, and the examples they work on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using testing::ProgramResult;
using testing::RunProgram;

// The package made from this build in a folder of its own.
struct MadePackage {
  testing::TempDir dir;
  ProgramResult cpack;
  std::string path;

  MadePackage() {
    cpack =
        RunProgram(KESTRIX_CPACK, {"-G", "DEB", "--config", KESTRIX_BINARY_DIR "/CPackConfig.cmake",
                                   "-B", dir.path().string()});
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().extension() == ".deb") path = entry.path().string();
    }
  }
  std::string Field(const std::string& name) const {
    const ProgramResult field = RunProgram("/usr/bin/dpkg-deb", {"-f", path, name});
    EXPECT_EQ(field.exit_code, 0) << field.err;
    return field.out;
  }
};

void CheckControlFields(const MadePackage& package) {
  const std::string architecture = package.Field("Architecture");
  EXPECT_EQ(std::filesystem::path(package.path).filename().string(),
            "kestrix_" KESTRIX_DEBIAN_VERSION "_" +
                architecture.substr(0, architecture.find('\n')) + ".deb");
  EXPECT_EQ(package.Field("Package"), "kestrix\n");
  EXPECT_EQ(package.Field("Version"), KESTRIX_DEBIAN_VERSION "\n");
  EXPECT_EQ(package.Field("Section"), "utils\n");
  const std::string description = package.Field("Description");
  EXPECT_EQ(description.rfind("list and extract the games of NES multi-game packs\n A pack is ", 0),
            0u)
      << description;
  EXPECT_NE(description.find("\n .\n This package holds"), std::string::npos) << description;
  // Worked out from the binaries by dpkg-shlibdeps, and named for the
  // libraries the program loads while it runs.
  const std::string depends = package.Field("Depends");
  for (const char* library : {"libc6 (>=", "libstdc++6", "libssl3", "zlib1g", "libisal2",
                              "libexpat1", "libarchive13", "libxml2"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
#ifdef KESTRIX_APP_PATH
  EXPECT_NE(depends.find("libqt6widgets6"), std::string::npos) << depends;
#endif
  // Completion needs bash-completion's loader; there is no home page to name.
  EXPECT_EQ(package.Field("Recommends"), "bash-completion\n");
  const ProgramResult fields = RunProgram("/usr/bin/dpkg-deb", {"-f", package.path});
  EXPECT_EQ(fields.out.find("Homepage:"), std::string::npos) << fields.out;
}

// Each file with its mode and owner; no folder writable by group or others.
void CheckContents(const MadePackage& package) {
  const ProgramResult contents = RunProgram("/usr/bin/dpkg-deb", {"-c", package.path});
  ASSERT_EQ(contents.exit_code, 0) << contents.err;
  std::vector<std::string> expected = {
      "-rwxr-xr-x root/root ./usr/bin/kestrix-cli",
      "-rw-r--r-- root/root ./usr/share/man/man1/kestrix-cli.1.gz",
      "-rw-r--r-- root/root ./usr/share/bash-completion/completions/kestrix-cli",
      "-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/kestrix-cli.fish",
      "-rw-r--r-- root/root ./usr/share/doc/kestrix/copyright",
      "-rw-r--r-- root/root ./usr/share/doc/kestrix/changelog.gz",
      // What the README's examples run on, for a user without the source.
      "-rw-r--r-- root/root ./usr/share/doc/kestrix/examples/CARTSET.BIN",
      "-rw-r--r-- root/root ./usr/share/doc/kestrix/examples/CARTSET.dat",
      "-rw-r--r-- root/root ./usr/share/doc/kestrix/examples/SAMPLE 4-IN-1.NES",
  };
#ifdef KESTRIX_APP_PATH
  for (const char* line :
       {"-rwxr-xr-x root/root ./usr/bin/kestrix",
        "-rw-r--r-- root/root ./usr/share/man/man1/kestrix.1.gz",
        "-rw-r--r-- root/root ./usr/share/applications/kestrix.desktop",
        "-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/kestrix.svg",
        "-rw-r--r-- root/root ./usr/share/metainfo/org.example.kestrix.metainfo.xml"}) {
    expected.push_back(line);
  }
#endif
  for (const std::string& line : expected) {
    // dpkg-deb -c puts the size and the date between owner and path.
    const std::string mode_and_owner = line.substr(0, line.find(" ./"));
    const std::string path = line.substr(line.find(" ./") + 1);
    std::string listed_line;
    std::istringstream lines(contents.out);
    for (std::string listed; std::getline(lines, listed);) {
      if (listed.size() > path.size() &&
          listed.compare(listed.size() - path.size() - 1, std::string::npos, " " + path) == 0) {
        listed_line = listed;
      }
    }
    EXPECT_EQ(listed_line.rfind(mode_and_owner, 0), 0u) << line << " in\n" << contents.out;
  }
  EXPECT_EQ(contents.out.find("drwxrwx"), std::string::npos) << contents.out;
}

void CheckExtractedFiles(const MadePackage& package) {
  const std::string root = package.dir.File("root");
  ASSERT_EQ(RunProgram("/usr/bin/dpkg-deb", {"-x", package.path, root}).exit_code, 0);
  std::vector<std::string> programs = {"kestrix-cli"};
#ifdef KESTRIX_APP_PATH
  programs.push_back("kestrix");
#endif
  for (const std::string& program : programs) {
    const ProgramResult kind = RunProgram(KESTRIX_FILE, {"-b", root + "/usr/bin/" + program});
    EXPECT_NE(kind.out.find("ELF"), std::string::npos) << kind.out;
    EXPECT_NE(kind.out.find(", stripped"), std::string::npos) << program << ": " << kind.out;
  }
  const ProgramResult copyright =
      RunProgram("/bin/cat", {root + "/usr/share/doc/kestrix/copyright"});
  EXPECT_NE(copyright.out.find("License: MIT\n"), std::string::npos) << copyright.out;

  // The examples are the sample pack and its DAT: the packaged kestrix-cli
  // finds the two games the DAT knows in the pack.
  const std::string examples = root + "/usr/share/doc/kestrix/examples/";
  const std::string pack = examples + "CARTSET.BIN";
  const ProgramResult audit =
      RunProgram(root + "/usr/bin/kestrix-cli", {"audit", "--dat", examples + "CARTSET.dat", pack});
  EXPECT_EQ(audit.exit_code, 0) << audit.err;
  EXPECT_EQ(audit.out, "have         Star Lancer (World)  (" + pack +
                           " row 1)\nhave         Harbor Bridge (USA) (Rev 1)  (" + pack +
                           " row 3)\n");
}

// A version bump needs a changelog entry.
void CheckChangelogVersion() {
  const ProgramResult version = RunProgram(
      KESTRIX_DPKG_PARSECHANGELOG, {"-l", KESTRIX_SOURCE_DIR "/data/changelog", "-S", "Version"});
  EXPECT_EQ(version.out, KESTRIX_DEBIAN_VERSION "\n") << version.err;
}

// One package, made once (CPack takes a few seconds), and checked whole.
TEST(DebianPackageTest, HoldsTheProgramsAndWhatGoesWithThem) {
  const MadePackage package;
  ASSERT_EQ(package.cpack.exit_code, 0) << package.cpack.out << package.cpack.err;
  ASSERT_FALSE(package.path.empty()) << package.cpack.out;
  CheckControlFields(package);
  CheckContents(package);
  CheckExtractedFiles(package);
  CheckChangelogVersion();
}

}  // namespace
}  // namespace kestrix

// kestrix-cli end to end: the real binary on packs built in the test.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix {
namespace {

using namespace std::string_literals;
using testing::ImageRecipe;
using testing::PackBuilder;
using testing::ProgramResult;
using testing::TempDir;

using testing::Cli;
using testing::CliAfter;

// GoogleTest constructs a new fixture object for each test, so files written to dir_ by one test
// are not seen by the next.
class CliTest : public ::testing::Test {
 protected:
  // Returns the path so that the call can stand directly in an argument list. A test that needs
  // two packs at once has to pass a second name, as both would otherwise go to pack.bin.
  std::string Write(const PackBuilder& pack, const std::string& name = "pack.bin") {
    const std::string path = dir_.File(name);
    pack.WriteTo(path);
    return path;
  }

  TempDir dir_;
};

// Names, offsets beyond the names, a name row without an image, Latin-1 and
// control bytes, and JSON's special characters.
PackBuilder MixedPack() {
  // The listings expect the images at 00000080 and 00000CC8. Three names and the end record take 4
  // * 32 = 128 bytes, which is 80 in hex. The second image follows a 16-byte header, a 128-byte
  // title block and the 3000-byte gap: 128 + 3144 = 3272, or CC8. Changing a name count or a gap
  // here moves the offsets expected below.
  PackBuilder pack;
  pack.Name("  quote\" back\\slash")
      .Name("caf\xE9 \x07tab\there")
      .Name("no image")
      .EndRecord()
      .Image({.prg_count = 0, .chr_count = 0, .title_block = "FIRST"})
      .Gap(3000)
      .Image({.prg_count = 0, .chr_count = 0, .title_block = "Second \"one\""})
      .Gap(3000);
  return pack;
}

TEST_F(CliTest, ListJsonPrintsOneObjectPerRowInRowOrder) {
  const ProgramResult result = Cli({"list", "--json", Write(MixedPack())});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  // Names come out without leading spaces and with ASCII letters in upper case; the Latin-1 byte
  // E9 becomes the UTF-8 pair C3 A9 and keeps its case. A row without an image still has every
  // key, with an empty offset but a null title.
  EXPECT_EQ(
      result.out,
      "{\"name\": \"QUOTE\\\" BACK\\\\SLASH\", \"no\": \"1\", \"offset\": \"00000080\", "
      "\"title\": \"FIRST\"}\n"
      "{\"name\": \"CAF\xC3\xA9 \\u0007TAB\\tHERE\", \"no\": \"2\", \"offset\": \"00000CC8\", "
      "\"title\": \"Second \\\"one\\\"\"}\n"
      "{\"name\": \"NO IMAGE\", \"no\": \"3\", \"offset\": \"\", \"title\": null}\n");
}

TEST_F(CliTest, ListTableLinesUpItsColumns) {
  PackBuilder pack;
  // Two names for three images: the third row is left with blank name and number columns, which
  // still have to keep its offset and title in line. Each image with its gap takes 16 + 128 + 2100
  // = 2244 bytes, so the offsets run 96, 2340 and 4584, printed in hex as 60, 924 and 11E8.
  pack.Name("a").Name("longer name").EndRecord();
  pack.Image({.prg_count = 0, .chr_count = 0, .title_block = "T1"}).Gap(2100);
  pack.Image({.prg_count = 0, .chr_count = 0, .title_block = "T2"}).Gap(2100);
  pack.Image({.prg_count = 0, .chr_count = 0, .title_block = "Third"}).Gap(2100);
  const ProgramResult result = Cli({"list", Write(pack)});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "Name         No   Offset   Title\n"
            "A             1  00000060  T1\n"
            "LONGER NAME   2  00000924  T2\n"
            "                 000011E8  Third\n");
}

TEST_F(CliTest, ListShowsControlBytesOfAHostileNameHarmlessly) {
  PackBuilder pack;
  // ESC ] 0 ; text BEL is the sequence by which a program sets a terminal's window title. The
  // table prints each of the two control bytes as a question mark and keeps the text between them.
  pack.Name("evil\x1B]0;owned\x07name");
  const ProgramResult result = Cli({"list", Write(pack)});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos);
  EXPECT_NE(result.out.find("EVIL?]0;OWNED?NAME"), std::string::npos) << result.out;
}

// The sample pack that ships for users to try: every listed offset holds an
// image signature, and the titles come out of both title places.
TEST_F(CliTest, SamplePackListsItsGames) {
  const ProgramResult result = Cli({"list", "--json", KESTRIX_SAMPLE_PACK});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  const testing::Bytes pack = testing::ReadWholeFile(KESTRIX_SAMPLE_PACK);
  std::istringstream lines(result.out);
  std::string line;
  std::vector<std::string> titles;
  while (std::getline(lines, line)) {
    const std::string offset_key = "\"offset\": \"";
    const std::size_t at = line.find(offset_key) + offset_key.size();
    // The offset is printed as eight hex digits. A row without an image has an empty offset, on
    // which stoul throws, so the sample pack must have an image for each name.
    const std::size_t offset = std::stoul(line.substr(at, 8), nullptr, 16);
    // Has to come before the next check, which forms iterators up to offset + 4.
    ASSERT_LT(offset + 4, pack.size());
    EXPECT_EQ(std::string(pack.begin() + offset, pack.begin() + offset + 4), "NES\x1A") << line;
    const std::string title_key = "\"title\": \"";
    const std::size_t title = line.find(title_key) + title_key.size();
    // The title is the last key, so what follows it is the closing quote and brace, the 2 taken
    // off. For STAR LANCER 13 characters remain, and 11 are kept.
    titles.push_back(line.substr(title, line.size() - title - 2));
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"STAR LANCER", "Mole Patrol", "HARBOR BRIDGE", "QUIET FOREST",
                                      "DR. PIXEL", "TILE RUNNER II", "BONUS DISK"}));
}

TEST_F(CliTest, ListPrintsTheRowsMadeBeforeAnErrorThenTheMessage) {
  PackBuilder pack;
  // The 9 raw bytes are less than one 32-byte record, so the third read hits the end of the file.
  // The two complete names are already rows by then and are printed without an offset, as no image
  // was reached.
  pack.Name("one").Name("two").Raw("cut short");
  const std::string path = Write(pack);
  const ProgramResult result = Cli({"list", "--json", path});
  // A file that opens but cannot be read through gives 1; a file that cannot be opened gives 2.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out,
            "{\"name\": \"ONE\", \"no\": \"1\", \"offset\": \"\", \"title\": null}\n"
            "{\"name\": \"TWO\", \"no\": \"2\", \"offset\": \"\", \"title\": null}\n");
  EXPECT_EQ(result.err, "kestrix-cli: " + path + ": Read beyond end of file.\n");
}

// The message names the file and says why, as the system told it.
TEST_F(CliTest, FilesThatCannotBeOpenedExitWith2) {
  const std::string missing = dir_.File("missing.bin");
  const std::string folder = dir_.path().string();
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"list", missing}, "kestrix-cli: " + missing + ": File not found.\n"},
      {{"list", "--json", folder}, "kestrix-cli: " + folder + ": File access denied.\n"},
      {{"title", missing}, "kestrix-cli: " + missing + ": File not found.\n"},
      {{"title", folder}, "kestrix-cli: " + folder + ": File access denied.\n"},
      {{"info", missing}, "kestrix-cli: " + missing + ": File not found.\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Cli(c.args);
    EXPECT_EQ(result.exit_code, 2) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(CliTest, TitleReadsTheFileFromItsFirstByte) {
  const std::string path = dir_.File("image.nes");
  // Every case writes to the same path, so the expected message can be built once before the
  // table.
  const std::string not_an_image =
      "kestrix-cli: " + path + ": not an iNES image (it does not start with \"NES\" 1A)\n";
  // The order of checks shows in the short files: three signature bytes are no image, while a
  // whole signature with one byte more is taken as an image whose header ends too soon. An image
  // without any title is no failure; it prints an empty line and exits with 0. In the internal
  // title area, the FF bytes in front are dropped and the zero byte ends the text.
  struct Case {
    const char* name;
    testing::Bytes bytes;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"title block", testing::MakeImage({.title_block = "  Lunar Rally  "}), 0, "Lunar Rally\n",
       ""},
      {"one character kept", testing::MakeImage({.title_block = "Q"}), 0, "Q\n", ""},
      {"internal title area",
       testing::MakeImage(
           {.title_block = std::nullopt, .internal_title = "\xFF\xFFINSIDE"s + '\0'}),
       0, "INSIDE\n", ""},
      {"no CHR data, no title block",
       testing::MakeImage({.chr_count = 0, .title_block = std::nullopt}), 0, "\n", ""},
      {"header cut short",
       {'N', 'E', 'S', 0x1A, 1},
       1,
       "",
       "kestrix-cli: " + path + ": Read beyond end of file.\n"},
      {"area before the file", testing::MakeImage({.prg_count = 0, .title_block = ""}), 1, "",
       "kestrix-cli: " + path + ": I/O error 131.\n"},
      // A pack, text, or nothing at all: no title to read.
      {"a pack", MixedPack().Data(), 1, "", not_an_image},
      {"text", {'r', 'o', 'o', 't', ':', 'x', ':', '0', '\n'}, 1, "", not_an_image},
      {"empty", {}, 1, "", not_an_image},
      {"a signature cut short", {'N', 'E', 'S'}, 1, "", not_an_image},
  };
  for (const Case& c : cases) {
    testing::WriteFile(path, c.bytes);
    const ProgramResult result = Cli({"title", path});
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

TEST_F(CliTest, WrongCallsAreToldInTwoLinesAndExitWith2) {
  // A real, readable pack, so that a failure below can come from the arguments and not from the
  // file.
  const std::string pack = Write(MixedPack());
  for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                {"lsit", pack},
                                                                {"list"},
                                                                {"list", pack, pack},
                                                                {"list", "--xml", pack},
                                                                {"title"},
                                                                {"title", pack, pack},
                                                                {"title", "--json", pack},
                                                                {"--versions"}}) {
    const ProgramResult result = Cli(args);
    EXPECT_EQ(result.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(result.out, "") << ::testing::PrintToString(args);
    EXPECT_TRUE(testing::ToldAsWrongCall(result.err)) << ::testing::PrintToString(args) << "\n"
                                                      << result.err;
  }
  EXPECT_EQ(Cli({"bogus"}).err,
            "kestrix-cli: unknown command bogus\nTry 'kestrix-cli --help' for more information.\n");
  // Help wins over the other rules for a call: list, extract and info are given no file here, and
  // still exit with 0 and leave standard error empty. The usage line of list is expected whichever
  // command was named.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                {"list", "--help"},
                                                                {"title", "-h", pack},
                                                                {"extract", "--help"},
                                                                {"info", "--help"}}) {
    const ProgramResult help = Cli(args);
    EXPECT_EQ(help.exit_code, 0) << ::testing::PrintToString(args);
    EXPECT_NE(help.out.find("kestrix-cli list [--json] PACK"), std::string::npos);
    EXPECT_EQ(help.err, "") << ::testing::PrintToString(args);
  }
}

// Output that cannot be written is a failure, not a silent success.
TEST_F(CliTest, AFailedWriteToStandardOutputIsReported) {
  const std::string pack = Write(MixedPack());
  const std::string image = dir_.File("image.nes");
  testing::WriteFile(image, testing::MakeImage({.title_block = "A TITLE"}));
  // On Linux, writes to /dev/full fail with "no space left", and >&- closes the descriptor, so a
  // write finds none. The shell applies either one before it replaces itself with the program,
  // which inherits the broken output.
  const struct {
    const char* setup;
    const char* message;
  } outputs[] = {
      {"exec >/dev/full", "kestrix-cli: write error: No space left on device\n"},
      {"exec >&-", "kestrix-cli: write error: Bad file descriptor\n"},
  };
  for (const auto& output : outputs) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"list", pack},
                                                                  {"list", "--json", pack},
                                                                  {"info", pack},
                                                                  {"info", "--json", pack},
                                                                  {"title", image},
                                                                  {"--help"},
                                                                  {"--version"}}) {
      const ProgramResult result = CliAfter(output.setup, args);
      EXPECT_EQ(result.exit_code, 1) << output.setup << ' ' << args[0];
      EXPECT_EQ(result.err, output.message) << output.setup << ' ' << args[0];
    }
  }
  // A scan error and a write error are both told.
  PackBuilder cut;
  // One whole name and then 9 stray bytes, so there is a row to print as well as a read that
  // fails.
  cut.Name("one").Raw("cut short");
  const std::string cut_path = Write(cut, "cut.bin");
  const ProgramResult both = CliAfter("exec >/dev/full", {"list", cut_path});
  EXPECT_EQ(both.exit_code, 1);
  // The scan error comes first and the write error second, and the exit status stays 1 for both
  // together.
  EXPECT_EQ(both.err, "kestrix-cli: " + cut_path +
                          ": Read beyond end of file.\n"
                          "kestrix-cli: write error: No space left on device\n");
}

// Rows cost memory; when it runs out the listing ends with a message, as on
// any other failure, and not with a crash.
TEST_F(CliTest, RunningOutOfMemoryIsAFailureWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // 4 Mi name records of zero bytes, each a row without a name, need 64 MiB,
  // more than the limit leaves beyond the program and its libraries; sparse,
  // so the pack costs no disk.
  const std::string path = dir_.File("names.bin");
  // resize_file needs an existing file, so an empty one is made first; the bytes it adds read as
  // zero.
  testing::WriteFile(path, {});
  // 128 MiB divided by 32 bytes a record gives the 4 Mi records, and 64 MiB for them means 16
  // bytes a row.
  std::filesystem::resize_file(path, std::uintmax_t{128} << 20);

  // ulimit -v counts in KiB, so 65536 is 64 MiB of address space, and the limit carries over the
  // exec into the program. Sending the output to /dev/null keeps write errors out of the result.
  const ProgramResult result = CliAfter("ulimit -v 65536\nexec >/dev/null", {"list", path});

  EXPECT_EQ(result.exit_code, 1);
  // Unlike a read error, this message names no file.
  EXPECT_EQ(result.err, "kestrix-cli: Out of memory.\n");
}

// info --json under the same limit: the failure is told once, and standard
// output holds only whole lines.
TEST_F(CliTest, RunningOutOfMemoryInInfoLeavesWholeLinesAndOneMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string path = dir_.File("names.bin");
  const std::string out = dir_.File("info.json");
  testing::WriteFile(path, {});
  // Half the size used for list: 64 MiB makes 2 Mi records.
  std::filesystem::resize_file(path, std::uintmax_t{64} << 20);

  // Output goes to a file because the test has to look at what was printed before memory ran out.
  // The quotes keep a path with spaces in one piece for the shell.
  const ProgramResult result =
      CliAfter("ulimit -v 65536\nexec >\"" + out + "\"", {"info", "--json", path});

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "kestrix-cli: Out of memory.\n");
  std::ifstream lines(out, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named text.
  const std::string text((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
  // An ASSERT, because back() must not be called on an empty string.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::size_t start = 0;
  int checked = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // Checked before the closing brace on purpose: on an empty line end equals start, so this
    // stops the test before text[end - 1] could look in front of the line, or before index 0 on
    // the first one.
    ASSERT_EQ(text[start], '{') << "line at byte " << start;
    ASSERT_EQ(text[end - 1], '}') << "line at byte " << start;
    start = end + 1;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// A file whose opening fails with an error number the message table does
// not map (a loop of links: ELOOP) reads "I/O error N" with that number.
TEST_F(CliTest, AnOpenThatFailsWithAnUnmappedNumberReadsAsItsNumber) {
  const std::string path = dir_.File("loop");
  // A link that points to itself can never be resolved, so opening it fails with ELOOP whatever
  // the user's rights are.
  std::filesystem::create_symlink(path, path);
  const ProgramResult result = Cli({"list", path});
  EXPECT_EQ(result.exit_code, 2);
  // The number comes from the system's own constant, since its value differs between platforms.
  EXPECT_EQ(result.err, "kestrix-cli: " + path + ": I/O error " + std::to_string(ELOOP) + ".\n");
}

// The version is the one the project's CMakeLists.txt names.
TEST_F(CliTest, VersionPrintsTheProjectsVersion) {
  // The version is read from the project when the test runs, so raising it there needs no change
  // here.
  std::ifstream cmake_lists(KESTRIX_SOURCE_DIR "/CMakeLists.txt");
  const std::string text((std::istreambuf_iterator<char>(cmake_lists)),
                         std::istreambuf_iterator<char>());
  std::smatch declared;
  // The raw string has the delimiter re because the pattern itself contains a closing parenthesis
  // followed by a quote, which would end a plain one. The match refers into text, so text has to
  // live as long as declared; group 1 is the version between the quotes.
  ASSERT_TRUE(std::regex_search(text, declared,
                                std::regex(R"re(set\(KESTRIX_VERSION_NAME "([^"]+)"\))re")));

  const ProgramResult result = Cli({"--version"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "kestrix-cli " + declared[1].str() + "\n");
}

TEST_F(CliTest, DoubleDashEndsTheOptions) {
  // The file's name starts with a dash, so without the double dash it would look like an option.
  const std::string pack = Write(MixedPack(), "-dash.bin");
  const ProgramResult listed =
      testing::RunProgram(KESTRIX_CLI_PATH, {"list", "--json", "--", "-dash.bin"});
  EXPECT_EQ(listed.exit_code, 2);  // not found from the test's folder, but taken as a file
  // A wrong call also exits with 2, so it is this message that shows the argument was taken as a
  // file name.
  EXPECT_EQ(listed.err, "kestrix-cli: -dash.bin: File not found.\n");
  const ProgramResult full = Cli({"list", "--json", "--", pack});
  EXPECT_EQ(full.exit_code, 0);
  // The same pack under another name has to give the same rows, since the listing does not contain
  // the path.
  EXPECT_EQ(full.out, Cli({"list", "--json", Write(MixedPack())}).out);
}

}  // namespace
}  // namespace kestrix

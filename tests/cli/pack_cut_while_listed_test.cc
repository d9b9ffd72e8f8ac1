// A pack cut by another program while extract is still listing it, made in
// the test: the command runs here, and the pack is cut as the first progress
// of its scan reaches the terminal.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "pack_builder/pack_builder.h"
#include "support/temp_dir.h"

namespace kestrix::cli {
namespace {

namespace fs = std::filesystem;
using testing::PackBuilder;
using testing::TempDir;

// A terminal that cuts the file at path to cut bytes once the progress
// written to it reaches half way, and keeps the messages: each line as it
// stands after its last carriage return.
class CuttingTerminal : public std::streambuf {
 public:
  CuttingTerminal(std::string path, std::int64_t cut) : path_(std::move(path)), cut_(cut) {}

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    std::istringstream lines(text_);
    for (std::string line; std::getline(lines, line);) {
      messages.push_back(line.substr(line.rfind('\r') + 1));
    }
    return messages;
  }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) Take(std::string(1, static_cast<char>(c)));
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    Take(std::string(text, static_cast<std::size_t>(count)));
    return count;
  }

 private:
  void Take(const std::string& text) {
    text_ += text;
    // "\rScanning...  42%"
    const std::size_t percent = text.find('%');
    if (!cut_done_ && percent != std::string::npos && percent >= 3 &&
        std::stoi(text.substr(percent - 3, 3)) >= 50) {
      cut_done_ = true;
      fs::resize_file(path_, static_cast<std::uintmax_t>(cut_));
    }
  }

  std::string path_;
  std::int64_t cut_;
  bool cut_done_ = false;
  std::string text_;
};

TEST(PackCutWhileListedTest, TheCutIsToldOnceAtTheRowWhoseCopyItMet) {
  // Two images, then more of the pack for the scan to read: half way
  // through it, the pack is cut inside the first image, whose extent the
  // scan has found. On one thread that copy comes after the scan and stops
  // at the pack's end, as a copy of the last image does; the second image's
  // is cut before its first byte, and so was the scan: one cut, told once.
  PackBuilder pack;
  pack.Name("CUT").Name("AFTER").EndRecord();
  pack.Image({.prg_count = 4, .chr_count = 0, .data_seed = 1, .random_data = true})
      .Image({.prg_count = 1, .chr_count = 0, .data_seed = 2})
      .Gap(256 * 1024);
  const auto first = static_cast<std::int64_t>(pack.ImageOffsets()[0]);
  const std::int64_t cut = first + 20'000;

  for (const auto& rows : {std::vector<std::string>{"1", "2"}, std::vector<std::string>{"--all"}}) {
    TempDir dir;
    const std::string pack_path = dir.File("pk.bin");
    const std::string folder = dir.File("o");
    pack.WriteTo(pack_path);
    CuttingTerminal terminal(pack_path, cut);
    std::ostream err(&terminal);
    std::ostringstream out;
    Args args = {pack_path, folder};
    args.insert(args.end(), rows.begin(), rows.end());

    const int code = RunExtract(args, Console{.out = out, .err = err, .err_is_terminal = true});

    EXPECT_EQ(code, 1) << rows[0];
    const std::vector<std::string> told = terminal.Messages();
    if (rows[0] == "--all") {
      // On two threads the first copy may run before the cut, across it or
      // after it: whichever row meets the cut tells it, alone.
      ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
      EXPECT_TRUE(told[0].starts_with("kestrix-cli: row ")) << told[0];
      EXPECT_NE(told[0].find(": " + pack_path + ": Read beyond end of file; "), std::string::npos)
          << told[0];
      continue;
    }
    EXPECT_EQ(told, std::vector<std::string>{"kestrix-cli: row 2 (AFTER): " + pack_path +
                                             ": Read beyond end of file; 0 bytes written to " +
                                             folder + "/AFTER"});
    EXPECT_EQ(fs::file_size(folder + "/CUT"), 20'000u);
    EXPECT_EQ(fs::file_size(folder + "/AFTER"), 0u);
  }
}

}  // namespace
}  // namespace kestrix::cli

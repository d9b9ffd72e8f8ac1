// kestrix-cli split: multicart dumps taken apart into the games the DATs
// know.
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/failure.h"
#include "dat/dat_library.h"
#include "split/split_multicarts.h"

namespace kestrix::cli {
namespace {

struct SplitCall {
  bool json = false;
  std::vector<std::string> dat_paths;
  HeaderChoice header = HeaderChoice::kDat;
  std::string chips;
  std::vector<std::string> inputs;
  std::string folder;
};

bool ReadSplitCall(const SplitArgs& split, SplitCall& call, std::ostream& err) {
  for (const Option& option : split.options) {
    if (option.name == "--json") {
      call.json = true;
    } else if (option.name == "--dat") {
      call.dat_paths.push_back(option.value);
    } else if (option.name == "--chips") {
      call.chips = option.value;
    } else if (option.name == "--header") {
      if (!ReadHeaderChoice(option.value, call.header, err)) return false;
    } else {
      UsageError(err, "unknown option " + TerminalSafe(option.name));
      return false;
    }
  }
  if (call.dat_paths.empty()) {
    UsageError(err, "split needs a DAT: --dat PATH");
    return false;
  }
  if (split.operands.size() < 2) {
    UsageError(err, "split takes one INPUT or more and a FOLDER");
    return false;
  }
  call.inputs.assign(split.operands.begin(), split.operands.end() - 1);
  call.folder = split.operands.back();
  return true;
}

std::string Hex(std::int64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value > 0);
  while (digits.size() < 5) digits.insert(digits.begin(), '0');
  return "0x" + digits;
}

std::string KiB(std::int64_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

// Lines whose cells are padded to line up their columns, the last left
// ragged.
std::string AlignedLines(const std::vector<std::vector<std::string>>& lines) {
  std::vector<std::size_t> widths;
  for (const std::vector<std::string>& cells : lines) {
    widths.resize(std::max(widths.size(), cells.size()));
    for (std::size_t c = 0; c < cells.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
    }
  }
  std::string text;
  for (const std::vector<std::string>& cells : lines) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      text += cells[c];
      if (c + 1 < cells.size()) text.append(widths[c] - DisplayWidth(cells[c]) + 2, ' ');
    }
    text += '\n';
  }
  return text;
}

class SplitPrinter : public SplitObserver {
 public:
  SplitPrinter(const SplitCall& call, const Console& console) : call_(call), console_(console) {}

  void ImageSplit(const MulticartSplit& image) override {
    for (const SplitGame& game : image.games) {
      if (game.failure) {
        PrintFailure(console_.err, *game.failure);
        code_ = WorseExit(code_, kExitRefused);
      }
      for (const WrittenMismatch& mismatch : game.mismatches) {
        // "size 100 of 24592" or "byte 512".
        std::string what = mismatch.what;
        if (!mismatch.file.empty()) what += " " + mismatch.file + " of " + mismatch.entry;
        PrintFileProblem(
            console_.err, game.path,
            "read back, the file differs from the game's bytes (" + what + "); it was removed.");
        code_ = WorseExit(code_, kExitError);
      }
    }
    std::string text = call_.json ? JsonLines(image) : Table(image);
    console_.out << text;
    console_.out.flush();
  }

  void Unreadable(const Failure& failure) override {
    PrintFailure(console_.err, failure);
    code_ = WorseExit(code_, failure.kind == FailureKind::kOutOfMemory ? kExitError : kExitRefused);
  }

  int Code() const { return code_; }

 private:
  static std::string Table(const MulticartSplit& image) {
    std::vector<std::vector<std::string>> lines;
    if (!image.games.empty()) {
      lines.push_back({"Game", "PRG", "PRG size", "CHR", "CHR size", "Outcome"});
    }
    for (const SplitGame& game : image.games) {
      const FoundGame& found = game.found;
      lines.push_back({TerminalSafe(found.match.game), Hex(found.prg_offset), KiB(found.prg_size),
                       found.chr_offset ? Hex(*found.chr_offset) : "-",
                       found.chr_offset ? KiB(found.chr_size) : "CHR RAM",
                       std::string(SplitOutcomeWord(game.outcome))});
    }
    std::string text = AlignedLines(lines);
    text += TerminalSafe(SplitSummaryLine(image)) + "\n";
    for (const CandidateWindow& window : image.candidates) {
      text += "  unknown: PRG " + Hex(window.offset) + ", " + KiB(window.size) + ", RESET $" +
              Hex(window.reset).substr(3) + "\n";
    }
    for (const ChipFind& chip : image.chips) {
      text += "  CHR " + Hex(chip.chr_offset) + ": CHR of " + TerminalSafe(chip.game) +
              "; PRG differs\n";
    }
    return text;
  }

  static std::string JsonLines(const MulticartSplit& image) {
    std::string text;
    for (const SplitGame& game : image.games) {
      const FoundGame& found = game.found;
      text += "{\"file\": ";
      AppendJsonUtf8(text, image.path);
      text += ", \"dat\": ";
      AppendJsonUtf8(text, found.match.source);
      text += ", \"game\": ";
      AppendJsonUtf8(text, found.match.game);
      text += ", \"rom\": ";
      AppendJsonUtf8(text, found.match.rom);
      text += ", \"prg_offset\": " + std::to_string(found.prg_offset) +
              ", \"prg_size\": " + std::to_string(found.prg_size) + ", \"chr_offset\": " +
              (found.chr_offset ? std::to_string(*found.chr_offset) : "null") +
              ", \"chr_size\": " + std::to_string(found.chr_size) + ", \"outcome\": \"" +
              std::string(SplitOutcomeWord(game.outcome)) + "\", \"path\": ";
      AppendJsonUtf8(text, game.path);
      text += "}\n";
    }
    for (const CandidateWindow& window : image.candidates) {
      text += "{\"file\": ";
      AppendJsonUtf8(text, image.path);
      text += ", \"unknown\": {\"prg_offset\": " + std::to_string(window.offset) +
              ", \"prg_size\": " + std::to_string(window.size) +
              ", \"reset\": " + std::to_string(window.reset) + "}}\n";
    }
    for (const ChipFind& chip : image.chips) {
      text += "{\"file\": ";
      AppendJsonUtf8(text, image.path);
      text += ", \"chr_of\": {\"chr_offset\": " + std::to_string(chip.chr_offset) + ", \"game\": ";
      AppendJsonUtf8(text, chip.game);
      text += "}}\n";
    }
    text += "{\"file\": ";
    AppendJsonUtf8(text, image.path);
    text += ", \"mapper\": " + std::to_string(image.mapper) +
            ", \"games\": " + std::to_string(image.distinct_games) +
            ", \"unknown_windows\": " + std::to_string(image.candidates.size()) + "}\n";
    return text;
  }

  const SplitCall& call_;
  const Console& console_;
  int code_ = kExitOk;
};

}  // namespace

int RunSplit(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args, {"--dat", "--header", "--chips"});
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.problem.empty()) return UsageError(console.err, split.problem);
  SplitCall call;
  if (!ReadSplitCall(split, call, console.err)) return kExitRefused;

  DatLibrary dats;
  const int loaded = LoadDats(call.dat_paths, dats, console.err);
  if (loaded == kExitError) return loaded;
  SplitPrinter printer(call, console);
  const Result<SplitReport> report = SplitMulticarts({.inputs = call.inputs,
                                                      .folder = call.folder,
                                                      .dats = &dats,
                                                      .dat_paths = call.dat_paths,
                                                      .header = call.header,
                                                      .chips = call.chips},
                                                     printer);
  int code = WorseExit(loaded, printer.Code());
  if (!report) {
    PrintFailure(console.err, report.failure());
    return WorseExit(
        code, report.failure().kind == FailureKind::kOutOfMemory ? kExitError : kExitRefused);
  }
  if (report->passed_over > 0) PrintProblem(console.err, PassedOverText(report->passed_over));
  return code;
}

}  // namespace kestrix::cli

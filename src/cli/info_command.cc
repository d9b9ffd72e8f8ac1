#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_common.h"
#include "cli/info_format.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/operating_system.h"
#include "common/text.h"
#include "dat/dat_library.h"
#include "ident/describe_files.h"
#include "ident/describe_pack.h"
#include "inputs/input_kind.h"
#include "inputs/input_walk.h"
#include "split/held_games.h"

namespace kestrix::cli {
namespace {

// Loose files described at once: enough to keep the threads busy, few
// enough that the paths held back stay small.
constexpr std::size_t kLooseFileBatch = 256;

struct InfoCall {
  bool json = false;
  bool image_files = false;
  std::vector<std::string> dat_paths;
  HashSelection extras;
  std::vector<std::string> operands;
};

// Reads the options into call; false after a wrong call was told.
bool ReadInfoCall(const SplitArgs& split, InfoCall& call, std::ostream& err) {
  for (const Option& option : split.options) {
    if (option.name == "--json") {
      call.json = true;
    } else if (option.name == "--image") {
      call.image_files = true;
    } else if (option.name == "--dat") {
      call.dat_paths.push_back(option.value);
    } else if (option.name == "--hash") {
      std::string unknown;
      const std::optional<HashSelection> hashes = ParseHashList(option.value, &unknown);
      if (!hashes) {
        UsageError(err, "unknown checksum " + TerminalSafe(unknown) +
                            " (known: crc32, sha1, crc32_headered, md5, sha256, sha1_headered)");
        return false;
      }
      call.extras |= *hashes;
    } else {
      UsageError(err, "unknown option " + TerminalSafe(option.name));
      return false;
    }
  }
  call.operands = split.operands;
  if (call.operands.empty()) {
    UsageError(err, call.image_files ? "info --image takes one FILE or more" : "info takes a PACK");
    return false;
  }
  return true;
}

// A named file that is neither a folder nor an archive: with --image, a
// loose file as it always was.
bool IsPlainImageFile(const std::string& path) {
  if (os::IsFolder(path)) return false;
  FileRecord file;
  file.Bind(path);
  // A file that does not open is told when it is described.
  if (file.OpenForReading()) return true;
  return KindOfFile(file) != InputKind::kArchive;
}

// Whether the call names one pack, described as a table of its rows; else
// every file its paths lead to is a line of its own (DescribeInputs).
bool NamesOnePack(const InfoCall& call) {
  if (call.image_files || call.operands.size() != 1 || os::IsFolder(call.operands[0]) ||
      IsHeaderlessName(call.operands[0])) {
    return false;
  }
  FileRecord file;
  file.Bind(call.operands[0]);
  // A file that does not open is told as a pack's would be.
  if (file.OpenForReading()) return true;
  const InputKind kind = KindOfFile(file);
  return kind == InputKind::kPack || kind == InputKind::kOther;
}

// Tells what ended a pack's listing and the walk over its rows, after the
// rows before it, each failure once, and gives the exit status they call
// for.
int TellPackEnd(const DescribedPack& pack, std::ostream& err) {
  int code = kExitOk;
  if (!pack.listing.ok()) {
    PrintFailure(err, pack.listing.failure());
    code = kExitError;
  }
  // Memory that ran out in the scan may run out again in the walk: told once.
  const Failure* ended = FailureIn(pack.rows);
  if (ended != nullptr && (pack.listing.ok() || *ended != pack.listing.failure())) {
    PrintFailure(err, *ended);
    code = WorseExit(code, pack.rows.ok() ? kExitError : kExitRefused);
  }
  return code;
}

// The rows of a listed pack with the description of each image.
int PrintPackInfo(const InfoCall& call, const DescribeOptions& options, const Console& console) {
  GameList list;
  TerminalProgress progress(console.err, console.err_is_terminal);
  // JSON lines go out as the rows are described; the table needs every
  // row's cells first to line up its columns.
  InfoTable table({{"Name"},
                   {"No", InfoTable::Column::Align::kCentre},
                   {"Offset", InfoTable::Column::Align::kCentre},
                   {"Title"}},
                  call.extras, options.dats != nullptr);
  // Only whole lines leave: when memory runs out while a line is made, the
  // text is cut back to the lines before it, which needs no memory.
  std::string text;
  std::size_t whole = 0;
  const auto visit = [&](int index, const GameRow& row, const ImageDescription* description) {
    if (!call.json) {
      if (description != nullptr) table.Add(static_cast<std::size_t>(index), *description);
      return;
    }
    text += '{';
    AppendRowJsonMembers(text, row);
    text += ", \"image\": ";
    AppendImageJson(text, description, call.extras);
    text += "}\n";
    whole = text.size();
    WriteWhenFull(text, console.out);
    whole = text.size();
  };
  // The images are described while the rest of the pack is scanned, unless
  // the scan's progress is shown on a terminal, where the lines would mix
  // with it.
  const Result<DescribedPack> described =
      DescribePack(call.operands[0], list, progress, options, visit,
                   console.err_is_terminal ? PackScan::kFirst : PackScan::kAlongsideWhenWorthwhile);
  if (!described.ok()) {
    PrintFailure(console.err, described.failure());
    return kExitRefused;
  }
  text.resize(whole);
  // The rows described before a failure are printed before its message,
  // as list prints the rows made before one.
  if (call.json) {
    console.out.write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    table.Print(
        static_cast<std::size_t>(list.Count()),
        [&](std::size_t index) {
          const GameRow row = list[static_cast<int>(index)];
          return std::vector<std::string>{TerminalText(row.name), NoCell(row), OffsetCell(row),
                                          TerminalText(row.title.value_or(""))};
        },
        console.out);
  }
  console.out.flush();
  return TellPackEnd(*described, console.err);
}

// Tells why a file has no description, if it has none: one that did not
// open is refused, one that is no image or failed was read.
void TellFileProblem(const Result<FileDescription>& file, std::ostream& err, int& code) {
  const Failure* failure = FailureIn(file);
  if (failure == nullptr) return;
  PrintFailure(err, *failure);
  const bool refused = !file.ok() && failure->kind != FailureKind::kNotAnImage;
  code = WorseExit(code, refused ? kExitRefused : kExitError);
}

// With DATs, the games they know in a multicart image file, for
// "holds_games"; none for any other file.
std::optional<int> GamesHeld(HeldGames* held, FileRecord& file) {
  if (held == nullptr) return std::nullopt;
  // A file that cannot be read again was told when it was described.
  const Result<std::optional<int>> games = held->In(file);
  return games ? *games : std::nullopt;
}

void AppendHeldGames(std::string& line, std::optional<int> games) {
  if (games) line += ", \"holds_games\": " + std::to_string(*games);
}

// One entry per FILE, in the order given; "image" is null for a file that
// holds no image.
int DescribeFiles(const InfoCall& call, const DescribeOptions& options, const Console& console) {
  int code = kExitOk;
  InfoTable table({{"File"}}, call.extras, options.dats != nullptr);
  std::optional<HeldGames> held;
  if (call.json && options.dats != nullptr) held.emplace(*options.dats);
  DescribeImageFiles(call.operands, options, [&](std::size_t i, Result<FileDescription>& file) {
    TellFileProblem(file, console.err, code);
    const ImageDescription* description = DescriptionIn(file);
    if (!call.json) {
      if (description != nullptr) table.Add(i, *description);
      return;
    }
    std::string line = "{\"path\": ";
    AppendJsonUtf8(line, call.operands[i]);
    line += ", \"image\": ";
    AppendImageJson(line, description, call.extras);
    if (description != nullptr && !description->headerless) {
      FileRecord image_file;
      image_file.Bind(call.operands[i]);
      AppendHeldGames(line, GamesHeld(held ? &*held : nullptr, image_file));
    }
    line += "}\n";
    console.out << line;
  });
  if (!call.json) {
    table.Print(
        call.operands.size(),
        [&](std::size_t index) {
          return std::vector<std::string>{TerminalSafe(call.operands[index])};
        },
        console.out);
  }
  return code;
}

// Every file the paths lead to (WalkInputs), one line each: an iNES file,
// a headerless ROM, and each image of a pack as "PACK row N"; a file found
// that is neither is passed over and counted.
class InputsDescriber {
 public:
  InputsDescriber(const InfoCall& call, const DescribeOptions& options, const Console& console)
      : call_(call),
        options_(options),
        console_(console),
        table_({{"File"}}, call.extras, options.dats != nullptr) {
    if (call.json && options.dats != nullptr) held_.emplace(*options.dats);
  }

  int Run() {
    const int read = ReadCommandInputs(
        call_.operands, console_.err, [&](const InputFile& input) { return Visit(input); }, {},
        [&] {
          DescribeHeldBack();
          return std::exchange(passed_over_, 0);
        });
    code_ = WorseExit(code_, read);
    if (!call_.json) {
      table_.Print(
          cells_.size(), [&](std::size_t index) { return std::vector<std::string>{cells_[index]}; },
          console_.out);
    }
    console_.out.flush();
    return code_;
  }

 private:
  // What each file calls for goes into code_ as it is told; none for a file
  // passed over.
  std::optional<int> Visit(const InputFile& input) {
    const InputRead read = HowToRead(input, call_.image_files);
    // Loose files on disk are held back and described a batch at a time on
    // a few threads, in the order found; a member's bytes are the walk's,
    // for this visit only.
    if (read != InputRead::kPack && !input.file->HoldsItsBytes()) {
      held_back_.push_back({input.path, read == InputRead::kUnknownFile ? LooseFile::kHeaderless
                                                                        : LooseFile::kByName});
      if (held_back_.size() == kLooseFileBatch) DescribeHeldBack();
      return kExitOk;
    }
    // What comes before this file is told first.
    DescribeHeldBack();
    switch (read) {
      case InputRead::kUnknownFile:
        return DescribeLoose(input, LooseFile::kHeaderless);
      case InputRead::kLooseFile:
        return DescribeLoose(input, LooseFile::kByName);
      case InputRead::kPack:
        DescribePackRows(input);
        break;
    }
    return kExitOk;
  }

  std::optional<int> DescribeLoose(const InputFile& input, LooseFile how) {
    const Result<FileDescription> file = DescribeBoundImageFile(*input.file, options_, room_, how);
    return TellLoose(input.path, file, how, input.file) ? std::optional<int>(kExitOk)
                                                        : std::nullopt;
  }

  // Describes and tells the files held back, counting those passed over.
  void DescribeHeldBack() {
    DescribeLooseFiles(held_back_, options_, [&](std::size_t index, Result<FileDescription>& file) {
      if (!TellLoose(held_back_[index].path, file, held_back_[index].how)) ++passed_over_;
    });
    held_back_.clear();
  }

  // With DATs, the games a multicart image holds, read from the record the
  // walk bound, or from the file at path (one described in a batch).
  std::optional<int> HeldIn(const std::string& path, FileRecord* bound) {
    if (!held_) return std::nullopt;
    if (bound != nullptr) return GamesHeld(&*held_, *bound);
    FileRecord file;
    file.Bind(path);
    return GamesHeld(&*held_, file);
  }

  // Tells a loose file described; false for one passed over.
  bool TellLoose(const std::string& path, const Result<FileDescription>& file, LooseFile how,
                 FileRecord* bound = nullptr) {
    if (how == LooseFile::kHeaderless && !file.ok() &&
        file.failure().kind == FailureKind::kNotAnImage) {
      return false;
    }
    TellFileProblem(file, console_.err, code_);
    const ImageDescription* description = DescriptionIn(file);
    std::optional<int> held;
    if (description != nullptr && !description->headerless) held = HeldIn(path, bound);
    Line(path, nullptr, description, held);
    return true;
  }

  void DescribePackRows(const InputFile& input) {
    GameList list;
    TerminalProgress progress(console_.err, console_.err_is_terminal);
    const Result<DescribedPack> described =
        DescribeBoundPack(*input.file, list, progress, options_,
                          [&](int index, const GameRow& row, const ImageDescription* d) {
                            if (call_.json) {
                              Line(input.path, &row, d);
                            } else if (d != nullptr) {
                              Line(input.path + " row " + std::to_string(index + 1), nullptr, d);
                            }
                          });
    if (!described.ok()) {
      PrintFailure(console_.err, described.failure());
      code_ = WorseExit(code_, kExitRefused);
      return;
    }
    code_ = WorseExit(code_, TellPackEnd(*described, console_.err));
  }

  // One line: a table line, or a JSON object with the file's path, the
  // row's members for a pack's row, and the image.
  void Line(const std::string& path, const GameRow* row, const ImageDescription* description,
            std::optional<int> held = std::nullopt) {
    if (!call_.json) {
      if (description == nullptr) return;
      table_.Add(cells_.size(), *description);
      cells_.push_back(TerminalSafe(path));
      return;
    }
    std::string line = "{\"path\": ";
    AppendJsonUtf8(line, path);
    if (row != nullptr) {
      line += ", ";
      AppendRowJsonMembers(line, *row);
    }
    line += ", \"image\": ";
    AppendImageJson(line, description, call_.extras);
    AppendHeldGames(line, held);
    line += "}\n";
    console_.out << line;
  }

  const InfoCall& call_;
  const DescribeOptions& options_;
  const Console& console_;
  InfoTable table_;
  std::vector<std::string> cells_;
  FileBytesRoom room_;
  std::optional<HeldGames> held_;  // with DATs, for JSON
  int code_ = kExitOk;
  std::vector<LooseFileToDescribe> held_back_;
  // Files held back that were passed over, not yet counted by the walk.
  int passed_over_ = 0;
};

}  // namespace

int RunInfo(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args, {"--dat", "--hash"});
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.problem.empty()) return UsageError(console.err, split.problem);
  InfoCall call;
  if (!ReadInfoCall(split, call, console.err)) return kExitRefused;

  DatLibrary dats;
  // A DAT that could not be read leaves the others to identify the images.
  const int loaded = LoadDats(call.dat_paths, dats, console.err);
  if (loaded == kExitError) return loaded;
  const DescribeOptions options{.extra_hashes = call.extras,
                                .dats = call.dat_paths.empty() ? nullptr : &dats};
  if (NamesOnePack(call)) return WorseExit(loaded, PrintPackInfo(call, options, console));
  // Named iNES files alone are described on every core at once.
  const bool plain_files =
      std::all_of(call.operands.begin(), call.operands.end(),
                  [](const std::string& path) { return IsPlainImageFile(path); });
  if (call.image_files && plain_files)
    return WorseExit(loaded, DescribeFiles(call, options, console));
  return WorseExit(loaded, InputsDescriber(call, options, console).Run());
}

}  // namespace kestrix::cli

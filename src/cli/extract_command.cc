#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "common/failure.h"
#include "common/game_list.h"
#include "common/operating_system.h"
#include "common/result.h"
#include "common/text.h"
#include "dat/dat_library.h"
#include "extract/check_summary.h"
#include "extract/extract_pack.h"
#include "extract/extract_rows.h"
#include "inputs/archive_games.h"
#include "inputs/input_files.h"

namespace kestrix::cli {
namespace {

// "row 7 (NAME)": the row's place in the list (from 0), and its Name, else
// its Title, as a terminal may show them.
std::string RowLabel(int index, const GameRow& row) {
  std::string label = "row " + std::to_string(index + 1);
  const std::string_view shown = !row.name.empty() ? row.name : row.title.value_or("");
  if (!shown.empty()) label += " (" + TerminalText(shown) + ")";
  return label;
}

// The failure that ended the walk at a row, with the row and what its
// output holds: "row 7 (NAME): PACK: Read beyond end of file; 12,640 of
// 16,528 bytes written to FOLDER/NAME".
std::string EndedAtRow(const GameList& list, const ExtractReport::EndedRow& ended,
                       const Failure& failure) {
  const LeftOutput& output = ended.output;
  std::string text =
      RowLabel(ended.index, list[ended.index]) + ": " + TerminalSafe(Describe(failure)) + "; ";
  if (!output.kept) return text + TerminalSafe(output.path) + " not written";
  text += GroupedNumber(output.written);
  if (output.wanted > 0) text += " of " + GroupedNumber(output.wanted);
  return text + " bytes written to " + TerminalSafe(output.path);
}

// Shows the listing's progress, prints its failure and each row that is
// not written whole as the walk passes it, and keeps the exit status the
// rows call for.
class RowReporter : public PackExtractObserver {
 public:
  // subject, when given, heads each row told: the pack's path, when several
  // packs are extracted.
  RowReporter(const Console& console, std::string subject = {})
      : err_(console.err),
        progress_(console.err, console.err_is_terminal),
        subject_(std::move(subject)) {}

  ScanHost& Progress() override { return progress_; }

  void ListingEnded(const Failure& failure) override { PrintFailure(err_, failure); }

  void RowDone(const RowOutcome& row, const GameRow& entry) override {
    if (!RowToTell(row)) return;
    switch (row.result) {
      case RowResult::kWritten:
        return Written(row, entry);
      case RowResult::kNoImage:
        PrintProblem(err_, Label(row.index, entry) + ": no image in the pack");
        code_ = WorseExit(code_, kExitError);
        return;
      case RowResult::kNoName:
        PrintProblem(err_, Label(row.index, entry) +
                               ": no Name to write it under (--names full gives it one)");
        code_ = WorseExit(code_, kExitRefused);
        return;
      case RowResult::kLeftAlone:
        PrintFileProblem(err_, row.path, "already there, left alone (--no-clobber)");
        code_ = WorseExit(code_, kExitError);
        return;
      case RowResult::kRefused:
        if (!row.pack.ok()) {
          PrintFileProblem(err_, row.path,
                           "cannot be opened: " + ReasonSentence(row.pack.failure()));
        } else if (row.output.failure().kind == FailureKind::kIsAnInput) {
          PrintFileProblem(err_, row.path, Reason(row.output.failure()));
        } else {
          PrintFileProblem(err_, row.path,
                           "cannot be created: " + ReasonSentence(row.output.failure()));
        }
        code_ = WorseExit(code_, kExitRefused);
        return;
    }
  }

  int Code() const { return code_; }

 private:
  // A clean file cut short, or one that differs from its DAT entry, is told.
  void Written(const RowOutcome& row, const GameRow& entry) {
    if (row.cut != CopyCut::kNone) {
      PrintProblem(err_,
                   Label(row.index, entry) + ": cut short by " +
                       (row.cut == CopyCut::kNextImage ? "the next image" : "the end of the pack") +
                       ": " + GroupedNumber(row.length) + " of " + GroupedNumber(row.wanted) +
                       " bytes");
      code_ = WorseExit(code_, kExitError);
    }
    if (row.check == WrittenCheck::kDiffers) {
      std::string text = "does not match " + TerminalSafe(row.match->rom) + " of " +
                         TerminalSafe(row.match->source) + ":";
      for (std::size_t i = 0; i < row.mismatches.size(); ++i) {
        const WrittenMismatch& mismatch = row.mismatches[i];
        text += (i > 0 ? ", " : " ") + mismatch.what + " " + mismatch.file + " (the DAT says " +
                mismatch.entry + ")";
      }
      PrintFileProblem(err_, row.path, text);
      code_ = WorseExit(code_, kExitError);
    }
  }

  std::string Label(int index, const GameRow& entry) const {
    return (subject_.empty() ? "" : TerminalSafe(subject_) + ": ") + RowLabel(index, entry);
  }

  std::ostream& err_;
  TerminalProgress progress_;
  std::string subject_;
  int code_ = kExitOk;
};

// Tells what ended the walk over a pack's rows, when something did, headed
// by subject when given; the exit status it calls for.
int TellWalkEnd(std::ostream& err, const ExtractReport& report, const GameList& list,
                const std::string& subject) {
  if (report.completion.ok()) return kExitOk;
  const Failure& failure = report.completion.failure();
  if (report.ended_at) {
    PrintProblem(err, (subject.empty() ? "" : TerminalSafe(subject) + ": ") +
                          EndedAtRow(list, *report.ended_at, failure));
  } else {
    PrintFailure(err, failure);
  }
  return kExitError;
}

// Tells why nothing of a pack was extracted; the exit status it calls for.
int PackRefused(std::ostream& err, const Failure& failure) {
  PrintFailure(err, failure);
  return failure.kind == FailureKind::kOutOfMemory ? kExitError : kExitRefused;
}

int ListingExit(const PackExtraction& extraction) {
  return extraction.listing.ok() ? kExitOk : kExitError;
}

// A row number: decimal digits only. Numbers too large for the list come out
// as the largest value, which no list reaches.
bool ParseRowNumber(const std::string& text, std::int64_t& number) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc::result_out_of_range) number = std::numeric_limits<std::int64_t>::max();
  return end == text.data() + text.size();
}

struct ExtractCall {
  bool all = false;
  bool clean = false;
  NameRule names = NameRule::kPack;
  bool no_clobber = false;
  HeaderChoice header = HeaderChoice::kOwn;
  std::vector<std::string> dat_paths;
};

// Reads the options into call; false after a wrong call was told.
bool ReadExtractCall(const SplitArgs& split, ExtractCall& call, std::ostream& err) {
  for (const Option& option : split.options) {
    if (option.name == "--all") {
      call.all = true;
    } else if (option.name == "--clean") {
      call.clean = true;
    } else if (option.name == "--no-clobber") {
      call.no_clobber = true;
    } else if (option.name == "--dat") {
      call.dat_paths.push_back(option.value);
    } else if (option.name == "--names") {
      const std::optional<NameRule> rule = ParseNameRule(option.value);
      if (!rule) {
        UsageError(err, "--names takes pack, full or dat, not " + TerminalSafe(option.value));
        return false;
      }
      call.names = *rule;
    } else if (option.name == "--header") {
      if (!ReadHeaderChoice(option.value, call.header, err)) return false;
    } else {
      UsageError(err, "unknown option " + TerminalSafe(option.name));
      return false;
    }
  }
  const bool by_dat = call.names == NameRule::kDat;
  if (by_dat && call.dat_paths.empty()) {
    UsageError(err, "--names dat needs a DAT file: --dat FILE");
    return false;
  }
  if (call.header == HeaderChoice::kDat && call.dat_paths.empty()) {
    UsageError(err, "--header dat needs a DAT file: --dat FILE");
    return false;
  }
  // A header of another choice is written into a clean file.
  if (call.header != HeaderChoice::kOwn) call.clean = true;
  // Files named by a DAT are written as the DAT lists them.
  if (by_dat) call.clean = true;
  if (!call.clean && !call.dat_paths.empty()) {
    UsageError(err,
               "extract reads DAT files to name the files (--names dat) or to check clean ones "
               "(--clean)");
    return false;
  }
  return true;
}

// The walk's options that keep it out of the output folder, when there is
// one yet.
InputWalkOptions OutputFolderSkipped(const std::string& folder) {
  InputWalkOptions options;
  if (const std::optional<os::FileIdentity> identity = os::IdentityOfPath(folder)) {
    options.skip_folders.push_back(*identity);
  }
  return options;
}

// What every pack of the call is extracted by, the pack left to fill in.
PackExtractRequest RequestFor(const ExtractCall& call, const std::string& folder,
                              const DatLibrary& dats, InputFiles& inputs) {
  return {.folder = folder,
          .names = call.names,
          .no_clobber = call.no_clobber,
          .clean = call.clean,
          .header = call.header,
          .dats = call.dat_paths.empty() ? nullptr : &dats,
          .inputs = &inputs};
}

// Every pack and single image found in a folder or an archive, each
// extracted whole into folder as one pack is, and told by its path
// ("ARCHIVE/MEMBER" inside an archive). The output folder is not walked.
int ExtractFound(const std::string& path, const std::string& folder, const ExtractCall& call,
                 const DatLibrary& dats, InputFiles& inputs, const Console& console) {
  std::ostream& err = console.err;
  ExtractReport checks;
  bool folder_refused = false;
  const int read = ReadCommandInputs(
      {path}, err,
      [&](const InputFile& input) -> std::optional<int> {
        if (input.kind == InputKind::kOther) return std::nullopt;
        if (folder_refused) return kExitRefused;
        GameList list;
        RowReporter reporter(console, input.path);
        PackExtractRequest request = RequestFor(call, folder, dats, inputs);
        request.pack_path = input.path;
        request.bound = input.file;
        request.all = true;
        Result<PackExtraction> extracted = ExtractPack(request, list, reporter);
        if (!extracted) return PackRefused(err, extracted.failure());
        if (!extracted->walk) {
          PrintFolderFailure(err, folder, extracted->walk.failure());
          folder_refused = true;
          return kExitRefused;
        }
        const int code = WorseExit(ListingExit(*extracted), reporter.Code());
        const int ended = TellWalkEnd(err, *extracted->walk, list, input.path);
        AddReport(checks, std::move(*extracted->walk));
        return WorseExit(code, ended);
      },
      OutputFolderSkipped(folder));
  if (checks.checked) err << CheckSummary(checks) << '\n';
  return read;
}

}  // namespace

int RunExtract(const Args& args, const Console& console) {
  std::ostream& err = console.err;
  const SplitArgs split = SplitOptions(args, {"--names", "--dat", "--header"});
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.problem.empty()) return UsageError(err, split.problem);
  ExtractCall call;
  if (!ReadExtractCall(split, call, err)) return kExitRefused;
  const std::vector<std::string>& operands = split.operands;
  if (operands.size() < 2) return UsageError(err, "extract takes PACK and FOLDER");
  if (call.all && operands.size() > 2)
    return UsageError(err, "extract takes --all or ROW numbers, not both");
  if (!call.all && operands.size() == 2)
    return UsageError(err, "extract takes ROW numbers or --all");
  const std::string& pack_path = operands[0];
  const std::string& folder = operands[1];
  if (folder.empty()) return UsageError(err, "FOLDER is empty");
  // A folder or an archive holds packs and images of their own rows.
  const bool found = os::IsFolder(pack_path) || StartsAsArchive(pack_path);
  if (found && !call.all) {
    return UsageError(err, "extract of a folder or an archive takes --all, not ROW numbers");
  }
  std::vector<std::int64_t> rows;
  for (std::size_t i = 2; i < operands.size(); ++i) {
    std::int64_t row = 0;
    if (!ParseRowNumber(operands[i], row)) {
      return UsageError(err, "not a row number: " + TerminalSafe(operands[i]));
    }
    rows.push_back(row);
  }

  // Nothing is written when a DAT could not be read: the files would be
  // named and checked by fewer DATs than asked for.
  DatLibrary dats;
  if (const int loaded = LoadDats(call.dat_paths, dats, err); loaded != kExitOk) return loaded;
  // No file the command reads is written over: the pack and the DATs, and
  // the files of a folder of DATs.
  InputFiles inputs;
  inputs.Add(pack_path);
  inputs.AddAll(call.dat_paths);
  if (found) return ExtractFound(pack_path, folder, call, dats, inputs, console);

  GameList list;
  RowReporter reporter(console);
  PackExtractRequest request = RequestFor(call, folder, dats, inputs);
  request.pack_path = pack_path;
  request.all = call.all;
  request.rows = rows;
  const Result<PackExtraction> extracted = ExtractPack(request, list, reporter);
  if (!extracted) return PackRefused(err, extracted.failure());
  if (const std::optional<std::size_t> i = extracted->row_not_listed) {
    return UsageError(err, "row " + operands[*i + 2] + " is not in the list of " +
                               TerminalSafe(pack_path) + " (" + std::to_string(list.Count()) +
                               " rows)");
  }
  if (!extracted->walk) {
    PrintFolderFailure(err, folder, extracted->walk.failure());
    return kExitRefused;
  }
  const ExtractReport& report = *extracted->walk;
  const int code = WorseExit(ListingExit(*extracted), TellWalkEnd(err, report, list, {}));
  if (report.checked) err << CheckSummary(report) << '\n';
  return WorseExit(code, reporter.Code());
}

}  // namespace kestrix::cli

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/operating_system.h"
#include "common/text.h"
#include "dat/dat_library.h"
#include "extract/check_summary.h"
#include "extract/extract_rows.h"
#include "inputs/archive_games.h"
#include "inputs/input_files.h"
#include "pack/scan_alongside.h"
#include "pack/signature_index.h"

namespace kestrix::cli {
namespace {

// "row 7 (NAME)": the row's place in the list, and its Name, else its Title,
// as a terminal may show them.
std::string RowLabel(const GameList& list, int index) {
  const GameRow row = list[index];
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
  std::string text = RowLabel(list, ended.index) + ": " + TerminalSafe(Describe(failure)) + "; ";
  if (!output.kept) return text + TerminalSafe(output.path) + " not written";
  text += GroupedNumber(output.written);
  if (output.wanted > 0) text += " of " + GroupedNumber(output.wanted);
  return text + " bytes written to " + TerminalSafe(output.path);
}

// Prints each row that is not written as the walk passes it, and keeps the
// exit status it calls for. before_first, when given, is called before the
// first row is told. guard, when given, is held while the list is read: a
// scan alongside may be adding rows.
class RowReporter : public ExtractListener {
 public:
  // subject, when given, heads each row told: the pack's path, when several
  // packs are extracted.
  RowReporter(std::ostream& err, const GameList& list, std::mutex* guard,
              std::function<void()> before_first = {}, std::string subject = {})
      : err_(err),
        list_(list),
        guard_(guard),
        before_first_(std::move(before_first)),
        subject_(std::move(subject)) {}

  void RowDone(const RowOutcome& row) override {
    // A file written whole and as its DAT entry lists it is not told.
    if (row.result == RowResult::kWritten && row.cut == CopyCut::kNone &&
        row.check != WrittenCheck::kDiffers) {
      return;
    }
    if (before_first_) std::exchange(before_first_, nullptr)();
    switch (row.result) {
      case RowResult::kWritten:
        return Written(row);
      case RowResult::kNoImage:
        PrintProblem(err_, Label(row.index) + ": no image in the pack");
        code_ = WorseExit(code_, kExitError);
        return;
      case RowResult::kNoName:
        PrintProblem(err_,
                     Label(row.index) + ": no Name to write it under (--names full gives it one)");
        code_ = WorseExit(code_, kExitRefused);
        return;
      case RowResult::kLeftAlone:
        PrintFileProblem(err_, row.path, "already there, left alone (--no-clobber)");
        code_ = WorseExit(code_, kExitError);
        return;
      case RowResult::kCannotOpenPack:
        PrintFileProblem(err_, row.path, "cannot be opened: " + Why(row));
        code_ = WorseExit(code_, kExitRefused);
        return;
      case RowResult::kCannotCreate:
        if (row.failure && row.failure->kind == FailureKind::kIsAnInput) {
          PrintFileProblem(err_, row.path, Reason(*row.failure));
        } else {
          PrintFileProblem(err_, row.path, "cannot be created: " + Why(row));
        }
        code_ = WorseExit(code_, kExitRefused);
        return;
    }
  }

  int Code() const { return code_; }

 private:
  // A clean file cut short, or one that differs from its DAT entry, is told.
  void Written(const RowOutcome& row) {
    if (row.cut != CopyCut::kNone) {
      PrintProblem(err_,
                   Label(row.index) + ": cut short by " +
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

  static std::string Why(const RowOutcome& row) {
    return row.failure ? ReasonSentence(*row.failure) : std::string("unknown reason.");
  }

  std::string Label(int index) const {
    std::unique_lock<std::mutex> hold;
    if (guard_ != nullptr) hold = std::unique_lock(*guard_);
    return (subject_.empty() ? "" : TerminalSafe(subject_) + ": ") + RowLabel(list_, index);
  }

  std::ostream& err_;
  const GameList& list_;
  std::mutex* guard_;
  std::function<void()> before_first_;
  std::string subject_;
  int code_ = kExitOk;
};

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

// Every pack and single image found in a folder or an archive, each
// extracted whole into folder as one pack is, and told by its path
// ("ARCHIVE/MEMBER" inside an archive). The output folder is not walked.
int ExtractFound(const std::string& path, const std::string& folder, const ExtractCall& call,
                 const DatLibrary& dats, const Console& console) {
  std::ostream& err = console.err;
  InputFiles inputs;
  inputs.Add(path);
  inputs.AddAll(call.dat_paths);
  ExtractReport checks;
  bool folder_refused = false;
  const int read = ReadCommandInputs(
      {path}, err,
      [&](const InputFile& input) -> std::optional<int> {
        if (input.kind == InputKind::kOther) return std::nullopt;
        if (folder_refused) return kExitRefused;
        if (!input.file->HoldsItsBytes()) inputs.Add(input.path);
        GameList list;
        TerminalProgress progress(err, console.err_is_terminal);
        const Result<PackListing> scan = ListBoundPack(*input.file, list, progress);
        if (const Failure* failure = FailureIn(scan)) PrintFailure(err, *failure);
        if (!scan.ok()) return kExitRefused;
        const std::vector<bool> selected(static_cast<std::size_t>(list.Count()), true);
        const ExtractRequest request{.list = list,
                                     .selected = selected,
                                     .pack_path = input.path,
                                     .folder = folder,
                                     .make_folder = true,
                                     .names = call.names,
                                     .policy = RowPolicy::kPassOver,
                                     .no_clobber = call.no_clobber,
                                     .clean = call.clean,
                                     .header = call.header,
                                     .dats = call.dat_paths.empty() ? nullptr : &dats,
                                     .inputs = &inputs};
        RowReporter reporter(err, list, nullptr, {}, input.path);
        ExtractReport report = ExtractRows(request, *input.file, &reporter);
        if (report.folder_failure) {
          PrintFolderFailure(err, folder, *report.folder_failure);
          folder_refused = true;
          return kExitRefused;
        }
        int code = WorseExit(ListExit(scan), reporter.Code());
        if (report.ended_by && report.ended_at) {
          PrintProblem(err, TerminalSafe(input.path) + ": " +
                                EndedAtRow(list, *report.ended_at, *report.ended_by));
          code = WorseExit(code, kExitError);
        } else if (report.ended_by) {
          PrintFailure(err, *report.ended_by);
          code = WorseExit(code, kExitError);
        }
        AddReport(checks, std::move(report));
        return code;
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
  if (found) return ExtractFound(pack_path, folder, call, dats, console);

  // The rows made before a scan error are extracted all the same, as the
  // window lets its user do after the error box.
  GameList list;
  SignatureIndex signatures;
  // With --all on more than one core, the rows are extracted while the rest
  // of the pack is scanned; what is told, and when, stays as if the scan
  // came first: its error before the first row told.
  TerminalProgress progress(console.err, console.err_is_terminal);
  std::optional<ScanAlongside> alongside;
  if (call.all && rows.empty() && ScanAlongside::Worthwhile()) {
    try {
      alongside.emplace(pack_path, list, progress, &signatures);
    } catch (const std::system_error&) {
      // No thread to be had: the scan comes first.
    }
  }
  // The scan's failure is told before the first row told, or after the
  // walk; not at all when the walk ended with that very failure (a pack cut
  // while it was listed), which is then told once, at its row.
  Result<PackListing> scan = PackListing{};
  bool scan_told = false;
  const auto tell_scan = [&] {
    if (scan_told) return;
    scan_told = true;
    if (alongside) scan = alongside->Outcome();
    if (const Failure* failure = FailureIn(scan)) PrintFailure(err, *failure);
  };
  if (!alongside) scan = ScanPack(pack_path, list, console, &signatures);
  if (alongside && !alongside->WaitForScan()) scan = alongside->Outcome();
  if (!scan.ok()) {
    tell_scan();
    return kExitRefused;
  }
  std::vector<bool> selected(alongside ? 0 : static_cast<std::size_t>(list.Count()), call.all);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] < 1 || rows[i] > list.Count()) {
      tell_scan();
      return UsageError(err, "row " + operands[i + 2] + " is not in the list of " +
                                 TerminalSafe(pack_path) + " (" + std::to_string(list.Count()) +
                                 " rows)");
    }
    selected[static_cast<std::size_t>(rows[i] - 1)] = true;
  }

  // No file the command reads is written over: the pack and the DATs, and
  // the files of a folder of DATs.
  InputFiles inputs;
  inputs.Add(pack_path);
  inputs.AddAll(call.dat_paths);
  const ExtractRequest request{.list = list,
                               .selected = selected,
                               .pack_path = pack_path,
                               .folder = folder,
                               .make_folder = true,
                               .names = call.names,
                               .policy = RowPolicy::kPassOver,
                               .no_clobber = call.no_clobber,
                               .clean = call.clean,
                               .header = call.header,
                               .dats = call.dat_paths.empty() ? nullptr : &dats,
                               .signatures = &signatures,
                               .all = alongside.has_value(),
                               .feed = alongside ? &*alongside : nullptr,
                               .inputs = &inputs};
  RowReporter reporter(err, list, alongside ? &alongside->Guard() : nullptr, tell_scan);
  FileRecord pack_file;
  const ExtractReport report = ExtractRows(request, pack_file, &reporter);
  if (alongside) scan = alongside->Outcome();
  if (report.ended_by && FailureIn(scan) && *report.ended_by == *FailureIn(scan)) {
    scan_told = true;
  }
  tell_scan();
  if (report.folder_failure) {
    PrintFolderFailure(err, folder, *report.folder_failure);
    return kExitRefused;
  }
  int code = ListExit(scan);
  if (report.ended_by && report.ended_at) {
    PrintProblem(err, EndedAtRow(list, *report.ended_at, *report.ended_by));
    code = WorseExit(code, kExitError);
  } else if (report.ended_by) {
    PrintFailure(err, *report.ended_by);
    code = WorseExit(code, kExitError);
  }
  if (report.checked) err << CheckSummary(report) << '\n';
  return WorseExit(code, reporter.Code());
}

}  // namespace kestrix::cli

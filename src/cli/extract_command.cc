#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/errors.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/operating_system.h"
#include "dat/dat_library.h"
#include "extract/folder_extract.h"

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

// Prints each row that is not written, and keeps the exit status it calls
// for.
class RowReporter : public FolderExtractObserver {
 public:
  RowReporter(std::ostream& err, const GameList& list) : err_(err), list_(list) {}

  void NoImage(int index) override {
    PrintProblem(err_, RowLabel(list_, index) + ": no image in the pack");
    code_ = WorseExit(code_, kExitError);
  }
  void NoName(int index) override {
    PrintProblem(
        err_, RowLabel(list_, index) + ": no Name to write it under (--names full gives it one)");
    code_ = WorseExit(code_, kExitRefused);
  }
  void LeftAlone(const std::string& output_path) override {
    PrintFileProblem(err_, output_path, "already there, left alone (--no-clobber)");
    code_ = WorseExit(code_, kExitError);
  }
  void CannotOpenPack(const std::string& pack_path) override {
    PrintFileProblem(err_, pack_path, "cannot be opened");
    code_ = WorseExit(code_, kExitRefused);
  }
  void CannotCreateFile(const std::string& output_path) override {
    PrintFileProblem(err_, output_path, "cannot be created");
    code_ = WorseExit(code_, kExitRefused);
  }
  void Failed(const std::string& path, const Exception& failure) override {
    PrintProblem(err_, FailureAbout(path, failure));
    failure_told_ = true;
  }

  int Code() const { return code_; }
  bool FailureTold() const { return failure_told_; }

 private:
  std::ostream& err_;
  const GameList& list_;
  int code_ = kExitOk;
  bool failure_told_ = false;
};

// A row number: decimal digits only. Numbers too large for the list come out
// as the largest value, which no list reaches.
bool ParseRowNumber(const std::string& text, std::int64_t& number) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc::result_out_of_range) number = std::numeric_limits<std::int64_t>::max();
  return end == text.data() + text.size();
}

// Makes folder when it is missing; its parent must exist. False when it
// told why there is no folder.
bool MakeFolder(const std::string& folder, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  if (fs::create_directory(folder, error) || !error) return true;
  if (error == std::errc::file_exists) {
    PrintFileProblem(err, folder, "not a folder");
  } else if (error == std::errc::no_such_file_or_directory) {
    PrintFileProblem(err, folder, "the folder cannot be made: its parent folder does not exist");
  } else {
    PrintFileProblem(
        err, folder,
        "the folder cannot be made: " + BoxMessage(os::IoErrorFromErrno(error.value()).what()));
  }
  return false;
}

struct ExtractCall {
  bool all = false;
  FolderExtractOptions options;
  std::vector<std::string> dat_paths;
};

// Reads the options into call; false after a wrong call was told.
bool ReadExtractCall(const SplitArgs& split, ExtractCall& call, std::ostream& err) {
  for (const Option& option : split.options) {
    if (option.name == "--all") {
      call.all = true;
    } else if (option.name == "--no-clobber") {
      call.options.no_clobber = true;
    } else if (option.name == "--dat") {
      call.dat_paths.push_back(option.value);
    } else if (option.name == "--names") {
      const std::optional<NameRule> rule = ParseNameRule(option.value);
      if (!rule) {
        UsageError(err, "--names takes pack, full or dat, not " + TerminalSafe(option.value));
        return false;
      }
      call.options.names = *rule;
    } else {
      UsageError(err, "unknown option " + TerminalSafe(option.name));
      return false;
    }
  }
  const bool by_dat = call.options.names == NameRule::kDat;
  if (by_dat && call.dat_paths.empty()) {
    UsageError(err, "--names dat needs a DAT file: --dat FILE");
    return false;
  }
  if (!by_dat && !call.dat_paths.empty()) {
    UsageError(err, "extract reads DAT files only to name the files: --names dat");
    return false;
  }
  return true;
}

}  // namespace

int RunExtract(const Args& args, const Console& console) {
  std::ostream& err = console.err;
  const SplitArgs split = SplitOptions(args, {"--names", "--dat"});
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
  const std::string& pack_path = operands[0];
  const std::string& folder = operands[1];
  if (folder.empty()) return UsageError(err, "FOLDER is empty");
  std::vector<std::int64_t> rows;
  for (std::size_t i = 2; i < operands.size(); ++i) {
    std::int64_t row = 0;
    if (!ParseRowNumber(operands[i], row)) {
      return UsageError(err, "not a row number: " + TerminalSafe(operands[i]));
    }
    rows.push_back(row);
  }

  DatLibrary dats;
  if (!LoadDats(call.dat_paths, dats, err)) return kExitRefused;
  if (!call.dat_paths.empty()) call.options.dats = &dats;

  // The rows made before a scan error are extracted all the same, as the
  // window lets its user do after the error box.
  GameList list;
  const ScanResult scan = ScanPack(pack_path, list, console);
  if (!scan.problem.empty()) PrintProblem(err, scan.problem);
  if (scan.status == ScanStatus::kCannotOpen) return kExitRefused;
  std::vector<bool> selected(static_cast<std::size_t>(list.Count()), call.all);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] < 1 || rows[i] > list.Count()) {
      return UsageError(err, "row " + operands[i + 2] + " is not in the list of " +
                                 TerminalSafe(pack_path) + " (" + std::to_string(list.Count()) +
                                 " rows)");
    }
    selected[static_cast<std::size_t>(rows[i] - 1)] = true;
  }
  if (!MakeFolder(folder, err)) return kExitRefused;

  RowReporter reporter(err, list);
  FileRecord pack_file;
  int code = scan.status == ScanStatus::kEndedWithError ? kExitError : kExitOk;
  try {
    ExtractRowsToFolder(list, selected, pack_path, folder, call.options, pack_file, &reporter);
  } catch (const std::exception& failure) {
    if (!reporter.FailureTold()) PrintFailure(err, failure);
    code = kExitError;
  }
  return WorseExit(code, reporter.Code());
}

}  // namespace kestrix::cli

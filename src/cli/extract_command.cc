#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "common/file_record.h"
#include "common/game_list.h"
#include "common/text.h"
#include "extract/extract_walk.h"

namespace kestrix::cli {
namespace {

// Prints each row that could not be written, where the window would beep.
class RefusalPrinter : public ExtractObserver {
 public:
  explicit RefusalPrinter(std::ostream& err) : err_(err) {}

  void CannotOpenPack(const std::string& pack_path) override {
    PrintProblem(err_, "cannot open " + pack_path);
  }
  void CannotCreateFile(const std::string& output_path) override {
    // The file name comes from the pack: control characters in it must not
    // reach the terminal.
    PrintProblem(err_, "cannot create " + TerminalSafe(output_path));
  }

 private:
  std::ostream& err_;
};

// A row number: decimal digits only. Numbers too large for the list come out
// as the largest value, which no list reaches.
bool ParseRowNumber(const std::string& text, std::int64_t& number) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc::result_out_of_range) number = std::numeric_limits<std::int64_t>::max();
  return end == text.data() + text.size();
}

}  // namespace

int RunExtract(const Args& args, const Console& console) {
  std::ostream& err = console.err;
  const SplitArgs split = SplitOptions(args);
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  bool all = false;
  for (const std::string& option : split.options) {
    if (option != "--all") return UsageError(err, "unknown option " + option);
    all = true;
  }
  const std::vector<std::string>& operands = split.operands;
  if (operands.size() < 2) return UsageError(err, "extract takes PACK and FOLDER");
  if (all && operands.size() > 2)
    return UsageError(err, "extract takes --all or ROW numbers, not both");
  const std::string& pack_path = operands[0];
  std::string folder = operands[1];
  if (folder.empty()) return UsageError(err, "FOLDER is empty");
  std::vector<std::int64_t> rows;
  for (std::size_t i = 2; i < operands.size(); ++i) {
    std::int64_t row = 0;
    if (!ParseRowNumber(operands[i], row)) {
      return UsageError(err, "not a row number: " + operands[i]);
    }
    rows.push_back(row);
  }

  // The rows made before a scan error are extracted all the same, as the
  // window lets its user do after the error box.
  GameList list;
  const ScanResult scan = ScanPack(pack_path, list, console);
  if (!scan.problem.empty()) PrintProblem(err, scan.problem);
  if (scan.status == ScanStatus::kCannotOpen) return kExitRefused;
  std::vector<bool> selected(static_cast<std::size_t>(list.Count()), all);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] < 1 || rows[i] > list.Count()) {
      return UsageError(err, "row " + operands[i + 2] + " is not in the list of " + pack_path +
                                 " (" + std::to_string(list.Count()) + " rows)");
    }
    selected[static_cast<std::size_t>(rows[i] - 1)] = true;
  }

  // The walk takes the folder part of a save dialog's file name, so FOLDER
  // must end with a delimiter to be taken whole.
  if (!IsPathDelimiter(folder.back())) folder += '/';
  RefusalPrinter printer(err);
  FileRecord pack_file;
  ExtractSummary summary;
  try {
    summary = ExtractSelectedRows(list, selected, pack_path, folder, pack_file, &printer);
  } catch (const std::exception& failure) {
    PrintFailure(err, failure);
    return kExitError;
  }
  if (scan.status == ScanStatus::kEndedWithError) return kExitError;
  return summary.refused > 0 ? kExitRefused : kExitOk;
}

}  // namespace kestrix::cli

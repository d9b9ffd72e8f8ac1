// Pieces shared by the subcommands of kestrix-cli.
#ifndef KESTRIX_CLI_CLI_COMMON_H_
#define KESTRIX_CLI_CLI_COMMON_H_

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

class GameList;

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;    // a command ended with an error
inline constexpr int kExitRefused = 2;  // a wrong call, or a file that cannot be opened

inline constexpr std::string_view kProgramName = "kestrix-cli";

using Args = std::vector<std::string>;

// A subcommand's words: options start with "-" and come before a "--";
// everything else is an operand, so "--" lets a file name start with "-".
struct SplitArgs {
  std::vector<std::string> options;
  std::vector<std::string> operands;
  bool help = false;  // "--help" or "-h" among the options
};
SplitArgs SplitOptions(const Args& args);

// Where a subcommand writes: its output, its messages, and whether the
// messages go to a terminal, which then shows the scan's progress too.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;
};

// "kestrix-cli: TEXT" on its own line.
void PrintProblem(std::ostream& err, std::string_view text);

// The failure that ended a command, as the window's error box words it
// ("kestrix-cli: Read beyond end of file.", "kestrix-cli: Out of memory.").
void PrintFailure(std::ostream& err, const std::exception& failure);

// Prints the usage text and returns kExitRefused.
int UsageError(std::ostream& err, std::string_view problem);
void PrintUsage(std::ostream& out);

enum class ScanStatus { kListed, kCannotOpen, kEndedWithError };

struct ScanResult {
  ScanStatus status = ScanStatus::kListed;
  // What to tell, after "kestrix-cli: ", when the pack did not open or the
  // scan failed.
  std::string problem = {};
};

// Lists the pack at path into list, as the Open command does, with the
// progress on the console's terminal. The rows made before a failure stay in
// list. Wording the failure needs no memory when it ran out.
ScanResult ScanPack(const std::string& path, GameList& list, const Console& console);

int RunList(const Args& args, const Console& console);
int RunTitle(const Args& args, const Console& console);
int RunExtract(const Args& args, const Console& console);

}  // namespace cli
}  // namespace kestrix

#endif  // KESTRIX_CLI_CLI_COMMON_H_

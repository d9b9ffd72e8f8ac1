// Pieces shared by the subcommands of kestrix-cli.
#ifndef KESTRIX_CLI_CLI_COMMON_H_
#define KESTRIX_CLI_CLI_COMMON_H_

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

// "kestrix-cli: TEXT" on its own line.
void PrintProblem(std::ostream& err, std::string_view text);

// Prints the usage text and returns kExitRefused.
int UsageError(std::ostream& err, std::string_view problem);
void PrintUsage(std::ostream& out);

enum class ScanStatus { kListed, kCannotOpen, kEndedWithError };

// Opens and scans the pack at path into list, as the Open command does.
// Reports a file that cannot be opened or the error that ended the scan on
// err; the rows made before an error stay in list.
ScanStatus ScanPack(const std::string& path, GameList& list, std::ostream& err);

int RunList(const Args& args, std::ostream& out, std::ostream& err);
int RunTitle(const Args& args, std::ostream& out, std::ostream& err);
int RunExtract(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace cli
}  // namespace kestrix

#endif  // KESTRIX_CLI_CLI_COMMON_H_

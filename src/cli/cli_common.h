// Pieces shared by the subcommands of kestrix-cli.
#ifndef KESTRIX_CLI_CLI_COMMON_H_
#define KESTRIX_CLI_CLI_COMMON_H_

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "extract/extract_rows.h"
#include "inputs/input_walk.h"
#include "pack/list_pack.h"

namespace kestrix {

class DatLibrary;

namespace cli {

inline constexpr int kExitOk = 0;
// A command ended with an error, or left out something it was asked for.
inline constexpr int kExitError = 1;
// A wrong call, or a file that cannot be opened or created.
inline constexpr int kExitRefused = 2;

// The status of a command that met several outcomes: a refusal outweighs an
// error, which outweighs success.
int WorseExit(int a, int b);

inline constexpr std::string_view kProgramName = "kestrix-cli";

using Args = std::vector<std::string>;

struct Option {
  std::string name;   // "--json"
  std::string value;  // empty for an option that takes none
};

// A subcommand's words: options start with "-" and come before a "--";
// everything else is an operand, so "--" lets a file name start with "-".
// An option named in with_value takes the next word as its value, or the
// text after "=" ("--names=full").
struct SplitArgs {
  std::vector<Option> options;
  std::vector<std::string> operands;
  bool help = false;  // "--help" or "-h" among the options
  // A wrong call found while splitting: a value missing at the end.
  std::string problem = {};
};
SplitArgs SplitOptions(const Args& args, std::initializer_list<std::string_view> with_value = {});

// Where a subcommand writes: its output, its messages, and whether the
// messages go to a terminal, which then shows the scan's progress too.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;
};

// "kestrix-cli: TEXT" on its own line.
void PrintProblem(std::ostream& err, std::string_view text);

// "kestrix-cli: PATH: TEXT": a message about a file names it. Control
// characters in the path are shown as "?".
void PrintFileProblem(std::ostream& err, std::string_view path, std::string_view text);

// "kestrix-cli: " and the failure's words (CommandLineMessage) on a line of
// its own, control characters shown as "?". Running out of memory is told
// without asking for memory.
void PrintFailure(std::ostream& err, const Failure& failure);

// The exit status of an input that could not be read for failure: 1 when
// the fault is not the file's (memory ran out, a library could not be
// loaded), else 2.
int UnreadExit(const Failure& failure);

// Tells why there is no folder to write into: "FOLDER: not a folder", or
// why it cannot be made.
void PrintFolderFailure(std::ostream& err, const std::string& folder, const Failure& failure);

// Tells a wrong call in two lines, as the GNU tools do: "kestrix-cli:
// PROBLEM", then where the usage is ("Try 'kestrix-cli --help' for more
// information."). Returns kExitRefused.
int UsageError(std::ostream& err, std::string_view problem);
// Reads --header's word into header; false after a wrong word was told.
bool ReadHeaderChoice(std::string_view word, HeaderChoice& header, std::ostream& err);
void PrintUsage(std::ostream& out);
void PrintVersion(std::ostream& out);

// The exit status a listing calls for.
int ListExit(const Result<PackListing>& listing);

// Reads one file a command's walk found: the exit status it calls for, or
// none when the file is passed over (neither a pack nor a ROM).
using InputReader = std::function<std::optional<int>(const InputFile& input)>;

// Walks the files paths lead to (WalkInputs) and hands each that could be
// read to read; one that could not is told on err (UnreadExit). The files passed over are counted
// and told once at the end. Returns the worst exit status. flush, when given, tells the files read
// held back to read them together; it returns how many of them it passed over. It is called before
// a file that could not be read is told, and after the last file.
using InputFlush = std::function<int()>;
int ReadCommandInputs(const std::vector<std::string>& paths, std::ostream& err,
                      const InputReader& read, const InputWalkOptions& options = {},
                      const InputFlush& flush = {});

// Loads the DATs each path names (a DAT file, a zip archive of DATs or a
// folder of both) into dats, in order, and returns the exit status it calls
// for. A DAT that cannot be read or parsed is told ("kestrix-cli:
// games.dat, line 12: mismatched tag.") and gives kExitRefused, while the
// others are loaded all the same (a library that cannot be loaded gives
// kExitError); memory that runs out is told as everywhere else and gives
// kExitError at once. A DAT with entries that
// can match nothing (a CRC-32 alone) is told once with their count.
int LoadDats(const std::vector<std::string>& paths, DatLibrary& dats, std::ostream& err);

int RunList(const Args& args, const Console& console);
int RunInfo(const Args& args, const Console& console);
int RunTitle(const Args& args, const Console& console);
int RunExtract(const Args& args, const Console& console);
int RunAudit(const Args& args, const Console& console);
int RunDat(const Args& args, const Console& console);
int RunCollect(const Args& args, const Console& console);
int RunSplit(const Args& args, const Console& console);

}  // namespace cli
}  // namespace kestrix

#endif  // KESTRIX_CLI_CLI_COMMON_H_

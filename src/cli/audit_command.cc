// kestrix-cli audit: which games of the DATs the given packs or files hold.
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "collection/audit_run.h"
#include "dat/dat_library.h"
#include "inputs/input_walk.h"

namespace kestrix::cli {
namespace {

// The command line as ReadAuditCall understood it. --dat may be given several times and its paths
// are kept in order, while a second --fixdat replaces the first; an empty fixdat_path stands for
// no fixdat.
struct AuditCall {
  bool json = false;
  bool image_files = false;
  std::vector<std::string> dat_paths;
  std::string fixdat_path;
  std::vector<std::string> operands;
};

// Stops at the first problem, tells it on err and returns false, which RunAudit turns into
// kExitRefused. A call with neither DAT nor operand hears of the DAT alone, as that is tested
// first.
bool ReadAuditCall(const SplitArgs& split, AuditCall& call, std::ostream& err) {
  for (const Option& option : split.options) {
    if (option.name == "--json") {
      call.json = true;
    } else if (option.name == "--image") {
      call.image_files = true;
    } else if (option.name == "--dat") {
      call.dat_paths.push_back(option.value);
    } else if (option.name == "--fixdat") {
      call.fixdat_path = option.value;
    } else {
      UsageError(err, "unknown option " + TerminalSafe(option.name));
      return false;
    }
  }
  call.operands = split.operands;
  if (call.dat_paths.empty()) {
    UsageError(err, "audit needs a DAT: --dat PATH");
    return false;
  }
  if (call.operands.empty()) {
    UsageError(err, call.image_files ? "audit --image takes one FILE or more"
                                     : "audit takes one PACK or more");
    return false;
  }
  return true;
}

// {"dat", "game", "status", "roms": [{"name", "have", "source"}]} and a
// newline.
void AppendGameJson(std::string& out, const DatLibrary& dats, const AuditedGame& game) {
  out += "{\"dat\": ";
  AppendJsonUtf8(out, dats.Dats()[game.dat_index].Name());
  out += ", \"game\": ";
  AppendJsonUtf8(out, game.game.name);
  out += ", \"status\": \"";
  out += GameStatusWord(game.status);
  out += "\", \"roms\": [";
  for (std::size_t i = 0; i < game.roms.size(); ++i) {
    const AuditedRom& rom = game.roms[i];
    if (i > 0) out += ", ";
    out += "{\"name\": ";
    AppendJsonUtf8(out, rom.rom.name);
    out += rom.source ? ", \"have\": true, \"source\": " : ", \"have\": false, \"source\": null";
    if (rom.source) AppendJsonUtf8(out, *rom.source);
    out += '}';
  }
  out += "]}\n";
}

// "STATUS       GAME  (where it was found, or what it still lacks)".
void AppendGameLine(std::string& out, const AuditedGame& game) {
  const std::size_t start = out.size();
  out += GameStatusWord(game.status);
  out.append(13 - (out.size() - start), ' ');
  out += TerminalSafe(game.game.name);
  std::string where;
  for (const AuditedRom& rom : game.roms) {
    if (!rom.required) continue;
    const bool tell =
        game.status == GameStatus::kPartial ? rom.source == nullptr : rom.source != nullptr;
    if (!tell) continue;
    if (!where.empty()) where += ", ";
    where += TerminalSafe(rom.source ? *rom.source : rom.rom.name);
  }
  if (!where.empty())
    out += (game.status == GameStatus::kPartial ? "  (lacks " : "  (") + where + ")";
  EndLine(out, start);
}

// Shows each pack's scan and audit on the console's terminal and tells each
// input's failure as it comes.
class ConsoleAuditWatcher : public AuditWatcher {
 public:
  explicit ConsoleAuditWatcher(const Console& console) : console_(console) {}

  ScanHost& PackScan(const std::string& /*path*/) override {
    scanning_.emplace(console_.err, console_.err_is_terminal);
    auditing_.emplace(console_.err, console_.err_is_terminal, "Auditing");
    return *scanning_;
  }
  void RowsAudited(int done, int count) override {
    auditing_->SetProgress(count > 0 ? done * 100 / count : 100);
    if (done == count) auditing_->Finished();
  }
  void InputRead(const std::string& /*path*/, const AuditSourceResult& source) override {
    if (auditing_) auditing_->Finished();
    auditing_.reset();
    scanning_.reset();
    if (const Failure* failure = AuditFailure(source)) PrintFailure(console_.err, *failure);
  }

 private:
  const Console& console_;
  std::optional<TerminalProgress> scanning_;
  std::optional<TerminalProgress> auditing_;
};

// The exit status the inputs' failures call for.
int InputsExit(const std::vector<AuditSourceResult>& inputs) {
  int code = kExitOk;
  for (const AuditSourceResult& source : inputs) {
    const Failure* failure = AuditFailure(source);
    if (failure == nullptr) continue;
    // An input that could not be read leaves the audit unfinished; a file
    // that is no image is an error, as are memory that ran out and a
    // library that could not be loaded.
    code = WorseExit(code,
                     failure->kind == FailureKind::kNotAnImage ? kExitError : UnreadExit(*failure));
  }
  return code;
}

// "Have 37 of 38 games of NAME; 1 unavailable." per DAT.
void PrintSummaries(const AuditReport& report, std::ostream& err) {
  // Summary d belongs to DAT d, so the two lists must keep the same order.
  for (std::size_t d = 0; d < report.summaries.size(); ++d) {
    err << AuditSummaryLine(report.summaries[d], TerminalSafe(report.audit.Dats().Dats()[d].Name()))
        << '\n';
  }
}

// Tells the fixdats' failures; the exit status they call for: a fixdat that
// could not be created is a refusal (UnreadExit), one that failed later an
// error.
int FixdatsExit(const std::vector<FixdatWrite>& fixdats, std::ostream& err) {
  int code = kExitOk;
  for (const FixdatWrite& written : fixdats) {
    if (const Failure* failure = FixdatFailure(written)) {
      PrintFailure(err, *failure);
      code = WorseExit(code, written.ok() ? kExitError : UnreadExit(*failure));
    }
  }
  return code;
}

}  // namespace

int RunAudit(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args, {"--dat", "--fixdat"});
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.problem.empty()) return UsageError(console.err, split.problem);
  AuditCall call;
  if (!ReadAuditCall(split, call, console.err)) return kExitRefused;

  if (!call.fixdat_path.empty()) {
    if (const std::optional<Failure> refusal =
            RefuseFixdatPath(call.fixdat_path, call.dat_paths, call.operands)) {
      PrintFileProblem(console.err, call.fixdat_path, Reason(*refusal));
      return kExitRefused;
    }
  }

  DatLibrary dats;
  const int loaded = LoadDats(call.dat_paths, dats, console.err);
  if (loaded == kExitError) return loaded;
  ConsoleAuditWatcher watcher(console);
  const Result<AuditReport> audited =
      AuditPaths({.dats = dats,
                  .dat_paths = call.dat_paths,
                  .paths = call.operands,
                  .inputs = call.image_files ? AuditInputs::kImageFiles : AuditInputs::kPacks,
                  .fixdat = call.fixdat_path},
                 watcher);
  if (!audited.ok()) {
    PrintFileProblem(console.err, call.fixdat_path, Reason(audited.failure()));
    return kExitRefused;
  }
  const AuditReport& report = *audited;
  int code = WorseExit(loaded, InputsExit(report.inputs));

  std::string text;
  report.audit.ForEachGame([&](const AuditedGame& game) {
    if (!report.audit.StatusKnown(game)) return;
    if (call.json) {
      AppendGameJson(text, dats, game);
    } else {
      AppendGameLine(text, game);
    }
    WriteWhenFull(text, console.out);
  });
  console.out.write(text.data(), static_cast<std::streamsize>(text.size()));
  console.out.flush();
  if (report.passed_over > 0) PrintProblem(console.err, PassedOverText(report.passed_over));
  PrintSummaries(report, console.err);
  // With an input left unread the missing games are not known; the input's
  // failure gives the exit status.
  if (report.fixdat_skipped) {
    PrintFileProblem(console.err, call.fixdat_path, "not written, as an input could not be read");
  }
  return WorseExit(code, FixdatsExit(report.fixdats, console.err));
}

}  // namespace kestrix::cli

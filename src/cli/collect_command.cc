// kestrix-cli collect: every image of the inputs that a DAT names, written
// once into one folder as the DAT names it, checked, with the header asked
// for.
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/row_format.h"
#include "cli/terminal_progress.h"
#include "collect/collect.h"
#include "dat/dat_library.h"
#include "inputs/input_walk.h"

namespace kestrix::cli {
namespace {

struct CollectCall {
  bool json = false;
  HeaderChoice header = HeaderChoice::kDat;
  bool zip = false;
  std::vector<std::string> dat_paths;
  std::string unknown_folder;
  std::string fixdat_path;
  std::vector<std::string> inputs;
  std::string folder;
};

bool ReadCollectCall(const SplitArgs& split, CollectCall& call, std::ostream& err) {
  for (const Option& option : split.options) {
    if (option.name == "--json") {
      call.json = true;
    } else if (option.name == "--zip") {
      call.zip = true;
    } else if (option.name == "--dat") {
      call.dat_paths.push_back(option.value);
    } else if (option.name == "--header") {
      if (!ReadHeaderChoice(option.value, call.header, err)) return false;
    } else if (option.name == "--unknown") {
      call.unknown_folder = option.value;
    } else if (option.name == "--fixdat") {
      call.fixdat_path = option.value;
    } else {
      UsageError(err, "unknown option " + TerminalSafe(option.name));
      return false;
    }
  }
  if (call.dat_paths.empty()) {
    UsageError(err, "collect needs a DAT: --dat PATH");
    return false;
  }
  if (split.operands.size() < 2) {
    UsageError(err, "collect takes one INPUT or more and FOLDER");
    return false;
  }
  call.inputs.assign(split.operands.begin(), split.operands.end() - 1);
  call.folder = split.operands.back();
  if (call.folder.empty()) {
    UsageError(err, "FOLDER is empty");
    return false;
  }
  return true;
}

// Where an image came from: "PACK row 3", "ARCHIVE/MEMBER", "ARCHIVE/PACK
// row 3", "FILE".
std::string SourceLabel(const CollectedImage& image) {
  std::string label = image.source;
  if (!image.member.empty()) label += "/" + image.member;
  if (image.row > 0) label += " row " + std::to_string(image.row);
  return label;
}

// {"source", "member", "row", "dat", "game", "rom", "header", "outcome",
// "path"} and a newline; null where a member has no value.
void AppendImageJson(std::string& out, const CollectedImage& image) {
  const auto text_or_null = [&out](const std::string& text) {
    if (text.empty()) {
      out += "null";
    } else {
      AppendJsonUtf8(out, text);
    }
  };
  out += "{\"source\": ";
  AppendJsonUtf8(out, image.source);
  out += ", \"member\": ";
  text_or_null(image.member);
  out += ", \"row\": ";
  out += image.row > 0 ? std::to_string(image.row) : "null";
  out += ", \"dat\": ";
  text_or_null(image.match ? image.match->source : std::string());
  out += ", \"game\": ";
  text_or_null(image.match ? image.match->game : std::string());
  out += ", \"rom\": ";
  text_or_null(image.match ? image.match->rom : std::string());
  out += ", \"header\": \"";
  out += HeaderWrittenWord(image.header);
  out += "\", \"outcome\": \"";
  out += CollectOutcomeWord(image.outcome);
  out += "\", \"path\": ";
  text_or_null(image.path);
  out += "}\n";
}

// "OUTCOME          FILE  (where it came from)"; an image in no DAT that
// was not written is told by where it came from alone.
void AppendImageLine(std::string& out, const CollectedImage& image) {
  const std::size_t start = out.size();
  out += CollectOutcomeWord(image.outcome);
  out.append(17 - (out.size() - start), ' ');
  std::string target = image.path;
  if (target.empty() && image.match) target = image.match->rom;
  if (target.empty()) {
    out += TerminalSafe(SourceLabel(image));
  } else {
    out += TerminalSafe(target) + "  (" + TerminalSafe(SourceLabel(image)) + ")";
  }
  EndLine(out, start);
}

// The lines of images kept before they are written out.
constexpr std::size_t kLinesAtOnce = 64 * 1024;

// Shows each pack's scan and rows, and the count of files, on the console's
// terminal, prints a line per image and tells each failure as it comes.
class ConsoleCollectObserver : public CollectObserver {
 public:
  ConsoleCollectObserver(const Console& console, bool json) : console_(console), json_(json) {}
  ~ConsoleCollectObserver() override { Flush(); }
  ConsoleCollectObserver(const ConsoleCollectObserver&) = delete;
  ConsoleCollectObserver& operator=(const ConsoleCollectObserver&) = delete;

  ScanHost& PackScan(const std::string& /*path*/) override {
    Quiet();
    scanning_.emplace(console_.err, console_.err_is_terminal);
    collecting_.emplace(console_.err, console_.err_is_terminal, "Collecting");
    return *scanning_;
  }
  void RowsCollected(int done, int count) override {
    collecting_->SetProgress(count > 0 ? done * 100 / count : 100);
    if (done == count) EndProgress();
  }
  void FilesCollected(std::int64_t done) override {
    if (!counting_) counting_.emplace(console_.err, console_.err_is_terminal, "Collecting");
    counting_->SetCount(done, "file", "files");
  }
  void ImageCollected(const CollectedImage& image) override {
    if (json_) {
      AppendImageJson(text_, image);
    } else {
      AppendImageLine(text_, image);
    }
    if (text_.size() >= kLinesAtOnce) Flush();
    if (image.failure) {
      Flush();
      PrintFailure(console_.err, *image.failure);
    } else if (image.outcome == CollectOutcome::kDiffers) {
      Flush();
      TellMismatch(image);
    } else if (image.outcome == CollectOutcome::kNameTaken) {
      Flush();
      PrintFileProblem(console_.err, image.path,
                       (image.taken_by.empty() ? std::string("an image in no DAT")
                                               : "the file of " + TerminalSafe(image.taken_by)) +
                           " took this name in this run; not written");
    }
    if (image.cut_short) {
      Flush();
      PrintFileProblem(console_.err, SourceLabel(image), "cut short by the next image");
    }
  }
  void InputFailed(const Failure& failure) override {
    EndProgress();
    Quiet();
    Flush();
    PrintFailure(console_.err, failure);
  }

  void EndProgress() {
    if (collecting_) collecting_->Finished();
    collecting_.reset();
    scanning_.reset();
  }
  // Wipes the count of files, which shows again with the next file: a line
  // printed must not run on from it.
  void Quiet() {
    if (counting_) counting_->Finished();
  }
  void Flush() {
    Quiet();
    console_.out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    console_.out.flush();
    text_.clear();
  }

 private:
  void TellMismatch(const CollectedImage& image) {
    std::string text = "does not match " + TerminalSafe(image.match->rom) + " of " +
                       TerminalSafe(image.match->source) + "; not written:";
    for (std::size_t i = 0; i < image.mismatches.size(); ++i) {
      const WrittenMismatch& mismatch = image.mismatches[i];
      text += (i > 0 ? ", " : " ") + mismatch.what + " " + mismatch.file + " (expected " +
              mismatch.entry + ")";
    }
    PrintFileProblem(console_.err, image.path, text);
  }

  const Console& console_;
  bool json_;
  std::string text_;
  std::optional<TerminalProgress> scanning_;
  std::optional<TerminalProgress> collecting_;
  std::optional<TerminalProgress> counting_;
};

// The exit status of what the report tells.
int ReportExit(const CollectReport& report) {
  int code = kExitOk;
  if (report.unread > report.unread_for_memory) code = WorseExit(code, kExitRefused);
  if (report.unread_for_memory > 0) code = WorseExit(code, kExitError);
  if (report.cannot_create > 0 || report.name_taken > 0) code = WorseExit(code, kExitRefused);
  if (report.failed > 0 || report.differing > 0 || report.cut_short > 0) {
    code = WorseExit(code, kExitError);
  }
  for (const FixdatWrite& written : report.fixdats) {
    if (const Failure* failure = FixdatFailure(written)) {
      code = WorseExit(code, written.ok() ? kExitError : UnreadExit(*failure));
    }
  }
  return code;
}

}  // namespace

int RunCollect(const Args& args, const Console& console) {
  const SplitArgs split = SplitOptions(args, {"--dat", "--header", "--unknown", "--fixdat"});
  if (split.help) {
    PrintUsage(console.out);
    return kExitOk;
  }
  if (!split.problem.empty()) return UsageError(console.err, split.problem);
  CollectCall call;
  if (!ReadCollectCall(split, call, console.err)) return kExitRefused;

  // Nothing is written when a DAT could not be read: the files would be
  // named and checked by fewer DATs than asked for.
  DatLibrary dats;
  if (const int loaded = LoadDats(call.dat_paths, dats, console.err); loaded != kExitOk) {
    return loaded;
  }
  ConsoleCollectObserver observer(console, call.json);
  const Result<CollectReport> collected = Collect({.dats = dats,
                                                   .dat_paths = call.dat_paths,
                                                   .inputs = call.inputs,
                                                   .folder = call.folder,
                                                   .header = call.header,
                                                   .zip = call.zip,
                                                   .unknown_folder = call.unknown_folder,
                                                   .fixdat = call.fixdat_path},
                                                  observer);
  observer.EndProgress();
  observer.Flush();
  if (!collected.ok()) {
    const Failure& failure = collected.failure();
    if (failure.kind == FailureKind::kOutOfMemory) {
      PrintFailure(console.err, failure);
      return kExitError;
    }
    if (failure.kind == FailureKind::kIsAnInput || failure.kind == FailureKind::kInOutputFolder) {
      PrintFileProblem(console.err, failure.path, Reason(failure));
    } else {
      PrintFolderFailure(console.err, failure.path, failure);
    }
    return kExitRefused;
  }
  const CollectReport& report = *collected;
  if (report.passed_over > 0) PrintProblem(console.err, PassedOverText(report.passed_over));
  for (std::size_t d = 0; d < report.summaries.size(); ++d) {
    console.err << TerminalSafe(CollectSummaryLine(report, d)) << '\n';
  }
  for (const FixdatWrite& written : report.fixdats) {
    if (const Failure* failure = FixdatFailure(written)) PrintFailure(console.err, *failure);
  }
  if (report.fixdat_skipped) {
    PrintFileProblem(console.err, call.fixdat_path, "not written, as an input could not be read");
  }
  return ReportExit(report);
}

}  // namespace kestrix::cli

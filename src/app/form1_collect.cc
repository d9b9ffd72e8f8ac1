// The Collect command: the files, folders and archives the Collect dialog
// names, collected into its folder with the same core call as kestrix-cli
// collect; the summary goes on the status line, each image's outcome into
// the dialog.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/collect_dialog.h"
#include "app/form1.h"
#include "app/status_texts.h"
#include "app/window_progress.h"
#include "collect/collect.h"
#include "common/errors.h"
#include "common/platform.h"
#include "inputs/input_walk.h"

namespace kestrix::app {
namespace {

// The status line while a collect runs is drawn at most this often.
constexpr qint64 kStatusRepaintMs = 100;

// Keeps the lines of the dialog's table as the images are told, moves the
// bar, and says on the status line how many images have been looked at.
class WindowCollectObserver : public CollectObserver {
 public:
  WindowCollectObserver(QProgressBar& bar, QLabel& status_line, QString folder)
      : progress_(bar), status_line_(status_line), folder_(std::move(folder)) {
    ShowCount();
  }

  ScanHost& PackScan(const std::string& /*path*/) override { return progress_; }
  void RowsCollected(int done, int count) override { progress_.RowsDone(done, count); }
  void ImageCollected(const CollectedImage& image) override {
    lines_.push_back(CollectLine(image));
    ++images_;
    if (since_shown_.elapsed() >= kStatusRepaintMs) {
      ShowCount();
      progress_.ProcessMessages();
    }
  }
  void InputFailed(const Failure& failure) override { lines_.push_back(UnreadInputLine(failure)); }

  std::vector<QStringList> TakeLines() { return std::move(lines_); }

 private:
  void ShowCount() {
    status_line_.setText(CollectingText(folder_, images_));
    since_shown_.start();
  }

  WindowProgress progress_;
  QLabel& status_line_;
  QString folder_;
  std::vector<QStringList> lines_;
  int images_ = 0;
  QElapsedTimer since_shown_;
};

// Images that could not be read, written or checked.
int Problems(const CollectReport& report) {
  return report.unread + report.cannot_create + report.failed + report.differing + report.cut_short;
}

}  // namespace

TCollectDialog* TForm1::CollectView() const { return collect_view_; }

JobFileDialogs TForm1::JobDialogs() {
  return {.input_files = InputFilesDialog,
          .input_folder = InputFolderDialog,
          .output_folder = OutputFolderDialog};
}

void TForm1::Collect1Click() {
  if (collect_view_) {
    collect_view_->raise();
    collect_view_->activateWindow();
    return;
  }
  collect_view_ = new TCollectDialog(this, JobDialogs());
  if (!State.ListedPackName.isEmpty()) collect_view_->Files->AddInputs({State.ListedPackName});
  connect(collect_view_, &TCollectDialog::CollectRequested, this,
          [this] { RunCommand([this] { RunCollect(); }); });
  collect_view_->show();
}

void TForm1::RunCollect() {
  if (!collect_view_) return;
  const CollectChoice choice = collect_view_->Choice();
  if (choice.inputs.isEmpty() || choice.folder.isEmpty()) return;
  failure_subject_ = QStringLiteral("Collecting into ") + choice.folder;
  const QPointer<TCollectDialog> view = collect_view_;
  std::optional<Result<CollectReport>> collected;
  WindowCollectObserver observer(*PB, *StatusLine, choice.folder);
  {
    DialogRunning<TCollectDialog> running(view);
    ProgressReset reset(*PB);
    BusyCursor busy;
    collected.emplace(Collect({.dats = State.Dats,
                               .dat_paths = State.DatPaths,
                               .inputs = PathsBytes(choice.inputs),
                               .folder = PathBytes(choice.folder),
                               .header = choice.header,
                               .zip = choice.zip},
                              observer));
  }
  if (!collected->ok()) {
    Failure failure = std::move(collected->failure());
    if (failure.kind == FailureKind::kOutOfMemory) Raise(std::move(failure));
    ErrorBeep();
    ShowStatus(CannotCreateText(QFile::decodeName(failure.path.c_str()), ReasonWithWords(failure)));
    return;
  }
  const CollectReport& report = **collected;
  QStringList summaries;
  for (std::size_t d = 0; d < report.summaries.size(); ++d) {
    summaries << QString::fromStdString(CollectSummaryLine(report, d));
  }
  QStringList notes = summaries;
  if (report.passed_over > 0) {
    notes << QString::fromStdString(PassedOverText(report.passed_over)) + u'.';
  }
  if (view) view->ShowOutcome(observer.TakeLines(), notes);
  const int problems = Problems(report);
  if (problems > 0) ErrorBeep();
  ShowStatus(CollectedText(summaries, choice.folder, problems));
}

}  // namespace kestrix::app

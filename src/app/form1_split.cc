// The Split command: the multicart dumps the Split dialog names, taken apart
// into the games the DATs know with the same core call as kestrix-cli
// split; the table of games found goes into the dialog, the summary on the
// status line.
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/split_dialog.h"
#include "app/status_texts.h"
#include "app/window_progress.h"
#include "common/errors.h"
#include "common/failure.h"
#include "common/platform.h"
#include "inputs/input_walk.h"
#include "split/split_multicarts.h"

namespace kestrix::app {
namespace {

// Keeps the table's lines and the notes as each image is told, and gives
// waiting events a turn after each.
class WindowSplitObserver : public SplitObserver {
 public:
  void ImageSplit(const MulticartSplit& image) override {
    for (QStringList& line : SplitLines(image)) lines_.push_back(std::move(line));
    const QStringList notes = SplitNotes(image);
    summaries_ << notes.front();
    notes_ << notes;
    games_ += image.distinct_games;
    QCoreApplication::processEvents();
  }
  void Unreadable(const Failure& failure) override {
    notes_ << QString::fromStdString(Describe(failure));
    if (!first_unreadable_) first_unreadable_ = failure;
    ++unreadable_;
  }

  std::vector<QStringList> TakeLines() { return std::move(lines_); }
  const QStringList& Notes() const { return notes_; }
  const QStringList& Summaries() const { return summaries_; }
  int Games() const { return games_; }
  int Unreadable() const { return unreadable_; }
  const std::optional<Failure>& FirstUnreadable() const { return first_unreadable_; }

 private:
  std::vector<QStringList> lines_;
  QStringList notes_;
  QStringList summaries_;
  int games_ = 0;
  int unreadable_ = 0;
  std::optional<Failure> first_unreadable_;
};

}  // namespace

TSplitDialog* TForm1::SplitView() const { return split_view_; }

void TForm1::Split1Click() {
  if (split_view_) {
    split_view_->raise();
    split_view_->activateWindow();
    return;
  }
  split_view_ = new TSplitDialog(this, JobDialogs());
  // The file the rows came from: a multicart dump lists as one row.
  if (!State.ListedPackName.isEmpty()) split_view_->Files->AddInputs({State.ListedPackName});
  connect(split_view_, &TSplitDialog::SplitRequested, this,
          [this] { RunCommand([this] { RunSplit(); }); });
  split_view_->show();
}

void TForm1::RunSplit() {
  if (!split_view_) return;
  const SplitChoice choice = split_view_->Choice();
  if (choice.inputs.isEmpty() || choice.folder.isEmpty()) return;
  failure_subject_ = QStringLiteral("Splitting ") + choice.inputs.front();
  ShowStatus(SplittingText(choice.inputs.front()));
  StatusLine->repaint();
  const QPointer<TSplitDialog> view = split_view_;
  WindowSplitObserver observer;
  std::optional<Result<SplitReport>> report;
  {
    DialogRunning<TSplitDialog> running(view);
    BusyCursor busy;
    report.emplace(SplitMulticarts({.inputs = PathsBytes(choice.inputs),
                                    .folder = PathBytes(choice.folder),
                                    .dats = &State.Dats,
                                    .dat_paths = State.DatPaths,
                                    .header = choice.header},
                                   observer));
  }
  if (!report->ok()) {
    Failure failure = std::move(report->failure());
    if (failure.kind == FailureKind::kOutOfMemory) Raise(std::move(failure));
    ErrorBeep();
    ShowStatus(CannotCreateText(QFile::decodeName(failure.path.c_str()), ReasonWithWords(failure)));
    return;
  }
  const SplitReport& split = **report;
  QStringList notes = observer.Notes();
  if (split.passed_over > 0) {
    notes << QString::fromStdString(PassedOverText(split.passed_over)) + u'.';
  }
  if (view) view->ShowOutcome(observer.TakeLines(), notes);
  if (split.failed > 0 || observer.Unreadable() > 0) ErrorBeep();
  if (split.images == 0) {
    const std::optional<Failure>& unreadable = observer.FirstUnreadable();
    ShowStatus(unreadable ? CannotOpenText(QFile::decodeName(unreadable->path.c_str()),
                                           ReasonWithWords(*unreadable))
                          : QStringLiteral("No iNES image to split"));
    return;
  }
  ShowStatus(SplitText(observer.Summaries(), observer.Games(), split.failed));
}

}  // namespace kestrix::app

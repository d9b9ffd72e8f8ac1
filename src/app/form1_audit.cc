// The Audit command: the listed pack against the loaded DATs, made with the
// same core call as kestrix-cli audit, and the fixdat it saves.
#include <QLabel>
#include <QProgressBar>
#include <string>
#include <vector>

#include "app/audit_dialog.h"
#include "app/form1.h"
#include "app/status_texts.h"
#include "app/window_progress.h"
#include "collection/audit_run.h"
#include "common/errors.h"
#include "common/platform.h"

namespace kestrix::app {
namespace {

// The scan and the audit of the pack move the progress bar.
class WindowAuditWatcher : public AuditWatcher {
 public:
  explicit WindowAuditWatcher(QProgressBar& progress_bar) : progress_(progress_bar) {}

  ScanHost& PackScan(const std::string& /*path*/) override { return progress_; }
  void RowsAudited(int done, int count) override { progress_.RowsDone(done, count); }

 private:
  WindowProgress progress_;
};

}  // namespace

TAuditDialog* TForm1::AuditView() const { return audit_view_; }

void TForm1::Audit1Click() {
  if (State.ListedPackName.isEmpty()) {
    ShowStatus(QStringLiteral("No pack listed"));
    return;
  }
  const QString pack = State.ListedPackName;
  failure_subject_ = QStringLiteral("Auditing ") + FileNameOf(pack);
  ShowStatus(AuditingText(pack));
  std::optional<AuditReport> report;
  {
    ProgressReset reset(*PB);
    BusyCursor busy;
    WindowAuditWatcher watcher(*PB);
    report.emplace(AuditCollection(State.Dats, {PathBytes(pack)}, AuditInputs::kPacks, watcher));
  }
  // A listed file is read as one input.
  if (!report->inputs.empty()) {
    const AuditSourceResult& input = report->inputs.front();
    if (!input.ok() && input.failure().kind != FailureKind::kNotAnImage) {
      ErrorBeep();
      ShowStatus(CannotOpenText(pack, ReasonWithWords(input.failure())));
      return;
    }
    // Games of a pack read in part would show as missing that are not.
    if (const Failure* failure = AuditFailure(input)) Raise(*failure);
  }

  const Result<std::string> fixdat = FixdatText(report->audit);
  if (!fixdat.ok()) Raise(fixdat.failure());
  const QStringList summaries = AuditSummaryLines(*report);
  if (audit_view_) audit_view_->close();
  audit_view_ = new TAuditDialog(this, QStringLiteral("Audit of ") + FileNameOf(pack),
                                 AuditLines(*report), summaries, *fixdat);
  connect(audit_view_, &TAuditDialog::SaveFixdatRequested, this,
          [this] { RunCommand([this] { SaveFixdatClick(); }); });
  audit_view_->show();
  ShowStatus(summaries.size() == 1 ? summaries.front()
                                   : QStringLiteral("Audited ") + FileNameOf(pack) +
                                         QStringLiteral(" against %1 DATs").arg(summaries.size()));
}

void TForm1::SaveFixdatClick() {
  if (!audit_view_ || !FixdatDialog.Execute()) return;
  const QString path = FixdatDialog.FileName();
  failure_subject_ = QStringLiteral("Writing ") + FileNameOf(path);
  // Nothing the window has read is written over: the pack and the DATs.
  if (const std::optional<Failure> refusal =
          RefuseFixdatPath(PathBytes(path), State.DatPaths, {PathBytes(State.ListedPackName)})) {
    ErrorBeep();
    ShowStatus(CannotCreateText(path, Reason(*refusal)));
    return;
  }
  const FixdatWrite written = WriteFixdatFile(PathBytes(path), audit_view_->Fixdat());
  if (!written.ok()) {
    ErrorBeep();
    ShowStatus(CannotCreateText(path, ReasonWithWords(written.failure())));
    return;
  }
  if (!written->completion.ok()) Raise(written->completion.failure());
  ShowStatus(WroteFixdatText(path));
}

}  // namespace kestrix::app

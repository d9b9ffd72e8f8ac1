// How the window runs a command: one at a time, with a failure it raised or
// was given told once, in the status line and in an error box.
#include <QLabel>
#include <QMessageBox>
#include <memory>
#include <optional>
#include <utility>

#include "app/form1.h"
#include "app/message_boxes.h"
#include "app/status_texts.h"
#include "common/failure_message.h"
#include "common/platform.h"
#include "common/result.h"

namespace kestrix::app {
namespace {

// Marks a command as running for its lifetime.
class RunningCommand {
 public:
  explicit RunningCommand(bool& running) : running_(running) { running_ = true; }
  ~RunningCommand() { running_ = false; }
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

 private:
  bool& running_;
};

}  // namespace

void TForm1::RunCommand(const std::function<void()>& command) {
  if (command_running_) {
    ErrorBeep();
    return;
  }
  std::optional<Failure> failure;
  {
    RunningCommand running(command_running_);
    failure_subject_.clear();
    try {
      command();
    } catch (const std::exception&) {
      // The command's own clean-up has run; no error goes on into Qt.
      failure = CaptureFailure();
    }
  }
  // A command ended by the failure it was given tells it as one it raised.
  if (command_failure_ && !failure) failure = std::move(command_failure_);
  command_failure_.reset();
  if (failure) {
    ShowStatus(StoppedText(failure_subject_, StatusLineMessage(*failure)));
    ShowErrorBox(BoxMessage(*failure));
  }
  if (choice_waiting_) {
    choice_waiting_ = false;
    ChangeChoice([](RowChoice&) {});
  }
}

void TForm1::FailCommand(Failure failure) { command_failure_ = std::move(failure); }

void TForm1::ShowErrorBox(std::string_view message) {
  const std::unique_ptr<QMessageBox> box = MakeErrorBox(this, message);
  box_presenter_->Present(*box);
}

void TForm1::ShowInformationBox(const QString& text) {
  const std::unique_ptr<QMessageBox> box = MakeInformationBox(this, text);
  box_presenter_->Present(*box);
}

void TForm1::ShowStatus(const QString& text) {
  StatusLine->setText(text);
  StatusLine->setToolTip(text);
}

}  // namespace kestrix::app

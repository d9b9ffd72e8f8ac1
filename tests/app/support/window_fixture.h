// Drives the real window in tests: the dialogs answer from a script, the
// boxes are recorded instead of shown, and the beeps are counted.
#ifndef KESTRIX_TESTS_APP_SUPPORT_WINDOW_FIXTURE_H_
#define KESTRIX_TESTS_APP_SUPPORT_WINDOW_FIXTURE_H_

#include <QFileDialog>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/file_dialogs.h"
#include "app/form1.h"
#include "app/message_boxes.h"
#include "common/platform.h"
#include "pack_builder/pack_builder.h"
#include "support/recording_platform.h"

namespace kestrix::testing {

// What a box looked like when it was put in front of the user.
struct RecordedBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat text_format = Qt::AutoText;
  QStringList buttons;  // the texts of its buttons, mnemonics removed
  bool ok_is_default = false;
  bool ok_is_escape = false;
  bool pack_file_open = false;  // whether the program held its file open then
};

// What box looks like now.
RecordedBox RecordBox(const QMessageBox& box);

// Where box differs from an error box showing message: the message (with its
// "."), the stop icon, the application title as caption, plain text and one
// OK button, which Enter and Esc press. Empty when it is such a box.
QString ErrorBoxMismatch(const RecordedBox& box, const QString& message);

// Fails the test unless box is an error box showing message.
#define VERIFY_ERROR_BOX(box, message)                                               \
  do {                                                                               \
    const QString mismatch = ::kestrix::testing::ErrorBoxMismatch((box), (message)); \
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));                              \
  } while (false)

class RecordingBoxPresenter : public app::BoxPresenter {
 public:
  void Present(QMessageBox& box) override;
  QList<RecordedBox> boxes;
};

// What a dialog proposed when it was run.
struct DialogRun {
  QString directory;
  QStringList selected_files;
  QStringList name_filters;
  QString selected_name_filter;
  QFileDialog::AcceptMode accept_mode = QFileDialog::AcceptOpen;
  QFileDialog::FileMode file_mode = QFileDialog::AnyFile;
  QFileDialog::Options options;
};

// Answers each run of a dialog with the next queued paths, or cancels.
class ScriptedDialog {
 public:
  explicit ScriptedDialog(app::TFileDialog& dialog);
  void Choose(const QString& path) { answers_.push_back(QStringList{path}); }
  void ChooseFiles(const QStringList& paths) { answers_.push_back(paths); }
  void Cancel() { answers_.push_back(std::nullopt); }
  // Runs before the dialog returns, e.g. to post events for the command.
  void OnRun(std::function<void()> action) { on_run_ = std::move(action); }

  QList<DialogRun> runs;
  int unexpected_runs = 0;  // runs with no answer queued (they cancel)

 private:
  std::deque<std::optional<QStringList>> answers_;
  std::function<void()> on_run_;
};

// A window with scripted dialogs, recorded boxes and counted beeps.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();

  // The texts the list shows, row by row: Name, No, Offset, Title.
  QList<QStringList> Rows() const;
  // Chooses path in the open dialog and runs the Open command.
  void Open(const QString& path);
  // Chooses path in the open dialog and runs the Title command.
  void Title(const QString& path);
  // Selects exactly the given rows, as Ctrl+click would.
  void SelectRows(const QList<int>& rows);
  // Opens the list header's context menu as a right click would and chooses
  // the entry with this caption; false when there is no such menu or entry.
  bool ChooseFromHeaderMenu(const QString& caption);
  // The captions of the list's columns, left to right.
  QStringList ColumnCaptions() const;
  // What the status line says.
  QString Status() const;

  RecordingPlatform platform;
  RecordingBoxPresenter presenter;
  std::unique_ptr<app::TForm1> form;
  std::unique_ptr<ScriptedDialog> open_dialog;
  std::unique_ptr<ScriptedDialog> save_dialog;
  std::unique_ptr<ScriptedDialog> dat_dialog;
  std::unique_ptr<ScriptedDialog> dat_folder_dialog;
  std::unique_ptr<ScriptedDialog> fixdat_dialog;
};

// Makes fixture a fresh window and waits until it is on the screen, as a
// test function that works the window starts; false when it never came.
[[nodiscard]] bool StartWindow(std::unique_ptr<WindowFixture>& fixture);

// Writes bytes to dir/name and returns the path.
QString WriteTestFile(const QString& dir, const QString& name, const Bytes& bytes);
QString WriteTestText(const QString& dir, const QString& name, const QByteArray& text);
// The bytes of the file at path; empty when it cannot be read.
QByteArray ReadTestFile(const QString& path);
// Every file under folder by its path inside it, with its bytes.
QMap<QString, QByteArray> FolderFiles(const QString& folder);

// Checksums in lower-case hexadecimal, made by zlib and by Qt rather than by
// Kestrix's digest code: what the fact columns must show.
QString Crc32Hex(const Bytes& bytes, std::size_t from, std::size_t to);
QString Sha1Hex(const Bytes& bytes, std::size_t from, std::size_t to);

}  // namespace kestrix::testing

#endif  // KESTRIX_TESTS_APP_SUPPORT_WINDOW_FIXTURE_H_

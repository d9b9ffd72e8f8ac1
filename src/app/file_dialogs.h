// The window's two file dialogs. Each keeps its file name and filter between
// runs and proposes the path accepted last; a cancelled run changes nothing.
// Every run builds a QFileDialog from that state and hands it to a runner:
// the default one shows it modally, tests put in one that answers at once.
#ifndef KESTRIX_APP_FILE_DIALOGS_H_
#define KESTRIX_APP_FILE_DIALOGS_H_

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace kestrix::app {

// Turns a filter of "description|patterns" pairs ("BIN Files|*.bin|All
// Files|*.*") into Qt name filters ("BIN Files (*.bin)", "All Files (*)").
// Patterns are separated by ";"; "*.*" means every file.
QStringList QtNameFilters(const QString& filter);

class TFileDialog {
 public:
  // The chosen path, or nothing when the user cancelled.
  using Runner = std::function<std::optional<QString>(QFileDialog&)>;

  virtual ~TFileDialog() = default;
  TFileDialog(const TFileDialog&) = delete;
  TFileDialog& operator=(const TFileDialog&) = delete;

  // Runs the dialog; true when the user chose a file, which then becomes
  // FileName (a full path) together with the name filter in use.
  bool Execute();

  const QString& FileName() const { return file_name_; }
  void SetRunner(Runner runner) { runner_ = std::move(runner); }

 protected:
  TFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, QString file_name, QString filter);

 private:
  void Configure(QFileDialog& dialog) const;

  QWidget* owner_;
  QFileDialog::AcceptMode mode_;
  QString file_name_;
  QString filter_;
  QString chosen_name_filter_;
  Runner runner_;
};

// Accepts a typed name whether such a file exists or not: the command that
// runs it finds out when it opens the file.
class TOpenDialog : public TFileDialog {
 public:
  explicit TOpenDialog(QWidget* owner);
};

// Asks no question when the chosen file exists.
class TSaveDialog : public TFileDialog {
 public:
  explicit TSaveDialog(QWidget* owner);
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FILE_DIALOGS_H_

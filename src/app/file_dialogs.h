// The window's file dialogs. Each keeps its file name and filter between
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
  // The chosen paths (one unless the dialog takes several), or nothing when
  // the user cancelled.
  using Runner = std::function<std::optional<QStringList>(QFileDialog&)>;

  virtual ~TFileDialog() = default;
  TFileDialog(const TFileDialog&) = delete;
  TFileDialog& operator=(const TFileDialog&) = delete;

  // Runs the dialog; true when the user chose a file, which then becomes
  // FileName (a full path) together with the name filter in use.
  bool Execute();
  // Takes path as if the user had chosen it in the dialog; a relative path
  // is made full against the current folder. The filter stays.
  void Accept(const QString& path);

  // Where a run proposes a name that has no folder of its own (the initial
  // name, or none): the folder remembered from an earlier run of the
  // program. Empty for the current folder.
  void SetStartFolder(const QString& folder) { start_folder_ = folder; }
  // Called after each accepted run with the folder it used: the chosen
  // folder itself for a folder dialog, else the chosen file's.
  void OnAccept(std::function<void(const QString& folder)> accepted) {
    accepted_ = std::move(accepted);
  }

  const QString& FileName() const { return file_names_.first(); }
  // Every file chosen in the last accepted run, FileName first.
  const QStringList& FileNames() const { return file_names_; }
  void SetRunner(Runner runner) { runner_ = std::move(runner); }

 protected:
  TFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, QFileDialog::FileMode file_mode,
              QString file_name, QString filter);

 private:
  void Configure(QFileDialog& dialog) const;

  QWidget* owner_;
  QFileDialog::AcceptMode mode_;
  QFileDialog::FileMode file_mode_;
  QStringList file_names_;  // never empty
  QString filter_;
  QString chosen_name_filter_;
  QString start_folder_;
  Runner runner_;
  std::function<void(const QString&)> accepted_;

 protected:
  // Whether a run asks before a chosen file that exists is replaced.
  bool confirm_overwrite_ = false;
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

// Chooses one or more DAT files or zip archives of them, which must exist.
class TDatDialog : public TFileDialog {
 public:
  explicit TDatDialog(QWidget* owner);
};

// Chooses a folder of DATs.
class TDatFolderDialog : public TFileDialog {
 public:
  explicit TDatFolderDialog(QWidget* owner);
};

// Chooses where the audit's fixdat goes; asks before it replaces a file.
class TFixdatDialog : public TFileDialog {
 public:
  explicit TFixdatDialog(QWidget* owner);
};

// Chooses one or more files to read: packs, ROM files, archives.
class TInputFilesDialog : public TFileDialog {
 public:
  explicit TInputFilesDialog(QWidget* owner);
};

// Chooses a folder, to read or to write into.
class TFolderDialog : public TFileDialog {
 public:
  explicit TFolderDialog(QWidget* owner);
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FILE_DIALOGS_H_

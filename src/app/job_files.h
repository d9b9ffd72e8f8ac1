// The part the Collect and Split dialogs share: the files, folders and
// archives a run reads, and the folder it writes into, each chosen through
// the window's file dialogs or typed.
#ifndef KESTRIX_APP_JOB_FILES_H_
#define KESTRIX_APP_JOB_FILES_H_

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestrix::app {

class TFileDialog;

// The dialogs a JobFiles runs; held by the window, which outlives it.
struct JobFileDialogs {
  TFileDialog& input_files;
  TFileDialog& input_folder;
  TFileDialog& output_folder;
};

class JobFiles : public QWidget {
  Q_OBJECT

 public:
  JobFiles(QWidget* parent, JobFileDialogs dialogs);

  // The inputs in the order added, each once.
  QStringList Inputs() const;
  void AddInputs(const QStringList& paths);
  QString OutputFolder() const;
  void SetOutputFolder(const QString& folder);
  // Whether there is an input and a folder to run with.
  bool Ready() const;

  QListWidget* InputList = nullptr;
  QPushButton* AddFiles = nullptr;
  QPushButton* AddFolder = nullptr;
  QPushButton* Remove = nullptr;
  QLineEdit* Folder = nullptr;
  QPushButton* Browse = nullptr;

 signals:
  void Changed();

 private:
  void RemoveSelected();

  JobFileDialogs dialogs_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_JOB_FILES_H_

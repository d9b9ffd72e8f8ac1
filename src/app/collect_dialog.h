// The Collect dialog: what to read (the listed pack proposed), the folder
// the collection is in, the header each file gets and whether each game is
// zipped, and, once a run is over, its summary and what became of each
// image. It does not block the window, which shows one at a time.
#ifndef KESTRIX_APP_COLLECT_DIALOG_H_
#define KESTRIX_APP_COLLECT_DIALOG_H_

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/job_files.h"
#include "extract/extract_rows.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace kestrix {
struct CollectedImage;
struct Failure;
}  // namespace kestrix

namespace kestrix::app {

class TextTableModel;

// What a run is asked to do.
struct CollectChoice {
  QStringList inputs;
  QString folder;
  HeaderChoice header = HeaderChoice::kDat;
  bool zip = false;
};

// The table's line for an image: outcome, file, game and where it came
// from ("PACK row 3", "ARCHIVE/MEMBER").
QStringList CollectLine(const CollectedImage& image);
// The line for an input that could not be read, or not to its end.
QStringList UnreadInputLine(const Failure& failure);

class TCollectDialog : public QDialog {
  Q_OBJECT

 public:
  TCollectDialog(QWidget* parent, JobFileDialogs dialogs);
  ~TCollectDialog() override;

  CollectChoice Choice() const;
  // While a run goes, nothing can be changed and Collect is off.
  void SetRunning(bool running);
  void ShowOutcome(std::vector<QStringList> lines, const QStringList& summaries);
  // The lines of the table, top to bottom.
  int LineCount() const;
  const QStringList& Line(int row) const;

  JobFiles* Files = nullptr;
  // "Header the DAT gives", "Image's own header", "No header".
  QComboBox* Header = nullptr;
  QCheckBox* Zip = nullptr;
  QPushButton* Start = nullptr;
  QLabel* Summary = nullptr;
  QTableView* Table = nullptr;

 signals:
  void CollectRequested();

 private:
  void ShowReady();

  TextTableModel* lines_ = nullptr;
  bool running_ = false;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_COLLECT_DIALOG_H_

// The Split dialog: the multicart dumps to take apart (the listed file
// proposed), the folder their games go into and the header each gets, and,
// once a run is over, the games found in each image, each image's summary
// and the windows of code no DAT names. It does not block the window, which
// shows one at a time.
#ifndef KESTRIX_APP_SPLIT_DIALOG_H_
#define KESTRIX_APP_SPLIT_DIALOG_H_

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/job_files.h"
#include "extract/extract_rows.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace kestrix {
struct MulticartSplit;
}

namespace kestrix::app {

class TextTableModel;

struct SplitChoice {
  QStringList inputs;
  QString folder;
  HeaderChoice header = HeaderChoice::kDat;
};

// The table's lines for the games found in image: image, game, PRG offset
// and size, CHR offset and size ("-" and "CHR RAM" for none), outcome.
std::vector<QStringList> SplitLines(const MulticartSplit& image);
// What the notes say of image: its summary line, then a line for each
// window of code no DAT names and each CHR bank a software list names.
QStringList SplitNotes(const MulticartSplit& image);

class TSplitDialog : public QDialog {
  Q_OBJECT

 public:
  TSplitDialog(QWidget* parent, JobFileDialogs dialogs);
  ~TSplitDialog() override;

  SplitChoice Choice() const;
  // While a run goes, nothing can be changed and Split is off.
  void SetRunning(bool running);
  void ShowOutcome(std::vector<QStringList> lines, const QStringList& notes);
  int LineCount() const;
  const QStringList& Line(int row) const;

  JobFiles* Files = nullptr;
  // "Header the DAT gives", "Header made for the game", "No header".
  QComboBox* Header = nullptr;
  QPushButton* Start = nullptr;
  QPlainTextEdit* Notes = nullptr;
  QTableView* Table = nullptr;

 signals:
  void SplitRequested();

 private:
  void ShowReady();

  TextTableModel* lines_ = nullptr;
  bool running_ = false;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_SPLIT_DIALOG_H_

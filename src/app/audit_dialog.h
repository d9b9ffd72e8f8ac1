// The audit of the listed pack against the loaded DATs: every game of each
// DAT as had, partly had, missing or unavailable, each DAT's summary, a
// find over the games, and the button that saves the fixdat. It keeps what
// it shows, so DATs loaded after it change nothing in it; it does not block
// the window, which shows one at a time.
#ifndef KESTRIX_APP_AUDIT_DIALOG_H_
#define KESTRIX_APP_AUDIT_DIALOG_H_

#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "collection/collection_audit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace kestrix {
struct AuditReport;
}

namespace kestrix::app {

// One game of the audit as the dialog lists it.
struct AuditLine {
  GameStatus status = GameStatus::kMissing;
  QString game;
  QString dat;
  QString found_at;  // where its ROMs were found, ", " between them
  QString lacking;   // the ROMs it still needs, ", " between them
};

// The games of report, DATs in the order loaded and games in DAT order.
std::vector<AuditLine> AuditLines(const AuditReport& report);
// Each DAT's summary line (AuditSummaryLine), in order.
QStringList AuditSummaryLines(const AuditReport& report);

class TAuditDialog : public QDialog {
  Q_OBJECT

 public:
  // fixdat is the text Save Fixdat writes.
  TAuditDialog(QWidget* parent, const QString& caption, std::vector<AuditLine> lines,
               const QStringList& summaries, std::string fixdat);
  ~TAuditDialog() override;

  const std::string& Fixdat() const { return fixdat_; }
  // The games the find and the status choice keep: the table's rows.
  int ShownCount() const;

  QLabel* Summary = nullptr;
  QLineEdit* FindField = nullptr;
  // "All games", "Have", "Partial", "Missing", "Unavailable", and "Partial
  // or missing", what the fixdat lists.
  QComboBox* Show = nullptr;
  QTableView* Table = nullptr;
  QPushButton* SaveFixdat = nullptr;

 signals:
  void SaveFixdatRequested();

 private:
  void Refilter();

  std::string fixdat_;
  QSortFilterProxyModel* filter_ = nullptr;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_AUDIT_DIALOG_H_

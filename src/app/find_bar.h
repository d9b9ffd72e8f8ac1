// The find bar above the list, hidden until Edit > Find: a field whose text
// keeps the rows that hold it, how many rows are shown, and a button that
// closes the bar and shows every row again.
#ifndef KESTRIX_APP_FIND_BAR_H_
#define KESTRIX_APP_FIND_BAR_H_

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrix::app {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  // Shows the bar and puts the keyboard focus in its field, the text
  // selected.
  void Open();
  // Empties the field and hides the bar.
  void Close();
  QString Text() const;
  // "5 of 20 rows"; empty to say nothing.
  void ShowCount(const QString& text);

  QLineEdit* Field = nullptr;
  QLabel* Count = nullptr;
  QToolButton* CloseButton = nullptr;

 signals:
  // The text changed and typing has paused, or Enter was pressed.
  void FindChanged(const QString& text);
  // The bar was closed.
  void Closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TellNow();

  // Typing waits for a pause, so a long list is not gone through at every
  // key.
  QTimer pause_;
  QString told_;
};

}  // namespace kestrix::app

#endif  // KESTRIX_APP_FIND_BAR_H_

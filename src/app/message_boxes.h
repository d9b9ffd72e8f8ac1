// The error box and the information box, and how a box is put in front of
// the user: the program shows it modally, tests look at it and move on.
#ifndef KESTRIX_APP_MESSAGE_BOXES_H_
#define KESTRIX_APP_MESSAGE_BOXES_H_

#include <QString>
#include <memory>
#include <string_view>

class QMessageBox;
class QWidget;

namespace kestrix::app {

class BoxPresenter {
 public:
  virtual ~BoxPresenter() = default;
  // Returns when the user has closed the box.
  virtual void Present(QMessageBox& box) = 0;
};

class ModalBoxPresenter : public BoxPresenter {
 public:
  void Present(QMessageBox& box) override;
};

// The stop icon, one OK button, the application title as caption and the
// error's message with the "." rule applied. Texts are plain, never markup.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, std::string_view message);

// No icon and one OK button, which Enter and Esc press too; the application
// title as caption.
std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* parent, const QString& text);

// "About Kestrix": the program's icon, AboutText() and one OK button.
std::unique_ptr<QMessageBox> MakeAboutBox(QWidget* parent);
// The program's name and version (the build's project version), what it
// does, its copyright and licence, and the Qt it runs on. The project has no
// address, so the box names none.
QString AboutText();

}  // namespace kestrix::app

#endif  // KESTRIX_APP_MESSAGE_BOXES_H_

#include "app/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <string>

#include "app/application_title.h"
#include "app/kestrix_icon.h"
#include "common/errors.h"

namespace kestrix::app {
namespace {

// The box has a parent and a unique_ptr as owners. It must be released before the parent is
// destroyed, since the parent deletes its remaining children too.
std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(ApplicationTitle());
  box->setIcon(icon);
  // Titles come from the files read: they must never be taken for markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  QPushButton* ok = box->addButton(QMessageBox::Ok);
  box->setDefaultButton(ok);
  box->setEscapeButton(ok);
  return box;
}

}  // namespace

// exec runs an event loop of its own, so the caller waits here while the program still handles
// events.
void ModalBoxPresenter::Present(QMessageBox& box) { box.exec(); }

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent, std::string_view message) {
  return MakeBox(parent, QMessageBox::Critical, QString::fromStdString(WithFullStop(message)));
}

std::unique_ptr<QMessageBox> MakeInformationBox(QWidget* parent, const QString& text) {
  return MakeBox(parent, QMessageBox::NoIcon, text);
}

std::unique_ptr<QMessageBox> MakeAboutBox(QWidget* parent) {
  std::unique_ptr<QMessageBox> box = MakeBox(parent, QMessageBox::NoIcon, AboutText());
  box->setWindowTitle(QStringLiteral("About Kestrix"));
  box->setIconPixmap(KestrixIcon().pixmap(64, 64));
  return box;
}

QString AboutText() {
  // KESTRIX_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  return QStringLiteral("Kestrix " KESTRIX_VERSION
                        "\n\n"
                        "Lists the games of NES multi-game packs, writes them out as iNES files "
                        "of their own and tells what each image is.\n\n"
                        "Copyright 2026 The Kestrix developers.\n"
                        "Released under the MIT licence (SPDX-License-Identifier: MIT).\n\n"
                        "Built with Qt ") +
         QString::fromLatin1(qVersion()) +
         QStringLiteral(", used under the GNU Lesser General Public License version 3.");
}

}  // namespace kestrix::app

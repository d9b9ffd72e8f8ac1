/*
 * Passes beeps and cursor changes to QApplication, which stacks override cursors: ShowBusyCursor
 * pushes one, ShowDefaultCursor pops until none is left.
 */
#include "app/qt_platform.h"

#include <QApplication>
#include <QCursor>

namespace kestrix::app {

void QtPlatform::ErrorBeep() { QApplication::beep(); }

void QtPlatform::ShowBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtPlatform::ShowDefaultCursor() {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

}  // namespace kestrix::app

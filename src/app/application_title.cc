/*
 * Shapes the running program's file name into a title; a QCoreApplication must exist first, as Qt
 * gives an empty path without one.
 */
#include "app/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kestrix::app {

QString TitleFromProgramFile(const QString& program_file) {
  const QString name = QFileInfo(program_file).fileName();
  // Without a dot indexOf gives -1, and left(-1) is the whole name.
  const QString stem = name.left(name.indexOf(u'.'));
  if (stem.isEmpty()) return stem;
  return stem.left(1) + stem.mid(1).toLower();
}

QString ApplicationTitle() { return TitleFromProgramFile(QCoreApplication::applicationFilePath()); }

}  // namespace kestrix::app

// kestrix: lists the games of an NES pack, extracts them and shows the title
// of a single iNES file. The command line is not read.
#include <QApplication>

#include "app/qt_platform.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kestrix::app::QtPlatform platform;
  return kestrix::app::RunKestrix(platform);
}

// kestrix [PACK]: lists the games of an NES pack, extracts them, tells what
// each image is and shows the title of a single iNES file. A PACK given is
// opened and listed at start.
#include <QApplication>

#include "app/qt_platform.h"
#include "app/start_up.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kestrix::app::QtPlatform platform;
  return kestrix::app::RunKestrix(platform, QApplication::arguments());
}

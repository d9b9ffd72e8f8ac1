// Lists a pack in the real window and quits, for bench/targets.sh: the
// window's peak memory is that of this process.
//
//   bench_window PACK
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. The
// window is shown, the pack opened as if chosen in the open dialog, the list
// laid out and painted once; then the program prints the row count, the
// status line and the text of any box, and ends. Exit code 0 when no box was
// shown, 1 when one was.
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <cstdio>

#include "app/form1.h"
#include "app/game_list_view.h"
#include "app/message_boxes.h"
#include "app/qt_platform.h"
#include "common/platform.h"

namespace {

// Notes the boxes instead of waiting for a user to close them.
class NotingPresenter : public kestrix::app::BoxPresenter {
 public:
  void Present(QMessageBox& box) override {
    texts += box.text();
    texts += QLatin1Char('\n');
  }
  QString texts;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_window PACK\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  kestrix::app::QtPlatform platform;
  kestrix::SetPlatform(&platform);
  NotingPresenter boxes;
  {
    kestrix::app::TForm1 form;
    form.SetBoxPresenter(&boxes);
    form.show();
    QApplication::processEvents();
    form.OpenPack(QString::fromLocal8Bit(argv[1]));
    // The layout and a paint of the list, as a user would see it.
    QApplication::processEvents();
    form.lvGames->doItemsLayout();
    form.lvGames->viewport()->repaint();
    QApplication::processEvents();
    std::printf("rows: %d\nstatus: %s\n", form.lvGames->model()->rowCount(),
                form.StatusLine->text().toLocal8Bit().constData());
  }
  if (!boxes.texts.isEmpty()) std::printf("box: %s", boxes.texts.toLocal8Bit().constData());
  kestrix::SetPlatform(nullptr);
  return boxes.texts.isEmpty() ? 0 : 1;
}

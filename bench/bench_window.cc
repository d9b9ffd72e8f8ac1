// Lists a pack in the real window and quits, for bench/targets.sh: the
// window's peak memory is that of this process.
//
//   bench_window PACK [--find TEXT] [--sort CAPTION]
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. The
// window is shown, the pack opened as if chosen in the open dialog, the list
// laid out and painted once; then the program prints the row count, the
// status line and the text of any box, and ends. Exit code 0 when no box was
// shown, 1 when one was. With --find the find bar keeps the rows that hold
// TEXT, and with --sort the rows are sorted by the column of that caption,
// in descending order (two clicks), before the list is painted.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "app/find_bar.h"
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
  const char* find = nullptr;
  const char* sort = nullptr;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--find") == 0) find = argv[i + 1];
    if (std::strcmp(argv[i], "--sort") == 0) sort = argv[i + 1];
  }
  if (argc % 2 != 0 || argc - 2 != 2 * ((find != nullptr) + (sort != nullptr))) {
    std::fprintf(stderr, "usage: bench_window PACK [--find TEXT] [--sort CAPTION]\n");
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
    if (find != nullptr) {
      form.Find1->trigger();
      form.Find->Field->setText(QString::fromLocal8Bit(find));
      emit form.Find->Field->returnPressed();
    }
    if (sort != nullptr) {
      QHeaderView* header = form.lvGames->header();
      for (int section = 0; section < header->count(); ++section) {
        if (form.lvGames->model()->headerData(section, Qt::Horizontal).toString() !=
            QString::fromLocal8Bit(sort)) {
          continue;
        }
        header->setSortIndicator(section, Qt::AscendingOrder);
        header->setSortIndicator(section, Qt::DescendingOrder);
      }
    }
    // The layout and a paint of the list, as a user would see it.
    QApplication::processEvents();
    form.lvGames->doItemsLayout();
    form.lvGames->viewport()->repaint();
    QApplication::processEvents();
    std::printf("rows: %d\nstatus: %s\nfirst: %s\n", form.lvGames->model()->rowCount(),
                form.StatusLine->text().toLocal8Bit().constData(),
                form.lvGames->model()->index(0, 0).data().toString().toLocal8Bit().constData());
  }
  if (!boxes.texts.isEmpty()) std::printf("box: %s", boxes.texts.toLocal8Bit().constData());
  kestrix::SetPlatform(nullptr);
  return boxes.texts.isEmpty() ? 0 : 1;
}

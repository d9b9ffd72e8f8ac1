// Ways into and out of the window beyond its menu's first entries: a pack
// named on the command line, a file dropped on the window, File > Quit and
// Help > About.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/form1.h"
#include "app/start_up.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::app::Form1;
using kestrix::testing::PackBuilder;
using kestrix::testing::RecordingBoxPresenter;
using kestrix::testing::RecordingPlatform;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

namespace {

PackBuilder TwoGamePack() {
  PackBuilder pack;
  pack.Name("one").Name("two").EndRecord();
  pack.Image({.title_block = "ONE"}).Image({.title_block = "TWO"});
  return pack;
}

// What the window showed once its status line said something.
struct StartSeen {
  int rows = -1;
  QString status;
  QString dialog_file_name;
  QString pack_file_name;
  int boxes = 0;
};

// Runs the window with pack named on the command line and closes it once its
// status line says what the listing did, not what it is doing ("Scanning
// pack.bin..."), or after five seconds.
StartSeen RunUntilStatus(RecordingPlatform& platform, const QString& pack, int& exit_code) {
  StartSeen seen;
  RecordingBoxPresenter presenter;
  QElapsedTimer clock;
  clock.start();
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    if (Form1 == nullptr) return;
    Form1->SetBoxPresenter(&presenter);
    const QString status = Form1->StatusLine->text();
    if ((status.isEmpty() || status.endsWith(QStringLiteral("..."))) && clock.elapsed() < 5000) {
      return;
    }
    poll->stop();
    poll->deleteLater();
    seen = {Form1->Games().Count(), Form1->StatusLine->text(), Form1->OpenDialog.FileName(),
            Form1->State.PackFileName, static_cast<int>(presenter.boxes.size())};
    Form1->close();
  });
  poll->start(0);
  exit_code = kestrix::app::RunKestrix(platform, pack);
  return seen;
}

// Drags mime data onto the window and drops it; returns whether the window
// took the drag.
bool DragAndDrop(QWidget& window, const QMimeData& data) {
  const QPointF at(window.width() / 2, window.height() / 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return drop.isAccepted();
}

}  // namespace

class StartAndDropTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    pack_path_ = WriteTestFile(dir_.path(), "pack.bin", TwoGamePack().Data());
  }

  // `kestrix PACK` lists PACK at start as the Open command would, with PACK
  // made a full path as the open dialog gives it.
  void packOnTheCommandLine() {
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    RecordingPlatform platform;
    int exit_code = -1;
    const StartSeen seen = RunUntilStatus(platform, "pack.bin", exit_code);
    QDir::setCurrent(previous);

    QCOMPARE(exit_code, 0);
    QCOMPARE(seen.rows, 2);
    QCOMPARE(seen.status, QStringLiteral("Listed 2 games from pack.bin"));
    QCOMPARE(seen.dialog_file_name, pack_path_);
    QCOMPARE(seen.pack_file_name, pack_path_);
    QCOMPARE(platform.beeps, 0);
  }

  void missingPackOnTheCommandLine() {
    RecordingPlatform platform;
    int exit_code = -1;
    const QString missing = dir_.filePath("missing.bin");
    const StartSeen seen = RunUntilStatus(platform, missing, exit_code);
    QCOMPARE(exit_code, 0);
    QCOMPARE(seen.rows, 0);
    QCOMPARE(seen.status, QStringLiteral("Cannot open ") + missing + ": File not found");
    QCOMPARE(seen.dialog_file_name, missing);
    QCOMPARE(platform.beeps, 1);
    QCOMPARE(seen.boxes, 0);
  }

  // Without an argument the window starts empty and reads nothing.
  void noArgument() {
    RecordingPlatform platform;
    int exit_code = -1;
    bool empty = false;
    QTimer::singleShot(50, [&] {
      empty = Form1->Games().Count() == 0 && Form1->StatusLine->text().isEmpty() &&
              Form1->OpenDialog.FileName() == QStringLiteral("CARTSET.BIN");
      Form1->close();
    });
    exit_code = kestrix::app::RunKestrix(platform);
    QCOMPARE(exit_code, 0);
    QVERIFY(empty);
  }

  // A file dropped on the window is opened as if chosen in the open dialog.
  void droppedFile() {
    WindowFixture fixture;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pack_path_), QUrl::fromLocalFile(dir_.filePath("other"))});

    QVERIFY(DragAndDrop(*fixture.form, data));

    QCOMPARE(fixture.Rows().size(), 2);
    QCOMPARE(fixture.form->OpenDialog.FileName(), pack_path_);
    QCOMPARE(fixture.form->State.ListedPackName, pack_path_);
    QCOMPARE(fixture.Status(), QStringLiteral("Listed 2 games from pack.bin"));
    QCOMPARE(fixture.open_dialog->runs.size(), 0);
  }

  // Only local files are taken.
  void dropWithoutAFile_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QList<QUrl>{} << "pack.bin";
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.com/pack.bin")} << "";
  }
  void dropWithoutAFile() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    WindowFixture fixture;
    QMimeData data;
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    QVERIFY(!DragAndDrop(*fixture.form, data));
    QCOMPARE(fixture.Rows().size(), 0);
    QCOMPARE(fixture.form->OpenDialog.FileName(), QStringLiteral("CARTSET.BIN"));
    QCOMPARE(fixture.platform.beeps, 0);
  }

  // Dropped while the scan lets events through: refused like any command.
  void dropDuringAScan() {
    WindowFixture fixture;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir_.filePath("other.bin"))});
    fixture.open_dialog->OnRun([&] {
      QMetaObject::invokeMethod(
          fixture.form.get(), [&] { DragAndDrop(*fixture.form, data); }, Qt::QueuedConnection);
    });
    fixture.Open(pack_path_);
    QCOMPARE(fixture.platform.beeps, 1);
    QCOMPARE(fixture.Rows().size(), 2);
    QCOMPARE(fixture.form->OpenDialog.FileName(), pack_path_);
  }

  // File > Quit closes the window and the program ends with 0, also when
  // chosen while a scan lets events through: the scan finishes first.
  void quit() {
    RecordingPlatform platform;
    int rows_after_scan = -1;
    QTimer::singleShot(0, [&] {
      kestrix::app::TForm1* form = Form1;
      form->OpenDialog.SetRunner([&, form](QFileDialog&) {
        QMetaObject::invokeMethod(form->Quit1, &QAction::trigger, Qt::QueuedConnection);
        return std::optional<QStringList>(QStringList{pack_path_});
      });
      form->Open1->trigger();
      rows_after_scan = form->Games().Count();
    });
    // Should Quit be ignored, the window is closed after a while all the same.
    bool closed_by_quit = true;
    const QObject timer_owner;  // ends the timer with this test
    QTimer::singleShot(5000, &timer_owner, [&] {
      if (Form1 == nullptr || !Form1->isVisible()) return;
      closed_by_quit = false;
      Form1->close();
    });
    QCOMPARE(kestrix::app::RunKestrix(platform), 0);
    QVERIFY(closed_by_quit);
    QCOMPARE(rows_after_scan, 2);
    QCOMPARE(platform.beeps, 0);
  }

  // The program's name, the project's version and its licence by its SPDX
  // identifier; no address is named, as the project has none.
  void about() {
    WindowFixture fixture;
    fixture.form->About1->trigger();
    QCOMPARE(fixture.presenter.boxes.size(), 1);
    const kestrix::testing::RecordedBox& box = fixture.presenter.boxes[0];
    QCOMPARE(box.caption, QStringLiteral("About Kestrix"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Kestrix " KESTRIX_EXPECTED_VERSION "\n")),
             qPrintable(box.text));
    QVERIFY(box.text.contains(QString::fromLatin1(qVersion())));
    QVERIFY2(box.text.contains(QStringLiteral("SPDX-License-Identifier: MIT")),
             qPrintable(box.text));
    QVERIFY(!box.text.contains(QStringLiteral("http")));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(box.text_format, Qt::PlainText);
    QCOMPARE(fixture.platform.beeps, 0);
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  QString pack_path_;
};

QTEST_MAIN(StartAndDropTest)
#include "start_and_drop_test.moc"

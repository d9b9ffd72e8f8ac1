// One command at a time, the real error and information boxes, and how the
// program ends.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <new>

#include "app/form1.h"
#include "app/start_up.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::app::Form1;
using kestrix::app::TForm1;
using kestrix::testing::ImageRecipe;
using kestrix::testing::PackBuilder;
using kestrix::testing::RecordedBox;
using kestrix::testing::RecordingBoxPresenter;
using kestrix::testing::RecordingPlatform;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

namespace {

// Two names and three images, so the scan lets events through three times.
PackBuilder ThreeImagePack() {
  PackBuilder pack;
  pack.Name("one").Name("two").EndRecord();
  pack.Image({.title_block = "ONE"}).Image({.title_block = "TWO"}).Image({.title_block = "THREE"});
  return pack;
}

// Runs action once the next modal box is up, then closes that box with key.
void WhenABoxIsUp(std::function<void(QMessageBox&)> action, Qt::Key key) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, action, key] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(*box);
    QTest::keyClick(box, key);
  });
  poll->start(10);
}

}  // namespace

class CommandGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void cleanup() {
    // No window was left open.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](const QWidget* window) { return window->isVisible(); }));
  }

  // A command chosen while the scan lets events through is refused with the
  // beep; it runs no dialog, and the scan lists the whole pack.
  void commandDuringAScanIsRefused_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("Open") << "Open1";
    QTest::newRow("Extract") << "Extract1";
    QTest::newRow("Title") << "itle1";
  }
  void commandDuringAScanIsRefused() {
    QFETCH(QString, entry);
    WindowFixture fixture;
    const QString path = WriteTestFile(dir_.path(), "pack.bin", ThreeImagePack().Data());
    QAction* action = fixture.form->findChild<QAction*>(entry);
    QVERIFY(action != nullptr);
    bool chosen_while_scanning = false;
    fixture.open_dialog->OnRun([&] {
      QMetaObject::invokeMethod(
          fixture.form.get(),
          [&] {
            chosen_while_scanning = fixture.form->State.PackFile.IsOpen();
            action->trigger();
          },
          Qt::QueuedConnection);
    });

    fixture.Open(path);

    QVERIFY(chosen_while_scanning);
    QCOMPARE(fixture.platform.beeps, 1);
    QCOMPARE(fixture.open_dialog->runs.size(), 1);
    QCOMPARE(fixture.open_dialog->unexpected_runs, 0);
    QCOMPARE(fixture.save_dialog->runs.size(), 0);
    QCOMPARE(fixture.presenter.boxes.size(), 0);
    QCOMPARE(fixture.Rows().size(), 3);
    QCOMPARE(fixture.Rows()[2], (QStringList{"", "", fixture.Rows()[2][2], "THREE"}));
    QCOMPARE(fixture.form->State.PackFileName, path);
    QVERIFY(!fixture.form->State.PackFile.IsOpen());

    // Once the scan is over, commands run again.
    fixture.open_dialog->Cancel();
    fixture.form->Open1->trigger();
    QCOMPARE(fixture.open_dialog->runs.size(), 2);
    QCOMPARE(fixture.platform.beeps, 1);
  }

  // The real boxes, shown modally and closed from the keyboard.
  void realErrorBox() {
    WindowFixture fixture;
    fixture.form->SetBoxPresenter(nullptr);  // shown by the window itself
    RecordedBox shown;
    WhenABoxIsUp([&](QMessageBox& box) { shown = kestrix::testing::RecordBox(box); },
                 Qt::Key_Return);

    fixture.Open(WriteTestFile(dir_.path(), "cut.bin", PackBuilder().Name("one").Raw("tw").Data()));

    VERIFY_ERROR_BOX(shown, "Read beyond end of file.");
    QCOMPARE(shown.caption, QStringLiteral("command_guard_test"));
    QCOMPARE(fixture.Rows().size(), 1);
  }

  void realInformationBoxClosesWithEscape() {
    WindowFixture fixture;
    fixture.form->SetBoxPresenter(nullptr);
    RecordedBox shown;
    bool file_open = false;
    WhenABoxIsUp(
        [&](QMessageBox& box) {
          shown = kestrix::testing::RecordBox(box);
          file_open = fixture.form->State.PackFile.IsOpen();
          QCOMPARE(box.defaultButton(), box.button(QMessageBox::Ok));
        },
        Qt::Key_Escape);

    fixture.Title(WriteTestFile(dir_.path(), "game.nes",
                                kestrix::testing::MakeImage({.title_block = "GAME TITLE"})));

    QCOMPARE(shown.caption, QStringLiteral("command_guard_test"));
    QCOMPARE(shown.text, QStringLiteral("GAME TITLE"));
    QCOMPARE(shown.icon, QMessageBox::NoIcon);
    QCOMPARE(shown.buttons, QStringList{"OK"});
    QVERIFY(file_open);
    QVERIFY(!fixture.form->State.PackFile.IsOpen());
  }

  // Memory that runs out inside a command is an error like any other: the
  // error box, and every command works again.
  void runningOutOfMemoryShowsTheErrorBox() {
    WindowFixture fixture;
    fixture.open_dialog->OnRun([] { throw std::bad_alloc(); });
    fixture.Open(WriteTestFile(dir_.path(), "pack.bin", ThreeImagePack().Data()));

    QCOMPARE(fixture.presenter.boxes.size(), 1);
    VERIFY_ERROR_BOX(fixture.presenter.boxes[0], "Out of memory.");
    fixture.open_dialog->OnRun(nullptr);
    fixture.form->Open1->trigger();  // the path chosen before is still queued
    QCOMPARE(fixture.Rows().size(), 3);
    QCOMPARE(fixture.presenter.boxes.size(), 1);
  }

  // A file-size limit must make a write fail ("Disk full"), not end the
  // program: start-up ignores the signal the system sends for it.
  void startUpIgnoresTheFileSizeSignal() {
    RecordingPlatform platform;
    std::signal(SIGXFSZ, SIG_DFL);
    void (*during_run)(int) = SIG_DFL;
    QTimer::singleShot(0, [&] {
      struct sigaction now {};
      sigaction(SIGXFSZ, nullptr, &now);
      during_run = now.sa_handler;
      Form1->close();
    });

    QCOMPARE(kestrix::app::RunKestrix(platform), 0);

    QVERIFY(during_run == SIG_IGN);
    std::signal(SIGXFSZ, SIG_DFL);
  }

  // Start-up shows Form1; closing it ends the run with 0, also after a
  // command failed, and the state the commands shared goes with the window:
  // the next window starts afresh.
  void closingTheWindowEndsTheProgram() {
    RecordingPlatform platform;
    RecordingBoxPresenter presenter;
    const QString cut = WriteTestFile(dir_.path(), "cut.bin", PackBuilder().Raw("x").Data());
    bool was_visible = false;
    QString pack_file_name;
    QTimer::singleShot(0, [&] {
      QVERIFY(Form1 != nullptr);
      was_visible = Form1->isVisible();
      Form1->SetBoxPresenter(&presenter);
      Form1->OpenDialog.SetRunner(
          [&](QFileDialog&) { return std::optional<QStringList>(QStringList{cut}); });
      Form1->Open1->trigger();
      pack_file_name = Form1->State.PackFileName;
      Form1->close();
    });

    QCOMPARE(kestrix::app::RunKestrix(platform), 0);

    QVERIFY(was_visible);
    QCOMPARE(presenter.boxes.size(), 1);
    QVERIFY(Form1 == nullptr);
    QCOMPARE(pack_file_name, cut);
    const TForm1 next;
    QVERIFY(next.State.PackFileName.isEmpty());
    QVERIFY(next.State.ListedPackName.isEmpty());
    QCOMPARE(next.State.FirstImageOffset, 0);
    QVERIFY(!next.State.PackFile.IsOpen());
    QCOMPARE(next.Games().Count(), 0);
  }

  // Closed while the scan lets events through: the scan runs to its end, then
  // the program ends with 0.
  void closingDuringAScanEndsAfterTheScan() {
    RecordingPlatform platform;
    const QString path = WriteTestFile(dir_.path(), "pack.bin", ThreeImagePack().Data());
    int rows_after_scan = -1;
    bool hidden_during_scan = false;
    QTimer::singleShot(0, [&] {
      TForm1* form = Form1;
      form->OpenDialog.SetRunner([&, form](QFileDialog&) {
        QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            form, [&, form] { hidden_during_scan = !form->isVisible(); }, Qt::QueuedConnection);
        return std::optional<QStringList>(QStringList{path});
      });
      form->Open1->trigger();
      rows_after_scan = form->Games().Count();
    });

    QCOMPARE(kestrix::app::RunKestrix(platform), 0);

    QVERIFY(hidden_during_scan);
    QCOMPARE(rows_after_scan, 3);
    QCOMPARE(platform.beeps, 0);
  }

 private:
  kestrix::testing::ScratchFolder dir_;
};

QTEST_MAIN(CommandGuardTest)
#include "command_guard_test.moc"

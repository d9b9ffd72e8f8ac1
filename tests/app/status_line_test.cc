// The status line under the progress bar: what the last Open, Extract and
// Title command did, beside the beep and the boxes, which stay; and what a
// scan or an extract is doing while it runs.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::MakeImage;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

namespace {

// STAR LANCER and QUIET FOREST with images, then BONUS DISK: an image
// without a name.
PackBuilder SamplePack() {
  PackBuilder pack;
  pack.Name("Star Lancer").Name("Quiet Forest").EndRecord();
  pack.Image({.title_block = "STAR LANCER"})
      .Image({.title_block = "QUIET FOREST"})
      .Image({.title_block = "BONUS DISK"});
  return pack;
}

// Notes the text of a label each time it is drawn.
class DrawnTexts : public QObject {
 public:
  explicit DrawnTexts(QLabel& label) : label_(label) { label_.installEventFilter(this); }
  ~DrawnTexts() override { label_.removeEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != label_.text())) {
      texts << label_.text();
    }
    return false;
  }
  QStringList texts;

 private:
  QLabel& label_;
};

}  // namespace

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<kestrix::testing::ScratchFolder>();
    QVERIFY(dir_->isValid());
    out_ = QDir(dir_->path()).filePath("out");
    QVERIFY(QDir().mkpath(out_));
    fixture_ = std::make_unique<WindowFixture>();
    pack_path_ = WriteTestFile(dir_->path(), "CARTSET.BIN", SamplePack().Data());
  }
  void cleanup() {
    fixture_.reset();
    dir_.reset();
  }

  void open_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("beeps");
    QTest::newRow("listed") << "CARTSET.BIN"
                            << "Listed 3 games from CARTSET.BIN" << 0;
    QTest::newRow("empty") << "empty.bin"
                           << "Listed no games from empty.bin" << 0;
    QTest::newRow("missing") << "missing.bin"
                             << "Cannot open DIR/missing.bin: File not found" << 1;
    QTest::newRow("folder") << "out"
                            << "Cannot open DIR/out: File access denied" << 1;
    // A loop of links fails with ELOOP, which the message table does not map.
    // The status line adds the system's own words to its number.
    QTest::newRow("unmapped error number")
        << "loop"
        << QStringLiteral("Cannot open DIR/loop: I/O error %1 (%2)")
               .arg(ELOOP)
               .arg(QString::fromLocal8Bit(std::strerror(ELOOP)))
        << 1;
  }
  void open() {
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(int, beeps);
    WriteTestFile(dir_->path(), "empty.bin", kestrix::testing::Bytes{});
    const QString loop = QDir(dir_->path()).filePath("loop");
    QVERIFY(QFile::exists(loop) || QFile::link(loop, loop));
    fixture_->Open(QDir(dir_->path()).filePath(name));
    // A file that cannot be opened is named with the path that was tried.
    QCOMPARE(fixture_->Status(), status.replace(QStringLiteral("DIR"), dir_->path()));
    QCOMPARE(fixture_->platform.beeps, beeps);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // While the scan runs the status line says so, drawn as the scan lets
  // events through; then what it did.
  void scanSaysWhatItDoes() {
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->form.get()));
    DrawnTexts drawn(*fixture_->form->StatusLine);
    fixture_->Open(pack_path_);
    QTRY_VERIFY(!drawn.texts.isEmpty() && drawn.texts.last() == fixture_->Status());
    QCOMPARE(drawn.texts,
             (QStringList{"Scanning CARTSET.BIN...", "Listed 3 games from CARTSET.BIN"}));
  }

  // Each row an extract reaches is told, drawn at once though the command
  // lets no events through; then what it did.
  void extractSaysWhichRow() {
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->form.get()));
    fixture_->Open(pack_path_);
    QApplication::processEvents();
    fixture_->SelectRows({0, 1, 2});
    fixture_->save_dialog->Choose(QDir(out_).filePath("x.nes"));
    DrawnTexts drawn(*fixture_->form->StatusLine);
    fixture_->form->Extract1->trigger();
    QCOMPARE(drawn.texts.value(0), QStringLiteral("Extracting 1 of 3..."));
    for (const QString& text : drawn.texts) {
      QVERIFY2(text.startsWith(QStringLiteral("Extracting ")) &&
                   text.endsWith(QStringLiteral(" of 3...")),
               qPrintable(text));
    }
    QTRY_COMPARE(drawn.texts.last(), fixture_->Status());
    QCOMPARE(fixture_->Status(), QStringLiteral("Wrote 2 files to ") + out_ +
                                     QStringLiteral("; cannot create ") + out_ +
                                     QStringLiteral("/: File access denied"));
  }

  // An error that ends a command: the box, and the status line says what
  // stopped.
  void openEndedByAnError() {
    fixture_->Open(
        WriteTestFile(dir_->path(), "cut.bin", PackBuilder().Name("one").Raw("tw").Data()));
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Listing cut.bin stopped: Read beyond end of file."));
  }

  // An error that ends a command with a number the message table does not
  // map: the box says what the table says, and the status line adds the
  // system's own words, which tell it from other such numbers.
  void unmappedErrorNumberEndsACommand() {
    const QString loop = QDir(dir_->path()).filePath("loop.dat");
    QVERIFY(QFile::link(loop, loop));
    fixture_->dat_dialog->ChooseFiles({loop});
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    VERIFY_ERROR_BOX(fixture_->presenter.boxes[0], QStringLiteral("I/O error %1.").arg(ELOOP));
    QCOMPARE(fixture_->Status(), QStringLiteral("Loading DATs stopped: I/O error %1 (%2).")
                                     .arg(ELOOP)
                                     .arg(QString::fromLocal8Bit(std::strerror(ELOOP))));
  }

  void extract_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("blocked");  // a folder made where a file goes
    QTest::addColumn<QString>("status");   // "OUT" stands for the folder
    QTest::addColumn<int>("beeps");
    QTest::newRow("all written") << QList<int>{0, 1} << ""
                                 << "Wrote 2 files to OUT" << 0;
    QTest::newRow("one written") << QList<int>{1} << ""
                                 << "Wrote 1 file to OUT" << 0;
    QTest::newRow("name taken by a folder")
        << QList<int>{0} << "STAR LANCER"
        << "Cannot create OUT/STAR LANCER: File access denied" << 1;
    QTest::newRow("some written, one refused")
        << QList<int>{0, 1} << "QUIET FOREST"
        << "Wrote 1 file to OUT; cannot create OUT/QUIET FOREST: File access denied" << 1;
    QTest::newRow("a row without a name")
        << QList<int>{0, 2} << ""
        << "Wrote 1 file to OUT; cannot create OUT/: File access denied" << 1;
  }
  void extract() {
    QFETCH(QList<int>, rows);
    QFETCH(QString, blocked);
    QFETCH(QString, status);
    QFETCH(int, beeps);
    fixture_->Open(pack_path_);
    if (!blocked.isEmpty()) QVERIFY(QDir(out_).mkdir(blocked));
    fixture_->SelectRows(rows);
    fixture_->save_dialog->Choose(QDir(out_).filePath("ignored.nes"));

    fixture_->form->Extract1->trigger();

    QCOMPARE(fixture_->Status(), status.replace("OUT", out_));
    QCOMPARE(fixture_->platform.beeps, beeps);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // The folder chosen does not exist: each row says so with a beep, and the
  // status line names the first and counts the rest.
  void extractIntoAMissingFolder() {
    fixture_->Open(pack_path_);
    fixture_->SelectRows({0, 1});
    const QString missing = QDir(out_).filePath("missing");
    fixture_->save_dialog->Choose(QDir(missing).filePath("x"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Cannot create ") + missing +
                 QStringLiteral("/STAR LANCER: File not found, and 1 more row"));
    QCOMPARE(fixture_->platform.beeps, 2);
  }

  // The save dialog runs as before; nothing is written and nothing beeps.
  void extractWithNothingSelected() {
    fixture_->Open(pack_path_);
    fixture_->save_dialog->Choose(QDir(out_).filePath("x"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(fixture_->save_dialog->runs.size(), 1);
    QCOMPARE(fixture_->Status(), QStringLiteral("No rows selected"));
    QCOMPARE(fixture_->platform.beeps, 0);
    QVERIFY(QDir(out_).isEmpty());
  }

  // A cancelled dialog leaves the status line as it was.
  void cancelledExtract() {
    fixture_->Open(pack_path_);
    fixture_->SelectRows({0});
    fixture_->save_dialog->Cancel();
    fixture_->form->Extract1->trigger();
    QCOMPARE(fixture_->Status(), QStringLiteral("Listed 3 games from CARTSET.BIN"));
  }

  void title_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::newRow("title") << "game.nes"
                           << "Title of game.nes: ZELDA";
    QTest::newRow("no title") << "none.nes"
                              << "No title in none.nes";
    QTest::newRow("missing") << "missing.nes"
                             << "Cannot open DIR/missing.nes: File not found";
  }
  void title() {
    QFETCH(QString, name);
    QFETCH(QString, status);
    WriteTestFile(dir_->path(), "game.nes", MakeImage({.title_block = "ZELDA"}));
    // The internal title area runs past the end of the file: no title.
    WriteTestFile(dir_->path(), "none.nes",
                  MakeImage({.chr_count = 0, .title_block = std::nullopt, .internal_title = "X"}));
    fixture_->Title(QDir(dir_->path()).filePath(name));
    QCOMPARE(fixture_->Status(), status.replace(QStringLiteral("DIR"), dir_->path()));
  }

 private:
  std::unique_ptr<kestrix::testing::ScratchFolder> dir_;
  QString out_;
  QString pack_path_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"

// The Title command: the information box with the title of one iNES file,
// the beep for a file that cannot be opened, and errors in the error box.
#include <QAction>
#include <QDir>
#include <QProgressBar>
#include <QtTest>
#include <memory>

#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::Bytes;
using kestrix::testing::ImageRecipe;
using kestrix::testing::MakeImage;
using kestrix::testing::PackBuilder;
using kestrix::testing::RecordedBox;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

// Each test and data row gets a new window from init(), so beeps, boxes and dialog runs start from
// zero. The scratch folder is shared by the whole class, so files written by earlier tests are
// still there and a reused name such as game.nes is overwritten.
class TitleCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    fixture_ = std::make_unique<WindowFixture>();
  }
  void cleanup() { fixture_.reset(); }

  void showsTheTitle_data() {
    QTest::addColumn<Bytes>("image");
    QTest::addColumn<QString>("title");
    // Spaces around the title are dropped; the one inside it stays.
    QTest::newRow("title block") << MakeImage({.title_block = "  Zelda II  "}) << "Zelda II";
    // The control byte 0x01 after the name must not reach the box.
    QTest::newRow("internal title, no title block")
        << MakeImage({.title_block = std::nullopt, .internal_title = "HARBOR BRIDGE\x01"})
        << "HARBOR BRIDGE";
    QTest::newRow("one character") << MakeImage({.title_block = "Q"}) << "Q";
    // The internal title area runs past the end of the file: no title.
    QTest::newRow("CHR count 0, no title block")
        << MakeImage({.chr_count = 0, .title_block = std::nullopt, .internal_title = "LOST"}) << "";
    // Checked together with the text format below: a label that read this as rich text would show
    // a bold word instead of the tags.
    QTest::newRow("markup stays text")
        << MakeImage({.title_block = "<b>Bold</b>"}) << "<b>Bold</b>";
  }
  void showsTheTitle() {
    QFETCH(Bytes, image);
    QFETCH(QString, title);
    const QString path = WriteTestFile(dir_.path(), "game.nes", image);

    fixture_->Title(path);

    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    const RecordedBox& box = fixture_->presenter.boxes[0];
    QCOMPARE(box.text, title);
    // text() gives back the tags under any format, so the text comparison alone would not notice
    // markup being rendered.
    QCOMPARE(box.text_format, Qt::PlainText);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    // Written out rather than taken from ApplicationTitle(), which VERIFY_ERROR_BOX compares with,
    // so that a wrong result from that function shows up here.
    QCOMPARE(box.caption, QStringLiteral("title_command_test"));
    QCOMPARE(box.buttons, QStringList{"OK"});
    QVERIFY(box.ok_is_default);
    QVERIFY(box.ok_is_escape);
    // Held open while the box is shown, closed once it is closed.
    QVERIFY(box.pack_file_open);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
    // The dialog keeps the chosen path after the command has ended.
    QCOMPARE(fixture_->form->OpenDialog.FileName(), path);
  }

  // The error box instead of a title, and the file closed.
  void errorsWhileReading_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<QString>("message");
    // The iNES signature is intact and only the length is short: five bytes, one fewer than the
    // six needed.
    QTest::newRow("shorter than 6 bytes")
        << Bytes{'N', 'E', 'S', 0x1A, 1} << "Read beyond end of file.";
    // The internal title area would start 16 bytes before the file.
    QTest::newRow("no PRG data, no title block")
        << MakeImage({.prg_count = 0, .chr_count = 0, .title_block = std::nullopt})
        << "I/O error 131.";
  }
  void errorsWhileReading() {
    QFETCH(Bytes, file);
    QFETCH(QString, message);

    fixture_->Title(WriteTestFile(dir_.path(), "bad.nes", file));

    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    const RecordedBox& box = fixture_->presenter.boxes[0];
    VERIFY_ERROR_BOX(box, message);
    QCOMPARE(box.caption, QStringLiteral("title_command_test"));
    // Unlike the title box, which is shown with the file still open, the error box comes after the
    // file has been closed.
    QVERIFY(!box.pack_file_open);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
    // A file that opens but cannot be read gives a box and no beep; fileThatCannotBeOpened expects
    // the reverse.
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  void fileOf2GiBIsRefused() {
    QFile huge(dir_.filePath("huge.nes"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Starts with the header of an ordinary image, so the size is what sets this file apart. The
    // temporary image lives until the end of the full expression, which keeps the pointer valid
    // during the write.
    QVERIFY(huge.write(reinterpret_cast<const char*>(MakeImage({}).data()), 16) == 16);
    // 1 << 31 is 2147483648, one more than a signed 32-bit size can hold; the shift is done in
    // qint64 because int would overflow. Growing the file writes no data, so it takes little space
    // where sparse files are supported, and the test is skipped where growing fails.
    if (!huge.resize(qint64{1} << 31)) QSKIP("no room for a sparse 2 GiB file");
    huge.close();

    fixture_->Title(huge.fileName());

    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    VERIFY_ERROR_BOX(fixture_->presenter.boxes[0], "File too large.");
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
  }

  void fileThatCannotBeOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.nes";
    // "." names the scratch folder itself: a path that exists but is not a file.
    QTest::newRow("folder") << ".";
  }
  void fileThatCannotBeOpened() {
    QFETCH(QString, name);
    const QString path = QDir(dir_.path()).filePath(name);
    fixture_->Title(path);
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
    // The path stays in the dialog even though opening it failed.
    QCOMPARE(fixture_->form->OpenDialog.FileName(), path);
  }

  // A read-only file is only read, so it opens.
  void readOnlyFile() {
    const QString path =
        WriteTestFile(dir_.path(), "locked.nes", MakeImage({.title_block = "READ ONLY"}));
    // With write permission gone for owner, group and others, a command that asked for write
    // access would normally be refused. The name locked.nes is not used by another test, since
    // writing to it again in the shared folder could fail.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    fixture_->Title(path);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    QCOMPARE(fixture_->presenter.boxes[0].text, QStringLiteral("READ ONLY"));
  }

  // The list, PackFileName and the pack the rows came from stay; the open
  // dialog holds the image's name.
  void leavesTheListAlone() {
    PackBuilder pack;
    pack.Name("first").EndRecord().Image({.title_block = "FIRST GAME"});
    const QString pack_path = WriteTestFile(dir_.path(), "pack.bin", pack.Data());
    fixture_->Open(pack_path);
    const QList<QStringList> rows = fixture_->Rows();
    // Makes sure there is a row to lose; otherwise the comparison below could pass on two empty
    // lists.
    QCOMPARE(rows.size(), 1);
    const QString image = WriteTestFile(dir_.path(), "game.nes", MakeImage({}));

    fixture_->Title(image);

    QCOMPARE(fixture_->Rows(), rows);
    // Title reads its image through the same State.PackFile that Open uses, so these names could
    // be overwritten by the image's path.
    QCOMPARE(fixture_->form->State.PackFileName, pack_path);
    QCOMPARE(fixture_->form->State.ListedPackName, pack_path);
    QCOMPARE(fixture_->form->OpenDialog.FileName(), image);
    QCOMPARE(fixture_->form->PB->value(), 0);
  }

  void cancellingChangesNothing() {
    const QString image = WriteTestFile(dir_.path(), "game.nes", MakeImage({}));
    // A completed run comes first, so there is a box and a file name that the cancelled run could
    // disturb.
    fixture_->Title(image);
    fixture_->open_dialog->Cancel();
    // Triggered directly, because Title() would queue a path as well, and that answer would be
    // left over after the cancel.
    fixture_->form->itle1->trigger();
    // Both runs are recorded, so the dialog did appear the second time, while the box count stays
    // at the one from the first.
    QCOMPARE(fixture_->open_dialog->runs.size(), 2);
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    QCOMPARE(fixture_->form->OpenDialog.FileName(), image);
    QCOMPARE(fixture_->platform.beeps, 0);
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(TitleCommandTest)
#include "title_command_test.moc"

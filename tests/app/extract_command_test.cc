// The Extract command from the window: rows selected with the mouse, the save
// dialog's folder, the files written, beeps and the error box.
#include <QAction>
#include <QDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "app/audit_dialog.h"
#include "app/game_list_view.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::Bytes;
using kestrix::testing::ImageRecipe;
using kestrix::testing::MakeImage;
using kestrix::testing::PackBuilder;
using kestrix::testing::ReadTestFile;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

const ImageRecipe kImages[] = {
    {.prg_count = 1, .chr_count = 1, .title_block = "ALPHA", .data_seed = 3},
    {.prg_count = 2, .chr_count = 0, .title_block = "BETA", .data_seed = 5},
    {.prg_count = 1, .chr_count = 2, .title_block = "GAMMA", .data_seed = 7},
    {.prg_count = 1, .chr_count = 1, .title_block = "DELTA", .data_seed = 9},
};

// Rows: ALPHA.BIN, BETA, GAMMA with images, then a row without a name for the
// fourth image.
PackBuilder FourImagePack() {
  PackBuilder pack;
  pack.Name("Alpha.bin").Name("Beta").Name("Gamma").EndRecord().Gap(12);
  for (const ImageRecipe& image : kImages) pack.Image(image);
  return pack;
}

QByteArray AsBytes(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

}  // namespace

class ExtractCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<kestrix::testing::ScratchFolder>();
    QVERIFY(dir_->isValid());
    out_ = QDir(dir_->path()).filePath("out");
    QVERIFY(QDir().mkpath(out_));
    fixture_ = std::make_unique<WindowFixture>();
    fixture_->Open(WriteTestFile(dir_->path(), "pack.bin", FourImagePack().Data()));
    QCOMPARE(fixture_->Rows().size(), 4);
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->form.get()));
  }
  void cleanup() {
    fixture_.reset();
    dir_.reset();
  }

  // Clicks with Ctrl and Shift select rows as in any list; every selected row
  // is written into the folder of the name confirmed in the save dialog.
  void writesTheRowsSelectedWithTheMouse_data() {
    QTest::addColumn<Qt::KeyboardModifier>("second_click");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("Ctrl+click") << Qt::ControlModifier << QStringList{"ALPHA.NES", "GAMMA"};
    QTest::newRow("Shift+click") << Qt::ShiftModifier << QStringList{"ALPHA.NES", "BETA", "GAMMA"};
  }
  void writesTheRowsSelectedWithTheMouse() {
    QFETCH(Qt::KeyboardModifier, second_click);
    QFETCH(QStringList, written);
    kestrix::app::GameListView& list = *fixture_->form->lvGames;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(0, 0)).center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, second_click,
                      list.visualRect(list.model()->index(2, 3)).center());
    const QList<QStringList> rows = fixture_->Rows();

    fixture_->save_dialog->Choose(QDir(out_).filePath("this name is ignored.nes"));
    fixture_->form->Extract1->trigger();

    QCOMPARE(QDir(out_).entryList(QDir::Files, QDir::Name), written);
    QCOMPARE(ReadTestFile(QDir(out_).filePath("ALPHA.NES")), AsBytes(MakeImage(kImages[0])));
    QCOMPARE(ReadTestFile(QDir(out_).filePath("GAMMA")), AsBytes(MakeImage(kImages[2])));
    QCOMPARE(fixture_->platform.beeps, 0);
    QVERIFY(!fixture_->platform.busy);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    // The list and its selection stay.
    QCOMPARE(fixture_->Rows(), rows);
    QCOMPARE(fixture_->form->SelectedRows()[0], true);
    QCOMPARE(fixture_->form->SelectedRows()[2], true);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
  }

  void nothingSelectedWritesNothing() {
    fixture_->save_dialog->Choose(QDir(out_).filePath("x"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(fixture_->save_dialog->runs.size(), 1);
    QVERIFY(QDir(out_).isEmpty());
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  void cancellingWritesNothing() {
    fixture_->SelectRows({0, 1});
    fixture_->save_dialog->Cancel();
    fixture_->form->Extract1->trigger();
    QVERIFY(QDir(out_).isEmpty());
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files) == QStringList{"pack.bin"});
    QCOMPARE(fixture_->form->SaveDialog.FileName(), QStringLiteral("(Filename will be ignored)"));
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  // A row without a name cannot be written: one beep, and the walk goes on.
  void rowWithoutANameBeeps() {
    fixture_->SelectRows({2, 3});
    fixture_->save_dialog->Choose(QDir(out_).filePath("x"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(QDir(out_).entryList(QDir::Files), QStringList{"GAMMA"});
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // Nothing the window has read is written over: a row whose file would be
  // a DAT loaded, or a link to the pack, is refused with a beep, the file
  // stays as it was and the walk goes on.
  void anOutputThatIsAnInputIsRefused() {
    const QByteArray dat = "game ( name Other rom ( name Other.nes size 16 crc 12345678 ) )\n";
    fixture_->dat_dialog->ChooseFiles({WriteTestText(out_, "BETA", dat)});
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    const QString pack = QDir(dir_->path()).filePath("pack.bin");
    QVERIFY(QFile::link(pack, QDir(out_).filePath("GAMMA")));
    fixture_->SelectRows({0, 1, 2});
    fixture_->save_dialog->Choose(QDir(out_).filePath("x"));

    fixture_->form->Extract1->trigger();

    QCOMPARE(fixture_->platform.beeps, 2);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(ReadTestFile(QDir(out_).filePath("ALPHA.NES")), AsBytes(MakeImage(kImages[0])));
    QCOMPARE(ReadTestFile(QDir(out_).filePath("BETA")), dat);
    QVERIFY(QFileInfo(QDir(out_).filePath("GAMMA")).isSymLink());
    QCOMPARE(ReadTestFile(pack), AsBytes(FourImagePack().Data()));
    QCOMPARE(fixture_->Status(), "Wrote 1 file to " + out_ + "; cannot create " +
                                     QDir(out_).filePath("BETA") +
                                     ": is an input of this command; not written, and 1 more row");
  }

  // The audit's fixdat is no file the window has read either: saved over
  // the pack or a DAT loaded it is refused with a beep; elsewhere it is
  // written.
  void aFixdatThatIsAnInputIsRefused() {
    const QByteArray dat = "game ( name Other rom ( name Other.nes size 16 crc 12345678 ) )\n";
    const QString dat_path = WriteTestText(dir_->path(), "set.dat", dat);
    fixture_->dat_dialog->ChooseFiles({dat_path});
    fixture_->form->LoadDat1->trigger();
    fixture_->form->Audit1->trigger();
    QVERIFY(fixture_->form->AuditView() != nullptr);
    const QString pack = QDir(dir_->path()).filePath("pack.bin");
    int beeps = 0;
    for (const QString& input : {pack, dat_path}) {
      const QByteArray before = ReadTestFile(input);
      fixture_->fixdat_dialog->Choose(input);
      emit fixture_->form->AuditView()->SaveFixdatRequested();
      QCOMPARE(fixture_->platform.beeps, ++beeps);
      QCOMPARE(ReadTestFile(input), before);
      QCOMPARE(fixture_->Status(),
               "Cannot create " + input + ": is an input of this command; not written");
    }
    const QString fixdat = QDir(out_).filePath("fix.dat");
    fixture_->fixdat_dialog->Choose(fixdat);
    emit fixture_->form->AuditView()->SaveFixdatRequested();
    QCOMPARE(fixture_->platform.beeps, beeps);
    QVERIFY(ReadTestFile(fixdat).contains("<game name=\"Other\">"));
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // A selected row whose image was never found ends the command with the
  // error box; the rows before it are written, those after it are not.
  void rowWithoutAnOffsetEndsTheCommand() {
    PackBuilder pack;
    pack.Name("one").Name("two").Name("three").EndRecord().Image(kImages[0]);
    fixture_->Open(WriteTestFile(dir_->path(), "short.bin", pack.Data()));
    fixture_->SelectRows({0, 1, 2});
    fixture_->save_dialog->Choose(QDir(out_).filePath("x"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(QDir(out_).entryList(QDir::Files), QStringList{"ONE"});
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    VERIFY_ERROR_BOX(fixture_->presenter.boxes[0], "'$' is not a valid integer value.");
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
  }

  // The rows are copied from the pack they were listed from, not from the
  // file a later Title command or a failed Open named.
  void copiesFromTheListedPack_data() {
    QTest::addColumn<bool>("open_fails");
    QTest::newRow("after a Title command") << false;
    QTest::newRow("after an Open that could not open") << true;
  }
  void copiesFromTheListedPack() {
    QFETCH(bool, open_fails);
    if (open_fails) {
      fixture_->Open(QDir(dir_->path()).filePath("missing.bin"));
      QCOMPARE(fixture_->platform.beeps, 1);
    } else {
      fixture_->Title(WriteTestFile(dir_->path(), "other.nes", MakeImage({.title_block = "X"})));
      QCOMPARE(fixture_->presenter.boxes.size(), 1);
    }
    fixture_->SelectRows({1});
    fixture_->save_dialog->Choose(QDir(out_).filePath("x"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(ReadTestFile(QDir(out_).filePath("BETA")), AsBytes(MakeImage(kImages[1])));
    QCOMPARE(fixture_->platform.beeps, open_fails ? 1 : 0);
  }

 private:
  std::unique_ptr<kestrix::testing::ScratchFolder> dir_;  // a fresh one for each test
  QString out_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(ExtractCommandTest)
#include "extract_command_test.moc"

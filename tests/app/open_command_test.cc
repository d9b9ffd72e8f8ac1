// The Open command as the user meets it: the rows the list shows, the
// progress bar, the beep for a file that cannot be opened and the error box.
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "app/game_list_view.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::Bytes;
using kestrix::testing::ImageRecipe;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

namespace {

QString Hex8(std::size_t offset) {
  return QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper();
}

// Three names and five images; the last two images get rows of their own.
PackBuilder GoodPack() {
  PackBuilder pack;
  pack.Name("  super mario", '\0').Name("Caf\xE9 racer").Name("tetris").EndRecord().Gap(40);
  pack.Image({.title_block = "  ALPHA ONE  "})
      .Image({.title_block = "Beta"})
      .Image({.title_block = "X"})  // a lone character is no title
      .Image({.prg_count = 2, .chr_count = 0, .title_block = "Delta"})
      .Image({.title_block = "Epsilon"});
  return pack;
}

QList<QStringList> GoodPackRows(const PackBuilder& pack) {
  const std::vector<std::size_t>& at = pack.ImageOffsets();
  return {{"SUPER MARIO", "1", Hex8(at[0]), "ALPHA ONE"},
          {QString::fromLatin1("CAF\xE9 RACER"), "2", Hex8(at[1]), "Beta"},
          {"TETRIS", "3", Hex8(at[2]), ""},
          {"", "", Hex8(at[3]), "Delta"},
          {"", "", Hex8(at[4]), "Epsilon"}};
}

}  // namespace

class OpenCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    fixture_ = std::make_unique<WindowFixture>();
  }
  void cleanup() { fixture_.reset(); }

  void listsAGoodPack() {
    const PackBuilder pack = GoodPack();
    const QString path = WriteTestFile(dir_.path(), "good.bin", pack.Data());
    kestrix::app::TForm1& form = *fixture_->form;
    QSignalSpy progress(form.PB, &QProgressBar::valueChanged);
    QSignalSpy resets(form.lvGames->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(form.lvGames->model(), &QAbstractItemModel::rowsInserted);
    // Looks at the window while the scan lets events through.
    int looks = 0;
    fixture_->open_dialog->OnRun([&] {
      QMetaObject::invokeMethod(
          &form,
          [&] {
            ++looks;
            QCOMPARE(form.lvGames->model()->rowCount(), 0);
            QVERIFY(!form.lvGames->updatesEnabled());
            QVERIFY(form.State.PackFile.IsOpen());
          },
          Qt::QueuedConnection);
    });

    fixture_->Open(path);

    QCOMPARE(looks, 1);
    QCOMPARE(fixture_->Rows(), GoodPackRows(pack));
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    // Drawn once, at the end.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserts.size(), 0);
    QVERIFY(form.lvGames->updatesEnabled());
    // The bar climbed and is back at 0.
    QVERIFY(progress.size() > 2);
    QCOMPARE(progress.last().first().toInt(), 0);
    int highest = 0;
    for (const QList<QVariant>& value : progress) highest = std::max(highest, value[0].toInt());
    QVERIFY(highest > 50);
    QCOMPARE(form.PB->value(), 0);
    QVERIFY(!form.State.PackFile.IsOpen());
    QCOMPARE(form.State.PackFileName, path);
    QCOMPARE(form.State.ListedPackName, path);
    QCOMPARE(form.State.FirstImageOffset, static_cast<std::int32_t>(pack.ImageOffsets()[0]));
    QCOMPARE(form.OpenDialog.FileName(), path);
  }

  // A single iNES file is one game named after the file, which extracts as
  // the file's bytes.
  void opensASingleImageAsOneGame() {
    const Bytes image = kestrix::testing::MakeImage({.title_block = "STAR LANCER"});
    fixture_->Open(WriteTestFile(dir_.path(), "Star Lancer.nes", image));
    QCOMPARE(fixture_->Rows(),
             (QList<QStringList>{{"Star Lancer", "1", "00000000", "STAR LANCER"}}));
    QCOMPARE(fixture_->platform.beeps, 0);

    QVERIFY(QDir(dir_.path()).mkdir("out"));
    fixture_->SelectRows({0});
    fixture_->save_dialog->Choose(QDir(dir_.path()).filePath("out/ignored.nes"));
    fixture_->form->Extract1->trigger();
    QFile written(QDir(dir_.path()).filePath("out/Star Lancer"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes, QByteArray(reinterpret_cast<const char*>(image.data()),
                               static_cast<qsizetype>(image.size())));
  }

  void emptyFileListsNothing() {
    fixture_->Open(WriteTestFile(dir_.path(), "good.bin", GoodPack().Data()));
    fixture_->Open(WriteTestFile(dir_.path(), "empty.bin", {}));
    QCOMPARE(fixture_->Rows().size(), 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->form->PB->value(), 0);
  }

  // A file that cannot be opened: one beep, no box, and the list, the bar and
  // the pack the rows came from stay; the dialog and PackFileName hold the
  // new name.
  void fileThatCannotBeOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "no such pack.bin";
    QTest::newRow("folder") << "folder";
    QTest::newRow("inside a missing folder") << "nowhere/pack.bin";
  }
  void fileThatCannotBeOpened() {
    QFETCH(QString, name);
    QVERIFY(QDir(dir_.path()).mkpath("folder"));
    const PackBuilder pack = GoodPack();
    const QString good = WriteTestFile(dir_.path(), "good.bin", pack.Data());
    fixture_->Open(good);
    const std::int32_t first_image = fixture_->form->State.FirstImageOffset;
    const QString bad = QDir(dir_.path()).filePath(name);

    fixture_->Open(bad);

    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(fixture_->Rows(), GoodPackRows(pack));
    QCOMPARE(fixture_->form->PB->value(), 0);
    QCOMPARE(fixture_->form->State.FirstImageOffset, first_image);
    QCOMPARE(fixture_->form->State.PackFileName, bad);
    QCOMPARE(fixture_->form->OpenDialog.FileName(), bad);
    QCOMPARE(fixture_->form->State.ListedPackName, good);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
  }

  // An error ends the scan: the rows made before it stay, the bar is back at
  // 0 and one error box shows the message with its full stop.
  void scanEndingWithAnError_data() {
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QStringList>("names");
    // The last name record is cut short.
    QTest::newRow("cut name record")
        << PackBuilder().Name("one").Name("two").Raw("thr").Data() << QStringList{"ONE", "TWO"};
    // The second image lies 100 bytes into the last whole block, so fewer
    // than 2048 bytes follow it.
    PackBuilder cut_after_image;
    cut_after_image.Name("first").EndRecord().Raw("NES\x1a").Gap(2044 + 100);
    cut_after_image.Raw("NES\x1a").Gap(2048 - 104);
    QTest::newRow("image too close to the end") << cut_after_image.Data() << QStringList{"FIRST"};
  }
  void scanEndingWithAnError() {
    QFETCH(Bytes, bytes);
    QFETCH(QStringList, names);
    fixture_->Open(WriteTestFile(dir_.path(), "good.bin", GoodPack().Data()));
    const QString path = WriteTestFile(dir_.path(), "bad.bin", bytes);

    fixture_->Open(path);

    QStringList shown;
    for (const QStringList& row : fixture_->Rows()) shown << row[0];
    QCOMPARE(shown, names);
    QCOMPARE(fixture_->form->PB->value(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    const kestrix::testing::RecordedBox& box = fixture_->presenter.boxes[0];
    VERIFY_ERROR_BOX(box, "Read beyond end of file.");
    QCOMPARE(box.caption, QStringLiteral("open_command_test"));
    QVERIFY(!box.pack_file_open);
    QVERIFY(fixture_->form->lvGames->updatesEnabled());
    QCOMPARE(fixture_->form->State.ListedPackName, path);

    // Every command works again afterwards.
    fixture_->Open(WriteTestFile(dir_.path(), "good.bin", GoodPack().Data()));
    QCOMPARE(fixture_->Rows().size(), 5);
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
  }

  // Refused before the list is touched.
  void fileOf2GiBIsRefused() {
    const PackBuilder pack = GoodPack();
    const QString good = WriteTestFile(dir_.path(), "good.bin", pack.Data());
    fixture_->Open(good);
    QFile huge(dir_.filePath("huge.bin"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    if (!huge.resize(qint64{1} << 31)) QSKIP("no room for a sparse 2 GiB file");
    huge.close();

    fixture_->Open(huge.fileName());

    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    VERIFY_ERROR_BOX(fixture_->presenter.boxes[0], "File too large.");
    QCOMPARE(fixture_->Rows(), GoodPackRows(pack));
    QCOMPARE(fixture_->form->State.ListedPackName, good);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
  }

  void cancellingChangesNothing() {
    const PackBuilder pack = GoodPack();
    const QString good = WriteTestFile(dir_.path(), "good.bin", pack.Data());
    fixture_->Open(good);
    fixture_->form->lvGames->selectionModel()->select(
        fixture_->form->lvGames->model()->index(1, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);

    fixture_->open_dialog->Cancel();
    fixture_->form->Open1->trigger();

    QCOMPARE(fixture_->open_dialog->runs.size(), 2);
    QCOMPARE(fixture_->Rows(), GoodPackRows(pack));
    QCOMPARE(fixture_->form->SelectedRows(), (std::vector<bool>{false, true, false, false, false}));
    QCOMPARE(fixture_->form->OpenDialog.FileName(), good);
    QCOMPARE(fixture_->form->State.PackFileName, good);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // The rows are listed in the order the pack holds them; a click on a
  // caption sorts them, and three clicks on it show that order again.
  void threeClicksOnACaptionKeepTheOrder() {
    const PackBuilder pack = GoodPack();
    fixture_->Open(WriteTestFile(dir_.path(), "good.bin", pack.Data()));
    QCOMPARE(fixture_->Rows(), GoodPackRows(pack));
    QHeaderView* header = fixture_->form->lvGames->header();
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->form.get()));
    for (int column = 0; column < 4; ++column) {
      const QPoint caption(header->sectionViewportPosition(column) + 10, header->height() / 2);
      for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
      }
    }
    QCOMPARE(fixture_->Rows(), GoodPackRows(pack));
    QCOMPARE(header->sortIndicatorSection(), -1);
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(OpenCommandTest)
#include "open_command_test.moc"

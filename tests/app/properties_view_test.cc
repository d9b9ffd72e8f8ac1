// The properties view of the selected row (Alt+Enter): every fact, what the
// DATs say and the picture of the CHR ROM's tiles.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "app/game_list_view.h"
#include "app/properties_dialog.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"
#include "tiles/chr_tiles.h"

using kestrix::app::PropertyLine;
using kestrix::app::TPropertiesDialog;
using kestrix::testing::FactsPack;
using kestrix::testing::FactsPackDat;
using kestrix::testing::HeaderlessSha1;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

// Takes the first line whose caption matches exactly. When none does, the text returned names the
// missing caption, so a failed comparison says which line was absent.
QString Value(const QList<PropertyLine>& lines, const QString& caption) {
  for (const PropertyLine& line : lines) {
    if (line.caption == caption) return line.value;
  }
  return QStringLiteral("(no line %1)").arg(caption);
}

}  // namespace

// Each test gets a new window with the facts pack already listed, and checks the properties view
// through the text, pictures and status line it shows. Expected hashes and pixels are worked out
// from the same pack bytes that were written to disk.
class PropertiesViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before every test function, and skips the function if a check here fails.
  void init() {
    QVERIFY(dir_.isValid());
    fixture_ = std::make_unique<WindowFixture>();
    // Activation comes from the window system some time later, so wait for it before a test sends
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(fixture_->form.get()));
    // The folder outlives each test, so the pack is written afresh: packGone() deletes it.
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", pack_.Data()));
  }
  // Runs after failed tests too, so no window, selection or recorded beep reaches the next test.
  void cleanup() { fixture_.reset(); }

  // Alt+Enter on the list shows every fact of the selected row, and its
  // tiles: 8 KiB of CHR ROM is 512 tiles, 16 a row, each pixel doubled.
  void altEnterShowsTheFactsAndTheTiles() {
    fixture_->SelectRows({0});
    // The key goes to the list itself; the other tests trigger the Properties1 action instead.
    QTest::keyClick(fixture_->form->lvGames, Qt::Key_Return, Qt::AltModifier);

    TPropertiesDialog* view = fixture_->form->PropertiesView();
    QVERIFY(view != nullptr);
    QVERIFY(view->isVisible());
    QCOMPARE(view->windowTitle(), QStringLiteral("Properties of STAR LANCER"));
    const QList<PropertyLine> lines = view->ShownLines();
    // The count catches a line added or lost that the checks by caption would miss.
    QCOMPARE(lines.size(), 25);
    QCOMPARE(lines[0], (PropertyLine{"Name", "STAR LANCER"}));
    QCOMPARE(Value(lines, "Format"), QStringLiteral("iNES"));
    QCOMPARE(Value(lines, "Mapper"), QStringLiteral("4"));
    QCOMPARE(Value(lines, "Board"), QStringLiteral("MMC3"));
    QCOMPARE(Value(lines, "PRG ROM"), QStringLiteral("32 KiB (32768 bytes)"));
    QCOMPARE(Value(lines, "CHR ROM"), QStringLiteral("8 KiB (8192 bytes)"));
    QCOMPARE(Value(lines, "Battery"), QStringLiteral("yes"));
    // The 16-byte header, 32768 bytes of PRG ROM and 8192 of CHR ROM make 40976; the image holds
    // 128 bytes more.
    QCOMPARE(Value(lines, "Length"), QStringLiteral("41104 bytes"));
    QCOMPARE(Value(lines, "SHA-1"), HeaderlessSha1(pack_, 0));
    QCOMPARE(Value(lines, "Warnings"), QStringLiteral("none"));
    QCOMPARE(Value(lines, "Identified as"), QStringLiteral("no DAT loaded"));

    const auto* picture = view->findChild<QLabel*>("TilePicture");
    QVERIFY(picture != nullptr);
    const QImage tiles = picture->pixmap().toImage();
    // 16 tiles of 8 pixels, doubled, are 256 wide; 512 / 16 = 32 rows of tiles are 32 * 8 * 2 =
    // 512 high.
    QCOMPARE(tiles.size(), QSize(256, 512));
    QCOMPARE(view->findChild<QLabel*>("TileCaption")->text(), QStringLiteral("CHR ROM, 512 tiles"));
    // Tile 17 (second row of tiles, second column), its row 3, worked out
    // from the CHR ROM's two bit planes.
    const std::size_t tile = pack_.ImageOffsets()[0] + 16 + 2 * 16384 + 17 * 16;
    // A tile is 16 bytes: eight rows of the low bit plane, then eight of the high one. Row 3 is
    // therefore bytes 3 and 11.
    const unsigned char low = pack_.Data()[tile + 3];
    const unsigned char high = pack_.Data()[tile + 8 + 3];
    for (int x = 0; x < 8; ++x) {
      // Bit 7 is the leftmost pixel. With the top bit set in both bytes, x = 0 gives 1 | 2 = 3.
      const int value = ((low >> (7 - x)) & 1) | (((high >> (7 - x)) & 1) << 1);
      // Tile 17 starts at pixel (8, 8) before zooming. The + 1 samples the far corner of the
      // doubled pixel: x = 0 reads (17, 23).
      const QPoint at((8 + x) * 2 + 1, (8 + 3) * 2 + 1);
      // The four values spread evenly over grey: 0, 85, 170, 255.
      QCOMPARE(qGray(tiles.pixel(at)), value * 85);
    }
    QCOMPARE(fixture_->Status(), QStringLiteral("Properties of STAR LANCER"));
  }

  // Of several selected rows, the one with the keyboard focus; a new view
  // takes the place of the one before.
  void theCurrentRowOfSeveral() {
    fixture_->SelectRows({0});
    fixture_->form->Properties1->trigger();
    // QPointer turns null when the view is destroyed, which lets the check below see it go without
    // touching freed memory.
    QPointer<TPropertiesDialog> first = fixture_->form->PropertiesView();
    kestrix::app::GameListView& list = *fixture_->form->lvGames;
    // Select without Clear keeps row 0 selected while row 1 becomes current, so two rows are
    // selected and only the focus tells them apart.
    list.selectionModel()->setCurrentIndex(list.model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);

    fixture_->form->Properties1->trigger();

    TPropertiesDialog* view = fixture_->form->PropertiesView();
    QCOMPARE(view->windowTitle(), QStringLiteral("Properties of MOLE PATROL"));
    // Retries while events run, since the old view may be deleted only once control returns to the
    // event loop.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(Value(view->ShownLines(), "CHR ROM"), QStringLiteral("0 bytes"));
    QCOMPARE(Value(view->ShownLines(), "Mirroring"), QStringLiteral("vertical"));
    // No CHR ROM, no picture.
    QVERIFY(view->findChild<QLabel*>("TilePicture")->pixmap().isNull());
    QCOMPARE(view->findChild<QLabel*>("TileCaption")->text(), QStringLiteral("No CHR ROM"));
  }

  // A row with a name but no image still opens a view, with fewer lines and no beep.
  void rowWithoutAnImage() {
    fixture_->SelectRows({2});
    fixture_->form->Properties1->trigger();
    TPropertiesDialog* view = fixture_->form->PropertiesView();
    QVERIFY(view != nullptr);
    QCOMPARE(view->ShownLines().last(), (PropertyLine{"Image", "none in the pack"}));
    QCOMPARE(view->ShownLines().size(), 5);
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  void withADatLoaded() {
    // The answer has to be in place before LoadDat1 is triggered, and the DAT loaded before the
    // view is opened.
    fixture_->dat_dialog->ChooseFiles(
        {WriteTestText(dir_.path(), "test.dat", FactsPackDat(pack_))});
    fixture_->form->LoadDat1->trigger();
    fixture_->SelectRows({1});
    fixture_->form->Properties1->trigger();
    const QList<PropertyLine> lines = fixture_->form->PropertiesView()->ShownLines();
    QCOMPARE(Value(lines, "Identified as"), QStringLiteral("Mole Patrol (Europe) [baddump]"));
    QCOMPARE(Value(lines, "DAT entry"),
             QStringLiteral("Mole Patrol (Europe).nes (baddump, headered, Test Set)"));
  }

  // Every tile of a CHR ROM larger than a bank: a bank of 512 at a time,
  // at 1x to 4x, in grey or in the NES colours.
  void everyBankOfTiles() {
    PackBuilder big;
    big.Name("Big").EndRecord().Gap(4);
    // Four 8 KiB units of CHR ROM are 32768 / 16 = 2048 tiles, hence four banks of 512.
    big.Image({.prg_count = 1, .chr_count = 4, .title_block = "BIG", .random_data = true});
    fixture_->Open(WriteTestFile(dir_.path(), "big.bin", big.Data()));
    fixture_->SelectRows({0});
    fixture_->form->Properties1->trigger();
    TPropertiesDialog* view = fixture_->form->PropertiesView();
    QVERIFY(view != nullptr);
    QCOMPARE(view->findChild<QLabel*>("TileCaption")->text(),
             QStringLiteral("CHR ROM, 2048 tiles"));
    QCOMPARE(view->TileBank->minimum(), 1);
    QCOMPARE(view->TileBank->maximum(), 4);
    QCOMPARE(view->TileBank->suffix(), QStringLiteral(" of 4"));
    QCOMPARE(view->TileZoom->currentText(), QStringLiteral("2x"));
    QCOMPARE(view->TileColours->currentText(), QStringLiteral("Grey"));

    // Banks count from 1 here, so 3 shows tiles 1024 to 1535.
    view->TileBank->setValue(3);
    view->TileZoom->setCurrentText("4x");
    view->TileColours->setCurrentText("NES colours");
    // Read after all three settings with no events run in between, so the picture has to follow
    // each change at once.
    const QImage tiles = view->findChild<QLabel*>("TilePicture")->pixmap().toImage();
    // At 4x: 16 * 8 * 4 = 512 wide, 32 * 8 * 4 = 1024 high.
    QCOMPARE(tiles.size(), QSize(512, 1024));
    // Tile 17 of the third bank, its row 5, from the CHR ROM's bit planes:
    // 0 black, 1 red, 2 orange, 3 white.
    const QRgb colours[] = {qRgb(0x00, 0x00, 0x00), qRgb(0xB5, 0x31, 0x20), qRgb(0xEA, 0x9E, 0x22),
                            qRgb(0xFF, 0xFE, 0xFF)};
    // Skips the header and one 16 KiB PRG bank, then 2 * 512 + 17 = 1041 tiles of 16 bytes.
    const std::size_t tile = big.ImageOffsets()[0] + 16 + 16384 + (2 * 512 + 17) * 16;
    const unsigned char low = big.Data()[tile + 5];
    const unsigned char high = big.Data()[tile + 8 + 5];
    for (int x = 0; x < 8; ++x) {
      const int value = ((low >> (7 - x)) & 1) | (((high >> (7 - x)) & 1) << 1);
      // The + 3 picks the last pixel of each 4 by 4 block: x = 0 reads (35, 55).
      const QPoint at((8 + x) * 4 + 3, (8 + 5) * 4 + 3);
      // The mask leaves out alpha, so only the colour counts.
      QCOMPARE(tiles.pixel(at) & 0xFFFFFF, colours[value] & 0xFFFFFF);
    }
  }

  // An empty selection is reported in the status line alone; unlike a missing pack, it brings no
  // beep.
  void nothingSelected() {
    fixture_->form->Properties1->trigger();
    QVERIFY(fixture_->form->PropertiesView() == nullptr);
    QCOMPARE(fixture_->Status(), QStringLiteral("No rows selected"));
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  // The pack has gone since it was listed: the beep and the reason.
  void packGone() {
    // Removed only after init() has listed it, so the row is still there to select but its file is
    // not.
    QFile::remove(dir_.filePath("pack.bin"));
    fixture_->SelectRows({0});
    fixture_->form->Properties1->trigger();
    QVERIFY(fixture_->form->PropertiesView() == nullptr);
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Cannot open ") + dir_.filePath("pack.bin") + ": File not found");
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // A header cut short: the error box, no view.
  void imageThatCannotBeRead() {
    PackBuilder cut;
    cut.Name("Cut").EndRecord().Raw("NES\x1a").Gap(2044 + 2048);
    fixture_->Open(WriteTestFile(dir_.path(), "cut.bin", cut.Data()));
    QCOMPARE(fixture_->Rows().size(), 1);
    QFile file(dir_.filePath("cut.bin"));
    // Column 2 holds the image's offset in hex. Cutting the file 8 bytes past it leaves half of
    // the 16-byte header, and doing so after the listing keeps the row.
    QVERIFY(file.resize(fixture_->Rows()[0][2].toInt(nullptr, 16) + 8));
    fixture_->SelectRows({0});
    fixture_->form->Properties1->trigger();
    QVERIFY(fixture_->form->PropertiesView() == nullptr);
    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    VERIFY_ERROR_BOX(fixture_->presenter.boxes[0], "Read beyond end of file.");
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Properties of CUT stopped: Read beyond end of file."));
  }

 private:
  // Declared before the window, so the folder is destroyed after it.
  kestrix::testing::ScratchFolder dir_;
  const PackBuilder pack_ = FactsPack();
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(PropertiesViewTest)
#include "properties_view_test.moc"

// The fact columns the user turns on from the list header's menu, and the
// Load DAT command that fills "Identified as".
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "app/game_list_view.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::FactsPack;
using kestrix::testing::FactsPackCells;
using kestrix::testing::FactsPackDat;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

const QStringList kListCaptions = {"Name", "No", "Offset", "Title"};
const QStringList kFactCaptions = {"Mapper",  "Board", "PRG",   "CHR",          "Mirroring",
                                   "Battery", "CRC32", "SHA-1", "Identified as"};

// The cells after the first four of each row.
QList<QStringList> FactCells(const WindowFixture& fixture) {
  QList<QStringList> cells;
  for (const QStringList& row : fixture.Rows()) cells << row.mid(4);
  return cells;
}

}  // namespace

class FactColumnsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
    pack_path_ = WriteTestFile(dir_.path(), "pack.bin", pack_.Data());
  }
  void cleanup() { fixture_.reset(); }

  // Listing reads nothing more while every fact column is off; the first
  // column turned on has the listed rows described, and the rest show what
  // is known already.
  void turnedOnFromTheHeaderMenu() {
    fixture_->Open(pack_path_);
    QCOMPARE(fixture_->ColumnCaptions(), kListCaptions);
    QCOMPARE(fixture_->form->State.Facts.Count(), 0);
    QVERIFY(!fixture_->form->State.FactsDescribed);

    for (const QString& caption : kFactCaptions) {
      QVERIFY2(fixture_->ChooseFromHeaderMenu(caption), qPrintable(caption));
    }

    QCOMPARE(fixture_->ColumnCaptions(), kListCaptions + kFactCaptions);
    QCOMPARE(FactCells(*fixture_), FactsPackCells(pack_));
    QCOMPARE(fixture_->Status(), QStringLiteral("Described 2 images of pack.bin"));
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(fixture_->form->PB->value(), 0);
    QVERIFY(!fixture_->form->State.PackFile.IsOpen());
    QVERIFY(!fixture_->platform.busy);
    // The first four keep at least their widths, each fact column opens
    // with at least its own, and each is wide enough for its caption and
    // the cells on show.
    kestrix::app::GameListView& list = *fixture_->form->lvGames;
    const int widths[] = {250, 50, 70, 250, 60, 90, 70, 70, 90, 60, 80, 300, 250};
    for (int column = 0; column < 13; ++column) {
      const int width = list.header()->sectionSize(column);
      QVERIFY2(width >= widths[column], qPrintable(fixture_->ColumnCaptions()[column]));
      QVERIFY2(width >= list.ContentWidth(column), qPrintable(fixture_->ColumnCaptions()[column]));
      QVERIFY2(width >= list.header()->sectionSizeHint(column),
               qPrintable(fixture_->ColumnCaptions()[column]));
    }
    for (QAction* action : fixture_->form->FactColumnActions) QVERIFY(action->isChecked());
  }

  // Turned off, a column goes and the others keep their places; turned on
  // again it shows the facts at once, without reading the pack again.
  void turnedOffAndOnAgain() {
    fixture_->Open(pack_path_);
    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    QVERIFY(fixture_->ChooseFromHeaderMenu("Battery"));
    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    QCOMPARE(fixture_->ColumnCaptions(), kListCaptions + QStringList{"Battery"});
    QFile::remove(pack_path_);

    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));

    QCOMPARE(fixture_->ColumnCaptions(), (kListCaptions + QStringList{"Mapper", "Battery"}));
    QCOMPARE(fixture_->Rows()[0].mid(4), (QStringList{"4", "yes"}));
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  // With a column on, every Open describes its rows right after listing
  // them; with all off again, it does not.
  void openDescribesWhileAColumnIsOn() {
    QVERIFY(fixture_->ChooseFromHeaderMenu("SHA-1"));
    QCOMPARE(fixture_->Status(), QString());  // nothing listed, nothing read

    fixture_->Open(pack_path_);

    QCOMPARE(fixture_->Rows()[0][4], FactsPackCells(pack_)[0][7]);
    QCOMPARE(fixture_->Rows()[1][4], FactsPackCells(pack_)[1][7]);
    QCOMPARE(fixture_->Status(), QStringLiteral("Listed 3 games from pack.bin"));

    QVERIFY(fixture_->ChooseFromHeaderMenu("SHA-1"));
    fixture_->Open(pack_path_);
    QCOMPARE(fixture_->form->State.Facts.Count(), 0);
    QVERIFY(!fixture_->form->State.FactsDescribed);
    QCOMPARE(fixture_->ColumnCaptions(), kListCaptions);
  }

  // The facts belong to the rows they were read for: a new list drops them.
  void aNewListDropsTheFacts() {
    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    fixture_->Open(pack_path_);
    PackBuilder other;
    other.Name("Other").EndRecord().Image({.flags6 = 0x70});
    fixture_->Open(WriteTestFile(dir_.path(), "other.bin", other.Data()));
    QCOMPARE(fixture_->Rows(),
             (QList<QStringList>{{"OTHER", "1", fixture_->Rows()[0][2], "", "7"}}));
  }

  // The pack has gone when a column is turned on: the beep, and the status
  // line says why.
  void packGoneWhenAColumnIsTurnedOn() {
    fixture_->Open(pack_path_);
    QFile::remove(pack_path_);
    QVERIFY(fixture_->ChooseFromHeaderMenu("CRC32"));
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->Status(), QStringLiteral("Cannot open ") + pack_path_ + ": File not found");
    QCOMPARE(fixture_->Rows()[0][4], QString());
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // Load DAT identifies the listed rows and turns "Identified as" on.
  void loadDatFillsIdentifiedAs() {
    fixture_->Open(pack_path_);
    const QString dat = WriteTestText(dir_.path(), "test.dat", FactsPackDat(pack_));
    fixture_->dat_dialog->ChooseFiles({dat});

    fixture_->form->LoadDat1->trigger();

    QCOMPARE(fixture_->ColumnCaptions(), kListCaptions + QStringList{"Identified as"});
    QVERIFY(fixture_->form->FactColumnActions[8]->isChecked());
    QStringList identified;
    for (const QStringList& row : fixture_->Rows()) identified << row[4];
    QCOMPARE(identified,
             (QStringList{"Star Lancer (World)", "Mole Patrol (Europe) [baddump]", ""}));
    QCOMPARE(fixture_->Status(), QStringLiteral("Loaded test.dat. Identified 2 of 3 games"));
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(fixture_->dat_dialog->runs[0].file_mode, QFileDialog::ExistingFiles);
    QCOMPARE(fixture_->dat_dialog->runs[0].name_filters,
             (QStringList{"DAT Files (*.dat *.xml *.zip)", "All Files (*)"}));
  }

  // DATs loaded before a pack is listed identify its rows when it is.
  void datLoadedBeforeTheList() {
    const QString dat = WriteTestText(dir_.path(), "test.dat", FactsPackDat(pack_));
    fixture_->dat_dialog->ChooseFiles({dat});
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->Status(), QStringLiteral("Loaded test.dat"));

    fixture_->Open(pack_path_);

    QCOMPARE(fixture_->Rows()[0][4], QStringLiteral("Star Lancer (World)"));
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Listed 3 games from pack.bin. Identified 2 of 3 games"));
  }

  // A DAT that cannot be parsed shows the error box naming it and its line;
  // the DATs loaded before stay, and so does what they identified.
  void datThatCannotBeParsed() {
    fixture_->Open(pack_path_);
    const QString good = WriteTestText(dir_.path(), "test.dat", FactsPackDat(pack_));
    fixture_->dat_dialog->ChooseFiles({good});
    fixture_->form->LoadDat1->trigger();
    const QString bad = WriteTestText(dir_.path(), "bad.dat",
                                      QByteArray("<?xml version=\"1.0\"?>\n<datafile>\n"
                                                 "<game name=\"x\">\n</datafile>\n"));
    fixture_->dat_dialog->ChooseFiles({good, bad});

    fixture_->form->LoadDat1->trigger();

    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    const QString message = bad + QStringLiteral(", line 4: mismatched tag.");
    VERIFY_ERROR_BOX(fixture_->presenter.boxes[0], message);
    QCOMPARE(fixture_->Status(), QStringLiteral("Loading DATs stopped: ") + message);
    QCOMPARE(fixture_->form->State.Dats.Dats().size(), std::size_t{1});
    QCOMPARE(fixture_->Rows()[0][4], QStringLiteral("Star Lancer (World)"));
  }

  void cancellingLoadDatChangesNothing() {
    fixture_->Open(pack_path_);
    fixture_->dat_dialog->Cancel();
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->ColumnCaptions(), kListCaptions);
    QVERIFY(fixture_->form->State.Dats.Empty());
    QCOMPARE(fixture_->Status(), QStringLiteral("Listed 3 games from pack.bin"));
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  const PackBuilder pack_ = FactsPack();
  QString pack_path_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(FactColumnsTest)
#include "fact_columns_test.moc"

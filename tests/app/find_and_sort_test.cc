// Finding rows and sorting them, both asked for by the user: the find bar,
// View > Only Rows Not Identified, a click on a column caption and View >
// Pack Order. The commands act on the rows as the pack holds them whatever
// the list shows.
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/find_bar.h"
#include "app/game_list_view.h"
#include "app/properties_dialog.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::FactsPack;
using kestrix::testing::FactsPackDat;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

const char* const kNames[] = {"Star Lancer", "Quiet Forest", "Mole Patrol", "Alpha",
                              "beta",        "Gamma",        "Delta",       "Epsilon",
                              "Zeta",        "Eta",          "Theta",       "Iota"};

// Twelve named rows, numbered 1 to 12, and a thirteenth image without a
// name. ALPHA's title is LANCER II, so "lancer" is found in a name and in
// a title.
PackBuilder TwelvePack() {
  PackBuilder pack;
  for (const char* name : kNames) pack.Name(name);
  pack.EndRecord().Gap(4);
  for (int image = 0; image < 13; ++image) {
    const std::string title = image == 3 ? "LANCER II" : "TITLE " + std::to_string(image + 1);
    pack.Image({.prg_count = 1,
                .chr_count = 0,
                .title_block = title,
                .data_seed = static_cast<std::uint32_t>(image + 1)});
  }
  return pack;
}

// The cells of one column, row by row as the list shows them.
QStringList Column(const WindowFixture& fixture, int column) {
  QStringList cells;
  for (const QStringList& row : fixture.Rows()) cells << row[column];
  return cells;
}

int SectionOf(const WindowFixture& fixture, const QString& caption) {
  return fixture.ColumnCaptions().indexOf(caption);
}

// A left click on the caption of a column.
void ClickCaption(const WindowFixture& fixture, const QString& caption) {
  QHeaderView* header = fixture.form->lvGames->header();
  const int section = SectionOf(fixture, caption);
  const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QStringList Upper(QStringList names) {
  for (QString& name : names) name = name.toUpper();
  return names;
}

}  // namespace

class FindAndSortTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
    pack_path_ = WriteTestFile(dir_.path(), "pack.bin", TwelvePack().Data());
    fixture_->Open(pack_path_);
    QCOMPARE(fixture_->Rows().size(), 13);
  }
  void cleanup() { fixture_.reset(); }

  // Unsorted at start; a click sorts by the column (numbers as numbers,
  // the row without a number last), a second click the other way, a third
  // shows the order of the pack again.
  void captionClicksCycleThroughTheOrders() {
    QHeaderView* header = fixture_->form->lvGames->header();
    const QStringList pack_order = Column(*fixture_, 1);
    QCOMPARE(header->sortIndicatorSection(), -1);
    QVERIFY(!fixture_->form->PackOrder1->isEnabled());

    ClickCaption(*fixture_, "No");
    QCOMPARE(Column(*fixture_, 1), pack_order);  // already 1 to 12
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(fixture_->form->PackOrder1->isEnabled());

    ClickCaption(*fixture_, "No");
    QCOMPARE(Column(*fixture_, 1),
             (QStringList{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", ""}));

    ClickCaption(*fixture_, "No");
    QCOMPARE(Column(*fixture_, 1), pack_order);
    QCOMPARE(header->sortIndicatorSection(), -1);
    QVERIFY(!fixture_->form->PackOrder1->isEnabled());
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // Text without regard to case, the row without a name last either way;
  // offsets as offsets.
  void namesAndOffsets() {
    ClickCaption(*fixture_, "Name");
    QStringList sorted = Upper({"Alpha", "beta", "Delta", "Epsilon", "Eta", "Gamma", "Iota",
                                "Mole Patrol", "Quiet Forest", "Star Lancer", "Theta", "Zeta"});
    QCOMPARE(Column(*fixture_, 0), sorted + QStringList{""});
    ClickCaption(*fixture_, "Name");
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(Column(*fixture_, 0), sorted + QStringList{""});

    ClickCaption(*fixture_, "Offset");
    ClickCaption(*fixture_, "Offset");
    QStringList offsets = Column(*fixture_, 2);
    QCOMPARE(offsets.size(), 13);
    for (int i = 1; i < offsets.size(); ++i) {
      QVERIFY2(offsets[i - 1].toUInt(nullptr, 16) > offsets[i].toUInt(nullptr, 16),
               qPrintable(offsets.join(' ')));
    }

    fixture_->form->PackOrder1->trigger();
    QCOMPARE(Column(*fixture_, 0)[0], QStringLiteral("STAR LANCER"));
    QCOMPARE(fixture_->form->lvGames->header()->sortIndicatorSection(), -1);
  }

  // Edit > Find shows the bar with the focus in its field; the rows whose
  // Name or Title holds the text stay, whatever the case; Esc closes the
  // bar and every row is back. The status line keeps counting the pack.
  void findKeepsTheRowsThatHoldTheText() {
    kestrix::app::FindBar& bar = *fixture_->form->Find;
    QVERIFY(!bar.isVisible());
    fixture_->form->Find1->trigger();
    QVERIFY(bar.isVisible());
    QTRY_VERIFY(bar.Field->hasFocus());

    QTest::keyClicks(bar.Field, "lancer");
    QTRY_COMPARE(Column(*fixture_, 0), (QStringList{"STAR LANCER", "ALPHA"}));
    QCOMPARE(bar.Count->text(), QStringLiteral("2 of 13 rows"));
    QCOMPARE(fixture_->Status(), QStringLiteral("Listed 13 games from pack.bin"));

    // A sort orders the rows found.
    ClickCaption(*fixture_, "Name");
    QCOMPARE(Column(*fixture_, 0), (QStringList{"ALPHA", "STAR LANCER"}));

    QTest::keyClick(bar.Field, Qt::Key_Escape);
    QVERIFY(!bar.isVisible());
    QCOMPARE(Column(*fixture_, 0).size(), 13);
    QCOMPARE(Column(*fixture_, 0).first(), QStringLiteral("ALPHA"));  // still sorted
    QVERIFY(fixture_->form->lvGames->hasFocus());
  }

  // A new listing is shown as chosen: the find stays until it is closed.
  void aNewListingKeepsTheFind() {
    fixture_->form->Find1->trigger();
    QTest::keyClicks(fixture_->form->Find->Field, "forest");
    QTest::keyClick(fixture_->form->Find->Field, Qt::Key_Return);
    QCOMPARE(Column(*fixture_, 0), QStringList{"QUIET FOREST"});
    fixture_->Open(pack_path_);
    QCOMPARE(Column(*fixture_, 0), QStringList{"QUIET FOREST"});
    QCOMPARE(fixture_->form->Find->Count->text(), QStringLiteral("1 of 13 rows"));
  }

  // Extract and Properties take the rows selected where they are shown,
  // and the selection follows its rows when the order changes.
  void commandsTakeTheRowsOfThePack() {
    ClickCaption(*fixture_, "Name");
    ClickCaption(*fixture_, "Name");  // ZETA first
    fixture_->SelectRows({0, 2});     // ZETA and STAR LANCER
    std::vector<bool> expected(13, false);
    expected[8] = expected[0] = true;
    QCOMPARE(fixture_->form->SelectedRows(), expected);

    ClickCaption(*fixture_, "Name");  // pack order again
    QCOMPARE(fixture_->form->SelectedRows(), expected);
    const QItemSelectionModel& selection = *fixture_->form->lvGames->selectionModel();
    QVERIFY(selection.isRowSelected(0, QModelIndex()));
    QVERIFY(selection.isRowSelected(8, QModelIndex()));
    QCOMPARE(selection.selectedRows().size(), 2);

    ClickCaption(*fixture_, "Name");  // ALPHA first
    const QString out = dir_.filePath("out");
    QVERIFY(QDir().mkpath(out));
    fixture_->save_dialog->Choose(out + "/x.nes");
    fixture_->form->Extract1->trigger();
    QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"STAR LANCER", "ZETA"}));

    fixture_->SelectRows({1});  // BETA
    fixture_->form->Properties1->trigger();
    QCOMPARE(fixture_->form->PropertiesView()->windowTitle(), QStringLiteral("Properties of BETA"));
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  std::unique_ptr<WindowFixture> fixture_;
  QString pack_path_;
};

// The facts and the DATs in the find and the order: the pack of the fact
// columns' tests, whose DAT knows STAR LANCER and MOLE PATROL, not LOST.
class FindAndSortByFactsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", pack_.Data()));
  }
  void cleanup() { fixture_.reset(); }

  // Mapper 1, then 4, the row without an image last whichever way; turned
  // off, its column no longer orders the rows.
  void sortByMapper() {
    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    ClickCaption(*fixture_, "Mapper");
    QCOMPARE(Column(*fixture_, 0), (QStringList{"MOLE PATROL", "STAR LANCER", "LOST"}));
    ClickCaption(*fixture_, "Mapper");
    QCOMPARE(Column(*fixture_, 0), (QStringList{"STAR LANCER", "MOLE PATROL", "LOST"}));

    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    QCOMPARE(Column(*fixture_, 0), (QStringList{"STAR LANCER", "MOLE PATROL", "LOST"}));
    QCOMPARE(fixture_->form->lvGames->header()->sortIndicatorSection(), -1);
    QVERIFY(!fixture_->form->PackOrder1->isEnabled());
  }

  // The find looks in the names the DATs give; the rows no DAT identified
  // stay alone once asked for, which needs DATs loaded.
  void datNamesAndRowsNotIdentified() {
    QAction& only = *fixture_->form->OnlyNotIdentified1;
    QVERIFY(!only.isEnabled());
    QVERIFY(!only.isChecked());
    fixture_->dat_dialog->ChooseFiles(
        {WriteTestText(dir_.path(), "test.dat", FactsPackDat(pack_))});
    fixture_->form->LoadDat1->trigger();
    QVERIFY(only.isEnabled());

    only.trigger();
    QCOMPARE(Column(*fixture_, 0), QStringList{"LOST"});
    only.trigger();
    QCOMPARE(Column(*fixture_, 0).size(), 3);

    fixture_->form->Find1->trigger();
    QTest::keyClicks(fixture_->form->Find->Field, "EUROPE");
    QTRY_COMPARE(Column(*fixture_, 0), QStringList{"MOLE PATROL"});
    QCOMPARE(fixture_->form->Find->Count->text(), QStringLiteral("1 of 3 rows"));
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  PackBuilder pack_ = FactsPack();
  std::unique_ptr<WindowFixture> fixture_;
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  FindAndSortTest find_and_sort;
  FindAndSortByFactsTest by_facts;
  return QTest::qExec(&find_and_sort, argc, argv) | QTest::qExec(&by_facts, argc, argv);
}

#include "find_and_sort_test.moc"

// The list laid out for what it shows: columns as wide as their cells after
// each listing, a column turned on scrolled into view, and the selection
// drawn across every column, also the columns added after it was made.
#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <string>

#include "app/game_list_view.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::FactsPack;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
  }
  void cleanup() { fixture_.reset(); }

  // After a listing no cell is cut: the offsets are whole, and a name or a
  // title wider than its column widens it. Columns are never made narrower.
  void columnsFitTheirCells() {
    PackBuilder pack;
    pack.Name(std::string(28, 'W')).Name("B").EndRecord().Gap(3);
    pack.Image({.prg_count = 1, .chr_count = 0, .title_block = std::string(30, 'W')});
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", pack.Data()));

    kestrix::app::GameListView& list = *fixture_->form->lvGames;
    const int opening[] = {250, 50, 70, 250};
    for (int column = 0; column < 4; ++column) {
      const int width = list.header()->sectionSize(column);
      QVERIFY2(width >= list.ContentWidth(column), qPrintable(QString::number(column)));
      QVERIFY2(width >= opening[column], qPrintable(QString::number(column)));
    }
    // The cells are drawn whole: each text fits inside its cell.
    for (int column = 0; column < 4; ++column) {
      const QRect cell = list.visualRect(list.model()->index(0, column));
      const int text = list.fontMetrics().horizontalAdvance(fixture_->Rows()[0][column]);
      QVERIFY2(text < cell.width(),
               qPrintable(QStringLiteral("%1 in %2").arg(text).arg(cell.width())));
    }
  }

  // A column turned on lies on screen, even where the list had no room
  // left for it; a selection made before it came shows in it too.
  void anAddedColumnIsShownAndSelected() {
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", pack_.Data()));
    fixture_->form->resize(500, fixture_->form->height());
    QTRY_COMPARE(fixture_->form->width(), 500);
    fixture_->SelectRows({1});

    QVERIFY(fixture_->ChooseFromHeaderMenu("SHA-1"));

    kestrix::app::GameListView& list = *fixture_->form->lvGames;
    const int column = fixture_->ColumnCaptions().indexOf("SHA-1");
    QCOMPARE(column, 4);
    const int left = list.header()->sectionViewportPosition(column);
    QVERIFY2(left >= 0 && left < list.viewport()->width(), qPrintable(QString::number(left)));
    QVERIFY(list.horizontalScrollBar()->value() > 0);
    const QItemSelectionModel& selection = *list.selectionModel();
    for (int cell = 0; cell < list.model()->columnCount(); ++cell) {
      QVERIFY2(selection.isSelected(list.model()->index(1, cell)),
               qPrintable(QString::number(cell)));
      QVERIFY(!selection.isSelected(list.model()->index(0, cell)));
    }
    QVERIFY(selection.isRowSelected(1, QModelIndex()));

    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));  // before SHA-1
    QVERIFY(selection.isRowSelected(1, QModelIndex()));
    QCOMPARE(fixture_->form->SelectedRows(), (std::vector<bool>{false, true, false}));
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  PackBuilder pack_ = FactsPack();
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"

// Copying what the list shows: the row menu (right click, or the menu key)
// and Ctrl+C on several rows.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include <memory>

#include "app/find_bar.h"
#include "app/game_list_view.h"
#include "app/properties_dialog.h"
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

// The menu that a context menu event on the list brings up, or null.
QMenu* OpenRowMenu(const WindowFixture& fixture, QContextMenuEvent::Reason reason, int row) {
  kestrix::app::GameListView& list = *fixture.form->lvGames;
  const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
  QContextMenuEvent event(reason, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(reason == QContextMenuEvent::Mouse ? list.viewport() : &list, &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Chooses the entry with this caption (mnemonics left out) of menu.
bool Choose(QMenu* menu, const QString& caption) {
  if (menu == nullptr) return false;
  for (QAction* action : menu->actions()) {
    if (action->text().remove(u'&') != caption) continue;
    menu->close();
    action->trigger();
    return true;
  }
  menu->close();
  return false;
}

QString Clipboard() { return QApplication::clipboard()->text(); }

}  // namespace

class CopyTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", pack_.Data()));
    QApplication::clipboard()->clear();
  }
  void cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    fixture_.reset();
  }

  // A right click on a row that is not selected selects it alone and shows
  // the menu; Copy DAT Name waits for DATs.
  void theRowMenu() {
    fixture_->SelectRows({0});
    QMenu* menu = OpenRowMenu(*fixture_, QContextMenuEvent::Mouse, 1);
    QVERIFY(menu != nullptr);
    QCOMPARE(menu, fixture_->form->RowMenu);
    QStringList captions;
    for (QAction* action : menu->actions()) captions << action->text().remove(u'&');
    QCOMPARE(captions, (QStringList{"Copy Name", "Copy Title", "Copy CRC32", "Copy SHA-1",
                                    "Copy DAT Name", "", "Properties"}));
    QVERIFY(!fixture_->form->CopyDatName1->isEnabled());
    QCOMPARE(fixture_->form->SelectedRows(), (std::vector<bool>{false, true, false}));
    menu->close();

    // Properties from the menu: the row clicked.
    QVERIFY(Choose(OpenRowMenu(*fixture_, QContextMenuEvent::Mouse, 1), "Properties"));
    QVERIFY(fixture_->form->PropertiesView() != nullptr);
    QCOMPARE(fixture_->form->PropertiesView()->windowTitle(),
             QStringLiteral("Properties of MOLE PATROL"));
  }

  // The menu key keeps the selection of several rows; each Copy entry gives
  // a line per row, the checksums read first where they were not yet.
  void copyEntriesGiveALinePerRow() {
    fixture_->SelectRows({0, 1, 2});
    QVERIFY(Choose(OpenRowMenu(*fixture_, QContextMenuEvent::Keyboard, 1), "Copy Name"));
    QCOMPARE(Clipboard(), QStringLiteral("STAR LANCER\nMOLE PATROL\nLOST"));
    QCOMPARE(fixture_->Status(), QStringLiteral("Copied 3 rows"));

    QVERIFY(Choose(OpenRowMenu(*fixture_, QContextMenuEvent::Keyboard, 1), "Copy Title"));
    QCOMPARE(Clipboard(), QStringLiteral("STAR LANCER\nMOLE\n"));

    QVERIFY(!fixture_->form->State.FactsDescribed);
    QVERIFY(Choose(OpenRowMenu(*fixture_, QContextMenuEvent::Keyboard, 1), "Copy CRC32"));
    const QList<QStringList> cells = FactsPackCells(pack_);
    QCOMPARE(Clipboard(), cells[0][6] + u'\n' + cells[1][6] + u'\n');
    QVERIFY(Choose(OpenRowMenu(*fixture_, QContextMenuEvent::Keyboard, 1), "Copy SHA-1"));
    QCOMPARE(Clipboard(), cells[0][7] + u'\n' + cells[1][7] + u'\n');

    fixture_->dat_dialog->ChooseFiles(
        {WriteTestText(dir_.path(), "test.dat", FactsPackDat(pack_))});
    fixture_->form->LoadDat1->trigger();
    fixture_->SelectRows({1, 0});
    QVERIFY(Choose(OpenRowMenu(*fixture_, QContextMenuEvent::Keyboard, 0), "Copy DAT Name"));
    QCOMPARE(Clipboard(), QStringLiteral("Star Lancer (World)\nMole Patrol (Europe)"));
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // Ctrl+C on the list: a tab-separated line per selected row with the
  // columns on show, in the order shown. In the find field it copies the
  // field's text.
  void ctrlCCopiesTheRowsAsShown() {
    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    const QList<QStringList> rows = fixture_->Rows();
    fixture_->SelectRows({0, 2});
    fixture_->form->lvGames->setFocus();
    QTest::keySequence(fixture_->form->lvGames, QKeySequence::Copy);
    QCOMPARE(Clipboard(), rows[0].join(u'\t') + u'\n' + rows[2].join(u'\t'));
    QCOMPARE(rows[2], (QStringList{"LOST", "3", "", "", ""}));
    QCOMPARE(fixture_->Status(), QStringLiteral("Copied 2 rows"));

    // Sorted by name: LOST comes first.
    QHeaderView* header = fixture_->form->lvGames->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    fixture_->form->Copy1->trigger();
    QCOMPARE(Clipboard(), rows[2].join(u'\t') + u'\n' + rows[0].join(u'\t'));

    fixture_->form->Find1->trigger();
    QLineEdit* field = fixture_->form->Find->Field;
    QTest::keyClicks(field, "lost");
    field->selectAll();
    QTest::keySequence(field, QKeySequence::Copy);
    QCOMPARE(Clipboard(), QStringLiteral("lost"));
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  PackBuilder pack_ = FactsPack();
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(CopyTest)
#include "copy_test.moc"

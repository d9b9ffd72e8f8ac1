// The window as it starts: its widgets, their settings, the menu and the two
// dialogs.
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "app/find_bar.h"
#include "app/game_list_view.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::WindowFixture;

class WindowMakeupTest : public QObject {
  Q_OBJECT

 private slots:
  // Does not wait for the window to be exposed, so a test that measures geometry or visibility has
  // to call qWaitForWindowExposed itself first.
  void init() { fixture_ = std::make_unique<WindowFixture>(); }
  // Without this the assignment in init would build the new window while the old one still lived.
  void cleanup() { fixture_.reset(); }

  // The caption and the place of the window as they always were, unless
  // that puts it beyond the screen's edge; as high as it always was, and
  // wide enough for the four columns and one fact column beside them.
  void captionPlaceAndSizes() {
    kestrix::app::TForm1& form = *fixture_->form;
    // The frame's size takes in the window manager's borders only once the window is shown, and
    // the place worked out below depends on it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrix By Fennmoor v1.0 Beta 1"));
    const QRect screen = form.screen()->availableGeometry();
    // The wanted corner is 408, 203, pulled back where the frame would cross the right or bottom
    // edge. QRect::right() is the last pixel inside, hence the + 1. On a screen 1024 wide a frame
    // of 900 gives 1023 + 1 - 900 = 124, so the window starts at 124 and not 408. If the frame is
    // larger than the screen the difference falls below the screen's edge, and the outer max keeps
    // the top left corner visible.
    const QPoint place(
        std::max(screen.left(), std::min(408, screen.right() + 1 - form.frameGeometry().width())),
        std::max(screen.top(), std::min(203, screen.bottom() + 1 - form.frameGeometry().height())));
    QCOMPARE(form.pos(), place);
    QCOMPARE(form.lvGames->height(), 288);
    // Four columns take 620 pixels and a fact column 250, so 870 must be free. The viewport is
    // measured and not the list, as the list's width includes its frame and any scroll bar.
    QVERIFY2(form.lvGames->viewport()->width() >= 250 + 50 + 70 + 250 + 250,
             qPrintable(QString::number(form.lvGames->viewport()->width())));
    QCOMPARE(form.PB->size(), QSize(form.lvGames->width(), 17));
    // QRect::bottom() is the last row inside the list, so + 1 means the bar starts on the very
    // next row, with neither gap nor overlap.
    QCOMPARE(form.PB->geometry().top(), form.lvGames->geometry().bottom() + 1);
    QVERIFY(!form.windowIcon().isNull());
    // The status line lies below the progress bar, empty at start.
    const QPoint status_top = form.StatusLine->mapTo(&form, QPoint(0, 0));
    // Both places are mapped to the form because geometry is relative to each widget's own parent,
    // and the two need not share one.
    QVERIFY(status_top.y() >= form.PB->mapTo(&form, QPoint(0, form.PB->height())).y());
    QVERIFY(form.StatusLine->isVisible());
    QVERIFY(form.StatusLine->text().isEmpty());
    // QLabel's default format guesses, and would draw a message that looks like HTML as rich text.
    QCOMPARE(form.StatusLine->textFormat(), Qt::PlainText);
    // The find bar waits to be asked for.
    QVERIFY(!form.Find->isVisible());
  }

  void resizingGivesTheRoomToTheList() {
    kestrix::app::TForm1& form = *fixture_->form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(900, 600);
    // The window system may answer a resize later, so the size is polled for; a plain QCOMPARE
    // could read the old one.
    QTRY_COMPARE(form.width(), 900);
    QTRY_COMPARE(form.lvGames->width(), 900);
    QCOMPARE(form.PB->size(), QSize(900, 17));
    // With a central widget 560 high the bar must cover rows 543 to 559 and the list be 543 high.
    // Together with the next check this leaves no row between them unused.
    QCOMPARE(form.PB->geometry().bottom(), form.centralWidget()->height() - 1);
    QCOMPARE(form.lvGames->height(), form.centralWidget()->height() - 17);
  }

  void widgetsCarryTheirNames() {
    kestrix::app::TForm1& form = *fixture_->form;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.findChild<kestrix::app::GameListView*>("lvGames"), form.lvGames);
    QCOMPARE(form.findChild<QProgressBar*>("PB"), form.PB);
    QCOMPARE(form.findChild<QMenuBar*>("MainMenu1"), form.MainMenu1);
    QCOMPARE(form.findChild<QMenu*>("File1"), form.File1);
    QCOMPARE(form.findChild<QLabel*>("StatusLine"), form.StatusLine);
    for (const char* name : {"Open1", "N1", "Extract1", "itle1", "N2", "LoadDat1", "Audit1",
                             "Collect1", "Split1", "N3", "Quit1", "Copy1", "Find1", "Properties1",
                             "OnlyNotIdentified1", "PackOrder1", "About1"}) {
      QVERIFY2(form.findChild<QAction*>(name) != nullptr, name);
    }
  }

  void listColumnsAndSettings() {
    kestrix::app::GameListView& list = *fixture_->form->lvGames;
    const QAbstractItemModel& model = *list.model();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 4);
    const QStringList captions = {"Name", "No", "Offset", "Title"};
    // Exact widths can be expected only because no pack has been listed; a listing widens a column
    // whose cells need more room.
    const int widths[] = {250, 50, 70, 250};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter,
                                        Qt::AlignLeft};
    for (int column = 0; column < 4; ++column) {
      QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), captions[column]);
      QCOMPARE(list.header()->sectionSize(column), widths[column]);
      // The role's value arrives as a number and may carry a vertical flag too. Left with vertical
      // centre is 0x81, and the mask below leaves 0x01, plain AlignLeft.
      const auto alignment =
          Qt::Alignment(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
      QCOMPARE(alignment & Qt::AlignHorizontal_Mask, alignments[column]);
    }
    QVERIFY(!list.header()->isHidden());
    // Unsorted: a click on a caption sorts, none has been made.
    QVERIFY(list.header()->sectionsClickable());
    // -1 stands for no section, so no caption carries a sort arrow.
    QCOMPARE(list.header()->sortIndicatorSection(), -1);
    // With this setting on, Qt's view would sort by itself at a click. It is off although the
    // captions are clickable, so sorting is left to the program's own handling of the click.
    QVERIFY(!list.isSortingEnabled());
    // Lines of text under the captions: no grid, no row numbers.
    QVERIFY(!list.showGrid());
    QVERIFY(list.verticalHeader()->isHidden());
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    // A click on any cell takes its whole row, and the extended mode above lets Ctrl and Shift
    // gather several rows.
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
  }

  void progressBar() {
    const QProgressBar& bar = *fixture_->form->PB;
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 100);
    QCOMPARE(bar.value(), 0);
    QCOMPARE(bar.orientation(), Qt::Horizontal);
    QCOMPARE(bar.focusPolicy(), Qt::NoFocus);
  }

  // The File menu's first four entries as they always were, Open with Ctrl+O;
  // what was added comes after them and in menus of its own.
  void menus() {
    kestrix::app::TForm1& form = *fixture_->form;
    QCOMPARE(form.MainMenu1->actions(),
             (QList<QAction*>{form.File1->menuAction(), form.Edit1->menuAction(),
                              form.View1->menuAction(), form.Options1->menuAction(),
                              form.Help1->menuAction()}));
    QCOMPARE(form.File1->title(), QStringLiteral("&File"));
    QCOMPARE(form.View1->title(), QStringLiteral("&View"));
    QCOMPARE(form.Help1->title(), QStringLiteral("&Help"));
    const QList<QAction*> entries = {
        form.Open1,          form.N1,     form.Extract1, form.itle1,  form.N2, form.LoadDat1,
        form.LoadDatFolder1, form.Audit1, form.Collect1, form.Split1, form.N3, form.Quit1};
    QCOMPARE(form.File1->actions(), entries);
    for (QAction* separator : {form.N1, form.N2, form.N3}) QVERIFY(separator->isSeparator());
    QCOMPARE(form.Open1->text(), QStringLiteral("&Open..."));
    QCOMPARE(form.Extract1->text(), QStringLiteral("&Extract..."));
    QCOMPARE(form.itle1->text(), QStringLiteral("&Title"));
    QCOMPARE(form.LoadDat1->text(), QStringLiteral("&Load DAT..."));
    QCOMPARE(form.LoadDatFolder1->text(), QStringLiteral("Load DAT &Folder..."));
    QCOMPARE(form.Audit1->text(), QStringLiteral("&Audit..."));
    QCOMPARE(form.Collect1->text(), QStringLiteral("&Collect..."));
    QCOMPARE(form.Split1->text(), QStringLiteral("&Split..."));
    QCOMPARE(form.Quit1->text(), QStringLiteral("&Quit"));
    QCOMPARE(form.Open1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QVERIFY(form.Extract1->shortcut().isEmpty());
    QVERIFY(form.itle1->shortcut().isEmpty());
    QVERIFY(form.LoadDat1->shortcut().isEmpty());
    QCOMPARE(form.Quit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* entry : entries) {
      // The audit, the collect and the split wait for DATs.
      QCOMPARE(entry->isEnabled(),
               entry != form.Audit1 && entry != form.Collect1 && entry != form.Split1);
      QVERIFY(entry->isVisible());
      QVERIFY(!entry->isCheckable());
    }

    QCOMPARE(form.Edit1->title(), QStringLiteral("&Edit"));
    QCOMPARE(form.Edit1->actions(), (QList<QAction*>{form.Copy1, form.Find1}));
    QCOMPARE(form.Copy1->text(), QStringLiteral("&Copy"));
    QCOMPARE(form.Copy1->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(form.Find1->text(), QStringLiteral("&Find"));
    QCOMPARE(form.Find1->shortcut(), QKeySequence(QKeySequence::Find));

    QCOMPARE(form.View1->actions(),
             (QList<QAction*>{form.Properties1, form.Columns1->menuAction(), form.N4,
                              form.OnlyNotIdentified1, form.PackOrder1}));
    QCOMPARE(form.OnlyNotIdentified1->text(), QStringLiteral("Only Rows &Not Identified"));
    QCOMPARE(form.PackOrder1->text(), QStringLiteral("Pack &Order"));
    // Every row in pack order at start; the entries wait for DATs and for a
    // sort.
    QVERIFY(form.OnlyNotIdentified1->isCheckable());
    QVERIFY(!form.OnlyNotIdentified1->isChecked());
    QVERIFY(!form.OnlyNotIdentified1->isEnabled());
    QVERIFY(!form.PackOrder1->isEnabled());
    QCOMPARE(form.Properties1->text(), QStringLiteral("&Properties"));
    QVERIFY(form.Properties1->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Return)));
    // Both options off, and Name Files by DAT waits for a DAT.
    QCOMPARE(form.Options1->title(), QStringLiteral("&Options"));
    QCOMPARE(form.Options1->actions(), (QList<QAction*>{form.CleanRoms1, form.NameFilesByDat1}));
    QCOMPARE(form.CleanRoms1->text(), QStringLiteral("&Clean ROMs"));
    QCOMPARE(form.NameFilesByDat1->text(), QStringLiteral("&Name Files by DAT"));
    for (QAction* option : form.Options1->actions()) {
      QVERIFY(option->isCheckable());
      QVERIFY(!option->isChecked());
    }
    QVERIFY(form.CleanRoms1->isEnabled());
    QVERIFY(!form.NameFilesByDat1->isEnabled());
    QCOMPARE(form.Help1->actions(), QList<QAction*>{form.About1});
    QCOMPARE(form.About1->text(), QStringLiteral("&About Kestrix"));
  }

  // The fact columns are all off, in the header's menu and under View >
  // Columns alike.
  void factColumnsStartOff() {
    kestrix::app::TForm1& form = *fixture_->form;
    const QStringList captions = {"Mapper",  "Board", "PRG",   "CHR",          "Mirroring",
                                  "Battery", "CRC32", "SHA-1", "Identified as"};
    QStringList shown;
    for (QAction* action : form.FactColumnActions) {
      shown << action->text();
      QVERIFY(action->isCheckable());
      QVERIFY(!action->isChecked());
    }
    QCOMPARE(shown, captions);
    // Both menus must hold the very same QAction objects in the same order. A column ticked in one
    // is then ticked in the other, with no code to keep two sets of actions in step.
    QCOMPARE(form.HeaderMenu->actions(),
             QList<QAction*>(form.FactColumnActions.begin(), form.FactColumnActions.end()));
    QCOMPARE(form.Columns1->actions(), form.HeaderMenu->actions());
    // Under this policy the header shows no menu itself but emits customContextMenuRequested,
    // which leaves it to a slot to open HeaderMenu.
    QCOMPARE(form.lvGames->header()->contextMenuPolicy(), Qt::CustomContextMenu);
  }

  // The first runs propose their initial names in the current folder.
  void dialogsStartWithTheirNamesAndFilters() {
    kestrix::app::TForm1& form = *fixture_->form;
    QVERIFY(!form.OpenDialog.Execute());
    QVERIFY(!form.SaveDialog.Execute());
    QCOMPARE(fixture_->open_dialog->runs.size(), 1);
    QCOMPARE(fixture_->save_dialog->runs.size(), 1);

    const kestrix::testing::DialogRun& open = fixture_->open_dialog->runs[0];
    QCOMPARE(form.OpenDialog.FileName(), QStringLiteral("CARTSET.BIN"));
    QCOMPARE(open.directory, QDir::currentPath());
    QCOMPARE(open.selected_files, QStringList{QDir::current().filePath("CARTSET.BIN")});
    QCOMPARE(open.name_filters, (QStringList{"BIN Files (*.bin)", "All Files (*)",
                                             "NES ROMs (*.nes)", "Archives (*.zip *.7z)"}));
    QCOMPARE(open.selected_name_filter, QStringLiteral("BIN Files (*.bin)"));
    QCOMPARE(open.accept_mode, QFileDialog::AcceptOpen);
    QCOMPARE(open.file_mode, QFileDialog::AnyFile);  // a name that does not exist is taken

    const kestrix::testing::DialogRun& save = fixture_->save_dialog->runs[0];
    QCOMPARE(form.SaveDialog.FileName(), QStringLiteral("(Filename will be ignored)"));
    QCOMPARE(save.selected_files,
             QStringList{QDir::current().filePath("(Filename will be ignored)")});
    QCOMPARE(save.name_filters, QStringList{"NES Files (*.nes)"});
    QCOMPARE(save.accept_mode, QFileDialog::AcceptSave);
    QVERIFY(save.options.testFlag(QFileDialog::DontConfirmOverwrite));
  }

  // Each run proposes the path and the filter accepted last; a cancelled run
  // changes neither.
  void dialogsProposeWhatWasAcceptedLast() {
    kestrix::testing::ScratchFolder dir;
    kestrix::app::TOpenDialog& dialog = fixture_->form->OpenDialog;
    const QString chosen = dir.filePath("other.rom");
    // A user who switches to "All Files" and picks a file.
    dialog.SetRunner([&](QFileDialog& shown) -> std::optional<QStringList> {
      shown.selectNameFilter("All Files (*)");
      return QStringList{chosen};
    });
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), chosen);

    // Takes over from the runner above. One Cancel is queued for each Execute below; the second
    // run shows that the first cancelled one changed nothing.
    kestrix::testing::ScriptedDialog again(dialog);
    again.Cancel();
    again.Cancel();
    QVERIFY(!dialog.Execute());
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName(), chosen);
    for (const kestrix::testing::DialogRun& run : again.runs) {
      // The folder is taken from the path accepted before, no longer from the current folder.
      QCOMPARE(run.directory, dir.path());
      QCOMPARE(run.selected_files, QStringList{chosen});
      QCOMPARE(run.selected_name_filter, QStringLiteral("All Files (*)"));
    }
  }

 private:
  std::unique_ptr<WindowFixture> fixture_;
};

// Creates the QApplication that widgets need and runs the test slots. The moc file is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(WindowMakeupTest)
#include "window_makeup_test.moc"

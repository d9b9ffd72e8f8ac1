// What the window remembers from one run to the next: its place and size,
// the widths of the list's columns and the folders its dialogs last used;
// and what it does not: options, added columns, finds and sorts.
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QSettings>
#include <QtTest>
#include <memory>

#include "app/form1.h"
#include "app/game_list_view.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::app::TForm1;
using kestrix::testing::FactsPack;
using kestrix::testing::ScriptedDialog;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

// A second run of the program: a new window over the settings the first
// one left.
struct NextRun {
  NextRun()
      : form(std::make_unique<TForm1>()),
        open_dialog(form->OpenDialog),
        save_dialog(form->SaveDialog),
        dat_dialog(form->DatDialog),
        dat_folder_dialog(form->DatFolderDialog),
        fixdat_dialog(form->FixdatDialog) {}

  std::unique_ptr<TForm1> form;
  ScriptedDialog open_dialog;
  ScriptedDialog save_dialog;
  ScriptedDialog dat_dialog;
  ScriptedDialog dat_folder_dialog;
  ScriptedDialog fixdat_dialog;
};

}  // namespace

class WindowMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
  }
  void cleanup() { fixture_.reset(); }

  // The settings are the program's own, in this test's folder, never the
  // user's.
  void settingsLiveUnderTheProgramsName() {
    const QSettings settings(QStringLiteral("kestrix"), QStringLiteral("kestrix"));
    const QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    QVERIFY(!config.isEmpty());
    QCOMPARE(settings.fileName(), config + QStringLiteral("/kestrix/kestrix.conf"));
  }

  // Closed, the window leaves its size, place and column widths for the
  // next run; nothing is saved before it is closed.
  void sizeAndColumnsOutlastTheRun() {
    TForm1& form = *fixture_->form;
    const QSize opening = form.size();
    form.resize(700, 420);
    QTRY_COMPARE(form.size(), QSize(700, 420));
    form.lvGames->header()->resizeSection(0, 180);
    form.lvGames->header()->resizeSection(3, 310);
    {
      NextRun unclosed;
      QCOMPARE(unclosed.form->size(), opening);
    }
    QVERIFY(form.close());

    NextRun next;
    QCOMPARE(next.form->size(), QSize(700, 420));
    QCOMPARE(next.form->lvGames->header()->sectionSize(0), 180);
    QCOMPARE(next.form->lvGames->header()->sectionSize(1), 50);
    QCOMPARE(next.form->lvGames->header()->sectionSize(3), 310);
  }

  // Each dialog starts the next run in the folder last used, with its
  // usual name proposed there.
  void dialogFoldersOutlastTheRun() {
    const QString packs = dir_.filePath("packs");
    const QString out = dir_.filePath("out");
    const QString dats = dir_.filePath("dats");
    for (const QString& folder : {packs, out, dats}) QVERIFY(QDir().mkpath(folder));
    kestrix::testing::PackBuilder pack = FactsPack();
    fixture_->Open(WriteTestFile(packs, "pack.bin", pack.Data()));
    fixture_->SelectRows({0});
    fixture_->save_dialog->Choose(out + "/x.nes");
    fixture_->form->Extract1->trigger();
    fixture_->dat_dialog->ChooseFiles(
        {WriteTestText(dats, "test.dat", kestrix::testing::FactsPackDat(pack))});
    fixture_->form->LoadDat1->trigger();
    fixture_.reset();  // never closed: the folders were saved when chosen

    NextRun next;
    QVERIFY(!next.form->OpenDialog.Execute());
    QVERIFY(!next.form->SaveDialog.Execute());
    QVERIFY(!next.form->DatDialog.Execute());
    QVERIFY(!next.form->DatFolderDialog.Execute());
    QCOMPARE(next.open_dialog.runs[0].directory, packs);
    QCOMPARE(next.open_dialog.runs[0].selected_files, QStringList{packs + "/CARTSET.BIN"});
    QCOMPARE(next.form->OpenDialog.FileName(), QStringLiteral("CARTSET.BIN"));
    QCOMPARE(next.save_dialog.runs[0].directory, out);
    QCOMPARE(next.save_dialog.runs[0].selected_files,
             QStringList{out + "/(Filename will be ignored)"});
    QCOMPARE(next.dat_dialog.runs[0].directory, dats);
    QCOMPARE(next.dat_folder_dialog.runs[0].directory, dats);
  }

  // The options, the columns turned on, a sort and a find are the user's
  // for one run: the next starts as the program always started.
  void theRestStartsAfresh() {
    TForm1& form = *fixture_->form;
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", FactsPack().Data()));
    form.CleanRoms1->setChecked(true);
    QVERIFY(fixture_->ChooseFromHeaderMenu("Mapper"));
    QHeaderView* header = form.lvGames->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QVERIFY(form.close());

    NextRun next;
    QVERIFY(!next.form->CleanRoms1->isChecked());
    QCOMPARE(next.form->lvGames->model()->columnCount(), 4);
    for (QAction* action : next.form->FactColumnActions) QVERIFY(!action->isChecked());
    QCOMPARE(next.form->lvGames->header()->sortIndicatorSection(), -1);
    QVERIFY(next.form->Choice().IsPackOrder());
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(WindowMemoryTest)
#include "window_memory_test.moc"

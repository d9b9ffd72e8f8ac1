// File > Collect...: the inputs and the folder chosen in its dialog,
// collected with the same core call as kestrix-cli collect, leaving the
// same files, byte for byte.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/collect_dialog.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::app::TCollectDialog;
using kestrix::testing::FactsPack;
using kestrix::testing::FactsPackDat;
using kestrix::testing::FactsPackRomEnd;
using kestrix::testing::FolderFiles;
using kestrix::testing::PackBuilder;
using kestrix::testing::ScriptedDialog;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

class CollectCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<WindowFixture>();
    input_files_ = std::make_unique<ScriptedDialog>(fixture_->form->InputFilesDialog);
    output_folder_ = std::make_unique<ScriptedDialog>(fixture_->form->OutputFolderDialog);
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->form.get()));
    pack_path_ = WriteTestFile(dir_.path(), "pack.bin", pack_.Data());
    dat_path_ = WriteTestText(dir_.path(), "set.dat", FactsPackDat(pack_));
    // MOLE PATROL again, as a ROM file of its own: a duplicate of the pack's.
    const std::size_t mole_at = pack_.ImageOffsets()[1];
    const kestrix::testing::Bytes mole(
        pack_.Data().begin() + static_cast<std::ptrdiff_t>(mole_at),
        pack_.Data().begin() + static_cast<std::ptrdiff_t>(FactsPackRomEnd(pack_, 1)));
    rom_path_ = WriteTestFile(dir_.path(), "mole.nes", mole);
  }
  void cleanup() {
    input_files_.reset();
    output_folder_.reset();
    fixture_.reset();
  }

  // Enabled once DATs are loaded (its place is the window's makeup); it
  // proposes the listed pack, and runs once it has inputs and a folder.
  void theMenuEntry() {
    QVERIFY(!fixture_->form->Collect1->isEnabled());

    fixture_->Open(pack_path_);
    LoadDat();
    QVERIFY(fixture_->form->Collect1->isEnabled());
    fixture_->form->Collect1->trigger();
    TCollectDialog* dialog = fixture_->form->CollectView();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Files->Inputs(), QStringList{QDir::toNativeSeparators(pack_path_)});
    // Nothing to write into yet.
    QVERIFY(!dialog->Start->isEnabled());
    dialog->Files->Folder->setText(dir_.filePath("set"));
    QVERIFY(dialog->Start->isEnabled());
    dialog->Files->InputList->selectAll();
    dialog->Files->Remove->click();
    QVERIFY(!dialog->Start->isEnabled());
  }

  // The pack and a loose copy of one of its games, with each header and zip
  // choice, give the files kestrix-cli collect gives, the outcome of each
  // image in the dialog and the summary on the status line.
  void collectsAsTheCommandLine_data() {
    QTest::addColumn<int>("header");
    QTest::addColumn<QString>("header_word");
    QTest::addColumn<bool>("zip");
    QTest::newRow("dat header") << 0 << "dat" << false;
    QTest::newRow("own header") << 1 << "own" << false;
    QTest::newRow("no header, zipped") << 2 << "none" << true;
  }
  void collectsAsTheCommandLine() {
    QFETCH(int, header);
    QFETCH(QString, header_word);
    QFETCH(bool, zip);
    fixture_->Open(pack_path_);
    LoadDat();
    fixture_->form->Collect1->trigger();
    TCollectDialog* dialog = fixture_->form->CollectView();
    input_files_->ChooseFiles({rom_path_});
    dialog->Files->AddFiles->click();
    const QString folder = dir_.filePath(QStringLiteral("window-") + header_word);
    output_folder_->Choose(folder);
    dialog->Files->Browse->click();
    QCOMPARE(dialog->Files->OutputFolder(), QDir::toNativeSeparators(folder));
    dialog->Header->setCurrentIndex(header);
    dialog->Zip->setChecked(zip);

    dialog->Start->click();

    const QString summary = QStringLiteral(
        "Test Set: have 2 of 2 games (2 new, 0 already there); 1 duplicate; 0 images are in no "
        "DAT.");
    QCOMPARE(dialog->Summary->text(), summary);
    QCOMPARE(fixture_->Status(), summary);
    QCOMPARE(dialog->LineCount(), 3);
    QCOMPARE(dialog->Line(0)[0], QStringLiteral("new"));
    QCOMPARE(dialog->Line(0)[2], QStringLiteral("Star Lancer (World)"));
    QCOMPARE(dialog->Line(0)[3], pack_path_ + QStringLiteral(" row 1"));
    QCOMPARE(dialog->Line(2)[0], QStringLiteral("duplicate"));
    QCOMPARE(dialog->Line(2)[3], rom_path_);
    QVERIFY(dialog->Start->isEnabled());
    QCOMPARE(fixture_->form->PB->value(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);

    const QString cli_folder = dir_.filePath(QStringLiteral("cli-") + header_word);
    QStringList arguments = {"collect", "--dat", dat_path_, "--header", header_word};
    if (zip) arguments << "--zip";
    arguments << pack_path_ << rom_path_ << cli_folder;
    QProcess cli;
    cli.start(QStringLiteral(KESTRIX_CLI_PATH), arguments);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QMap<QString, QByteArray> written = FolderFiles(folder);
    const QStringList names =
        zip ? QStringList{"Mole Patrol (Europe).zip", "Star Lancer (World).zip"}
            : QStringList{"Mole Patrol (Europe).nes", "Star Lancer (World).nes"};
    QCOMPARE(written.keys(), names);
    QCOMPARE(written, FolderFiles(cli_folder));

    // A second run finds everything there.
    dialog->Start->click();
    QCOMPARE(dialog->Line(0)[0], QStringLiteral("already there"));
    QVERIFY(fixture_->Status().contains(QStringLiteral("(0 new, 2 already there)")));
  }

  // A folder whose parent is missing is not made: the beep, and the status
  // line says why. An input that cannot be read is listed, with the beep.
  void whatCannotBeDone() {
    fixture_->Open(pack_path_);
    LoadDat();
    fixture_->form->Collect1->trigger();
    TCollectDialog* dialog = fixture_->form->CollectView();
    const QString nowhere = dir_.filePath("missing/set");
    dialog->Files->Folder->setText(nowhere);
    dialog->Start->click();
    QCOMPARE(fixture_->platform.beeps, 1);
    QVERIFY2(fixture_->Status().startsWith(QStringLiteral("Cannot create ") + dir_.path()),
             qPrintable(fixture_->Status()));
    QCOMPARE(dialog->LineCount(), 0);

    const QString gone = dir_.filePath("gone.nes");
    dialog->Files->AddInputs({gone});
    dialog->Files->Folder->setText(dir_.filePath("set"));
    dialog->Start->click();
    QCOMPARE(fixture_->platform.beeps, 2);
    QVERIFY2(
        fixture_->Status().endsWith(QStringLiteral(" 1 problem is listed in the Collect dialog.")),
        qPrintable(fixture_->Status()));
    const int last = dialog->LineCount() - 1;
    QCOMPARE(dialog->Line(last)[0], QStringLiteral("cannot read"));
    QCOMPARE(dialog->Line(last)[1], gone);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

 private:
  void LoadDat() {
    fixture_->dat_dialog->ChooseFiles({dat_path_});
    fixture_->form->LoadDat1->trigger();
  }

  kestrix::testing::ScratchFolder dir_;
  PackBuilder pack_ = FactsPack();
  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<ScriptedDialog> input_files_;
  std::unique_ptr<ScriptedDialog> output_folder_;
  QString pack_path_;
  QString dat_path_;
  QString rom_path_;
};

QTEST_MAIN(CollectCommandTest)
#include "collect_command_test.moc"

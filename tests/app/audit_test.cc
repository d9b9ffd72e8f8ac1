// File > Audit...: the listed pack against the loaded DATs, with the same
// core call as kestrix-cli audit, and the fixdat it saves, byte for byte
// the command line's.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <string>

#include "app/audit_dialog.h"
#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::Crc32Hex;
using kestrix::testing::FactsPack;
using kestrix::testing::FactsPackRomEnd;
using kestrix::testing::HeaderlessSha1;
using kestrix::testing::PackBuilder;
using kestrix::testing::ReadTestFile;
using kestrix::testing::ScriptedDialog;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

// The set of the facts pack's two images, a game the pack lacks, one never
// dumped, and one of two ROMs of which the pack holds one.
QByteArray SetDat(const PackBuilder& pack) {
  const std::size_t mole_at = pack.ImageOffsets()[1];
  const std::string star_lancer =
      "size=\"40960\" sha1=\"" + HeaderlessSha1(pack, 0).toStdString() + "\"";
  const std::string mole_patrol =
      "size=\"" + std::to_string(FactsPackRomEnd(pack, 1) - mole_at) + "\" crc=\"" +
      Crc32Hex(pack.Data(), mole_at, FactsPackRomEnd(pack, 1)).toStdString() + "\"";
  return QByteArray::fromStdString(kestrix::testing::LogiqxDat(
      "Homebrew - NES",
      {{"Star Lancer (World)", {{"Star Lancer (World).nes", star_lancer}}},
       {"Lost Game (USA)", {{"Lost Game (USA).nes", "size=\"16\" crc=\"12345678\""}}},
       {"Never Dumped", {{"Never Dumped.nes", "size=\"16\" status=\"nodump\""}}},
       {"Pair", {{"Pair-a.nes", mole_patrol}, {"Pair-b.nes", "size=\"16\" crc=\"87654321\""}}}}));
}

}  // namespace

class AuditTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    QVERIFY(kestrix::testing::StartWindow(fixture_));
    fixdat_dialog_ = std::make_unique<ScriptedDialog>(fixture_->form->FixdatDialog);
    pack_path_ = WriteTestFile(dir_.path(), "pack.bin", pack_.Data());
    dat_path_ = WriteTestText(dir_.path(), "set.dat", SetDat(pack_));
  }
  void cleanup() {
    fixdat_dialog_.reset();
    fixture_.reset();
  }

  // Enabled once DATs are loaded; then every game of the DAT with what
  // became of it, the summary, and a find and a status choice over them.
  void listsEveryGameOfTheDats() {
    QVERIFY(!fixture_->form->Audit1->isEnabled());
    fixture_->Open(pack_path_);
    fixture_->dat_dialog->ChooseFiles({dat_path_});
    fixture_->form->LoadDat1->trigger();
    QVERIFY(fixture_->form->Audit1->isEnabled());

    fixture_->form->Audit1->trigger();

    kestrix::app::TAuditDialog* audit = fixture_->form->AuditView();
    QVERIFY(audit != nullptr);
    QVERIFY(audit->isVisible());
    QCOMPARE(audit->windowTitle(), QStringLiteral("Audit of pack.bin"));
    QCOMPARE(audit->Summary->text(),
             QStringLiteral("Have 1 of 3 games of Homebrew - NES; 1 unavailable."));
    QCOMPARE(fixture_->Status(), audit->Summary->text());
    QCOMPARE(audit->ShownCount(), 4);
    const QAbstractItemModel& table = *audit->Table->model();
    const QStringList statuses = {"have", "missing", "unavailable", "partial"};
    for (int row = 0; row < 4; ++row)
      QCOMPARE(table.index(row, 0).data().toString(), statuses[row]);
    QCOMPARE(table.index(0, 3).data().toString(), pack_path_ + QStringLiteral(" row 1"));
    QCOMPARE(table.index(3, 3).data().toString(), pack_path_ + QStringLiteral(" row 2"));
    QCOMPARE(table.index(3, 4).data().toString(), QStringLiteral("Pair-b.nes"));

    audit->Show->setCurrentText("Missing");
    QCOMPARE(audit->ShownCount(), 1);
    audit->Show->setCurrentText("Partial or missing");
    QCOMPARE(audit->ShownCount(), 2);
    audit->FindField->setText("pAIR");
    QCOMPARE(audit->ShownCount(), 1);
    QCOMPARE(table.index(0, 1).data().toString(), QStringLiteral("Pair"));
    QCOMPARE(fixture_->form->PB->value(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // Save Fixdat... writes the fixdat kestrix-cli audit --fixdat writes for
  // the same pack and DAT, byte for byte.
  void theFixdatIsTheCommandLines() {
    fixture_->Open(pack_path_);
    fixture_->dat_dialog->ChooseFiles({dat_path_});
    fixture_->form->LoadDat1->trigger();
    fixture_->form->Audit1->trigger();
    const QString window_fixdat = dir_.filePath("window.dat");
    fixdat_dialog_->Choose(window_fixdat);
    fixture_->form->AuditView()->SaveFixdat->click();
    QCOMPARE(fixture_->Status(), QStringLiteral("Wrote the fixdat to ") + window_fixdat);

    const QString cli_fixdat = dir_.filePath("cli.dat");
    QProcess cli;
    cli.start(QStringLiteral(KESTRIX_CLI_PATH),
              {"audit", "--dat", dat_path_, "--fixdat", cli_fixdat, pack_path_});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray written = ReadTestFile(window_fixdat);
    QVERIFY(written.contains("<game name=\"Lost Game (USA)\">"));
    QVERIFY(written.contains("Pair-b.nes"));
    QVERIFY(!written.contains("Star Lancer"));
    QCOMPARE(written, ReadTestFile(cli_fixdat));
  }

  // Where the fixdat cannot be created: the beep, and the status line says
  // why. A pack gone since it was listed: the beep, and no audit.
  void filesThatDoNotOpen() {
    fixture_->Open(pack_path_);
    fixture_->dat_dialog->ChooseFiles({dat_path_});
    fixture_->form->LoadDat1->trigger();
    fixture_->form->Audit1->trigger();
    const QString nowhere = dir_.filePath("missing/fix.dat");
    fixdat_dialog_->Choose(nowhere);
    fixture_->form->AuditView()->SaveFixdat->click();
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Cannot create ") + nowhere + QStringLiteral(": File not found"));

    QVERIFY(QFile::remove(pack_path_));
    fixture_->form->Audit1->trigger();
    QCOMPARE(fixture_->platform.beeps, 2);
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Cannot open ") + pack_path_ + QStringLiteral(": File not found"));
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

 private:
  kestrix::testing::ScratchFolder dir_;
  PackBuilder pack_ = FactsPack();
  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<ScriptedDialog> fixdat_dialog_;
  QString pack_path_;
  QString dat_path_;
};

QTEST_MAIN(AuditTest)
#include "audit_test.moc"

// File > Split...: a multicart dump built in the test, taken apart with the
// same core call as kestrix-cli split: the table of games found in the
// dialog, the summary on the status line, the same files as the command
// line's; and the properties view of the dump tells the games it holds.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string>

#include "app/properties_dialog.h"
#include "app/split_dialog.h"
#include "split/multicart_fixture.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::app::TSplitDialog;
using kestrix::testing::Append;
using kestrix::testing::Bytes;
using kestrix::testing::FolderFiles;
using kestrix::testing::MakeNromGame;
using kestrix::testing::NromGame;
using kestrix::testing::ScriptedDialog;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;

namespace {

constexpr std::size_t K = 1024;

}  // namespace

class SplitCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<WindowFixture>();
    output_folder_ = std::make_unique<ScriptedDialog>(fixture_->form->OutputFolderDialog);
    QVERIFY(QTest::qWaitForWindowExposed(fixture_->form.get()));
    // Mapper 58's layout: Alpha (32 KiB), Bravo (16 KiB, mirrored) and a
    // menu no DAT names, over Alpha's and Bravo's CHR banks.
    kestrix::testing::Multicart cart{.mapper = 58};
    for (const Bytes* prg : {&alpha_.prg, &bravo_.prg, &bravo_.prg, &menu_.prg}) {
      Append(cart.prg, *prg);
    }
    Append(cart.chr, alpha_.chr);
    Append(cart.chr, bravo_.chr);
    cart_ = cart.File();
    cart_path_ = WriteTestFile(dir_.path(), "2-in-1.nes", cart_);
    dat_path_ = WriteTestText(dir_.path(), "set.dat",
                              QByteArray::fromStdString(kestrix::testing::DatOf({alpha_, bravo_})));
  }
  void cleanup() {
    output_folder_.reset();
    fixture_.reset();
  }

  // Enabled once DATs are loaded; it proposes the listed file.
  void theMenuEntry() {
    QVERIFY(!fixture_->form->Split1->isEnabled());
    fixture_->Open(cart_path_);
    LoadDat();
    QVERIFY(fixture_->form->Split1->isEnabled());
    fixture_->form->Split1->trigger();
    TSplitDialog* dialog = fixture_->form->SplitView();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Files->Inputs(), QStringList{QDir::toNativeSeparators(cart_path_)});
    QVERIFY(!dialog->Start->isEnabled());
    output_folder_->Choose(dir_.filePath("games"));
    dialog->Files->Browse->click();
    QVERIFY(dialog->Start->isEnabled());
  }

  // The games found, each line as the command line's table has it, and the
  // files it writes, with each header choice.
  void splitsAsTheCommandLine_data() {
    QTest::addColumn<int>("header");
    QTest::addColumn<QString>("header_word");
    QTest::newRow("dat") << 0 << "dat";
    QTest::newRow("none") << 2 << "none";
  }
  void splitsAsTheCommandLine() {
    QFETCH(int, header);
    QFETCH(QString, header_word);
    fixture_->Open(cart_path_);
    LoadDat();
    fixture_->form->Split1->trigger();
    TSplitDialog* dialog = fixture_->form->SplitView();
    const QString folder = dir_.filePath(QStringLiteral("window-") + header_word);
    dialog->Files->Folder->setText(folder);
    dialog->Header->setCurrentIndex(header);

    dialog->Start->click();

    const QString summary = QStringLiteral("Found 2 games in \"") + cart_path_ +
                            QStringLiteral(
                                "\" (mapper 58); 1 PRG window holds code that no "
                                "DAT names.");
    QCOMPARE(fixture_->Status(), summary);
    QCOMPARE(dialog->Notes->toPlainText(),
             summary + QStringLiteral("\n  unknown: PRG 0x10000, 16 KiB, RESET $C000"));
    QCOMPARE(dialog->LineCount(), 3);
    const QList<QStringList> lines = {
        {cart_path_, "Alpha", "0x00000", "32 KiB", "0x00000", "8 KiB", "written"},
        {cart_path_, "Bravo", "0x08000", "16 KiB", "0x02000", "8 KiB", "written"},
        {cart_path_, "Bravo", "0x0C000", "16 KiB", "0x02000", "8 KiB", "duplicate"}};
    for (int row = 0; row < 3; ++row) QCOMPARE(dialog->Line(row), lines[row]);
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);

    const QString cli_folder = dir_.filePath(QStringLiteral("cli-") + header_word);
    QProcess cli;
    cli.start(QStringLiteral(KESTRIX_CLI_PATH),
              {"split", "--dat", dat_path_, "--header", header_word, cart_path_, cli_folder});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QMap<QString, QByteArray> written = FolderFiles(folder);
    QCOMPARE(written.keys(), (QStringList{"Alpha.nes", "Bravo.nes"}));
    QCOMPARE(written, FolderFiles(cli_folder));
    const Bytes alpha = alpha_.Rom();
    QVERIFY(written["Alpha.nes"].endsWith(QByteArray(reinterpret_cast<const char*>(alpha.data()),
                                                     static_cast<qsizetype>(alpha.size()))));
    QCOMPARE(written["Alpha.nes"].size(),
             static_cast<qsizetype>(alpha.size()) + (header_word == "none" ? 0 : 16));
  }

  // A folder without iNES images: nothing to split, said on the status
  // line, and the file passed over in the notes; a file that cannot be read: the beep, and why.
  void nothingToSplit() {
    fixture_->Open(cart_path_);
    LoadDat();
    fixture_->form->Split1->trigger();
    TSplitDialog* dialog = fixture_->form->SplitView();
    dialog->Files->InputList->clear();
    QVERIFY(QDir(dir_.path()).mkpath("no images"));
    WriteTestText(dir_.filePath("no images"), "notes.txt", "not a ROM");
    dialog->Files->AddInputs({dir_.filePath("no images")});
    dialog->Files->Folder->setText(dir_.filePath("nothing"));
    dialog->Start->click();
    QCOMPARE(fixture_->Status(), QStringLiteral("No iNES image to split"));
    QCOMPARE(dialog->Notes->toPlainText(), QStringLiteral("1 file is neither a pack nor a ROM."));
    QCOMPARE(dialog->LineCount(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);

    const QString gone = dir_.filePath("gone.nes");
    dialog->Files->InputList->clear();
    dialog->Files->AddInputs({gone});
    dialog->Start->click();
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Cannot open ") + gone + QStringLiteral(": File not found"));
  }

  // The properties of the dump's row name the games the DATs know in it,
  // each once, whether the dump is a file of its own or a pack's row; a
  // game of its own is no multicart, and tells nothing of it.
  void propertiesTellTheGamesHeld() {
    fixture_->Open(cart_path_);
    LoadDat();
    fixture_->SelectRows({0});
    fixture_->form->Properties1->trigger();
    QVERIFY(fixture_->form->PropertiesView() != nullptr);
    const QList<kestrix::app::PropertyLine> lines = fixture_->form->PropertiesView()->ShownLines();
    QCOMPARE(lines.last(),
             (kestrix::app::PropertyLine{"Games held", "2 games the DATs know: Alpha, Bravo"}));

    // In a pack, the dump's row is cut where Alpha's own image starts.
    Bytes alone(16);
    const std::array<unsigned char, 16> header = kestrix::testing::InesHeader(0, 32 * K, 8 * K);
    std::copy(header.begin(), header.end(), alone.begin());
    Append(alone, alpha_.Rom());
    kestrix::testing::PackBuilder pack;
    pack.Name("2-in-1").Name("Alpha").EndRecord().Gap(8).Raw(cart_).Raw(alone);
    fixture_->Open(WriteTestFile(dir_.path(), "pack.bin", pack.Data()));
    QCOMPARE(fixture_->Rows().size(), 2);
    fixture_->SelectRows({0});
    fixture_->form->Properties1->trigger();
    QCOMPARE(fixture_->form->PropertiesView()->ShownLines().last(), lines.last());
    fixture_->SelectRows({1});
    fixture_->form->Properties1->trigger();
    for (const kestrix::app::PropertyLine& line : fixture_->form->PropertiesView()->ShownLines()) {
      QVERIFY(line.caption != QStringLiteral("Games held"));
    }
  }

 private:
  void LoadDat() {
    fixture_->dat_dialog->ChooseFiles({dat_path_});
    fixture_->form->LoadDat1->trigger();
  }

  kestrix::testing::ScratchFolder dir_;
  const NromGame alpha_ = MakeNromGame("Alpha", 32 * K, 8 * K, 1);
  const NromGame bravo_ = MakeNromGame("Bravo", 16 * K, 8 * K, 2);
  const NromGame menu_ = MakeNromGame("Menu", 16 * K, 0, 3);
  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<ScriptedDialog> output_folder_;
  Bytes cart_;
  QString cart_path_;
  QString dat_path_;
};

QTEST_MAIN(SplitCommandTest)
#include "split_command_test.moc"

// The window as a collector uses it: DATs loaded from zip archives and
// folders, and the Options menu's clean files named and checked by the DATs.
#include <QAction>
#include <QDir>
#include <QtTest>
#include <memory>
#include <string>

#include "support/facts_pack.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"
#include "support/zip_archive.h"

using kestrix::testing::FactsPack;
using kestrix::testing::FactsPackDat;
using kestrix::testing::FactsPackRomEnd;
using kestrix::testing::PackBuilder;
using kestrix::testing::ReadTestFile;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;
using kestrix::testing::WriteZip;

namespace {

// The pack's bytes of image from its offset to end.
QByteArray PackBytes(const PackBuilder& pack, std::size_t from, std::size_t to) {
  return QByteArray(reinterpret_cast<const char*>(pack.Data().data() + from),
                    static_cast<qsizetype>(to - from));
}

// Image i as its header declares it, and with the pack's title block after.
QByteArray CleanImage(const PackBuilder& pack, int i) {
  return PackBytes(pack, pack.ImageOffsets()[static_cast<std::size_t>(i)],
                   FactsPackRomEnd(pack, i));
}
QByteArray ImageWithTitle(const PackBuilder& pack, int i) {
  return PackBytes(pack, pack.ImageOffsets()[static_cast<std::size_t>(i)],
                   FactsPackRomEnd(pack, i) + 128);
}

std::string StdText(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace

class CollectionOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    dir_ = std::make_unique<kestrix::testing::ScratchFolder>();
    out_ = dir_->filePath("out");
    QVERIFY(QDir().mkpath(out_));
    QVERIFY(kestrix::testing::StartWindow(fixture_));
    fixture_->Open(WriteTestFile(dir_->path(), "pack.bin", pack_.Data()));
    QCOMPARE(fixture_->Rows().size(), 3);
  }
  void cleanup() {
    fixture_.reset();
    dir_.reset();
  }

  // Load DAT takes a zip archive of DATs, Load DAT Folder a folder of DAT
  // files and archives; both identify the listed rows.
  void datsFromArchivesAndFolders() {
    const QString zip = dir_->filePath("Test Set.zip");
    WriteZip(zip.toStdString(),
             {{"readme.txt", "not a DAT"}, {"Test Set.dat", StdText(FactsPackDat(pack_))}});
    fixture_->dat_dialog->ChooseFiles({zip});
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->Status(), QStringLiteral("Loaded Test Set.zip. Identified 2 of 3 games"));
    QCOMPARE(fixture_->Rows()[0][4], QStringLiteral("Star Lancer (World)"));

    const QString folder = dir_->filePath("dats");
    QVERIFY(QDir().mkpath(folder));
    WriteTestText(folder, "a.dat", FactsPackDat(pack_));
    WriteZip(QDir(folder).filePath("b.zip").toStdString(),
             {{"b.xml", StdText(FactsPackDat(pack_))}});
    WriteTestText(folder, "notes.txt", "not a DAT");
    fixture_->dat_folder_dialog->Choose(folder);
    fixture_->form->LoadDatFolder1->trigger();

    QCOMPARE(fixture_->dat_folder_dialog->runs[0].file_mode, QFileDialog::Directory);
    QCOMPARE(fixture_->form->State.Dats.Dats().size(), std::size_t{2});
    QCOMPARE(fixture_->Status(), QStringLiteral("Loaded 2 DATs. Identified 2 of 3 games"));
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  // One DAT of a folder that cannot be read is named in the error box; the
  // others identify the rows all the same.
  void aBadDatInAFolderHidesNotTheOthers() {
    const QString folder = dir_->filePath("dats");
    QVERIFY(QDir().mkpath(folder));
    const QString bad = WriteTestText(folder, "a.dat", "<?xml version=\"1.0\"?>\n<datafile>\n");
    WriteTestText(folder, "b.dat", FactsPackDat(pack_));
    fixture_->dat_folder_dialog->Choose(folder);

    fixture_->form->LoadDatFolder1->trigger();

    QCOMPARE(fixture_->presenter.boxes.size(), 1);
    QVERIFY2(fixture_->presenter.boxes[0].text.startsWith(bad + ", line "),
             qPrintable(fixture_->presenter.boxes[0].text));
    QVERIFY(fixture_->Status().startsWith(QStringLiteral("Loading DATs stopped: ") + bad));
    QCOMPARE(fixture_->form->State.Dats.Dats().size(), std::size_t{1});
    QCOMPARE(fixture_->Rows()[0][4], QStringLiteral("Star Lancer (World)"));
    QVERIFY(fixture_->form->NameFilesByDat1->isEnabled());
  }

  // With both options off, Extract writes as it always did, DATs or not.
  void bothOptionsOffWriteAsBefore() {
    LoadTestDat(FactsPackDat(pack_));
    Extract();
    QCOMPARE(Written(), (QStringList{"MOLE PATROL", "STAR LANCER"}));
    QCOMPARE(ReadTestFile(OutFile("STAR LANCER")), ImageWithTitle(pack_, 0));
    QCOMPARE(fixture_->Status(), QStringLiteral("Wrote 2 files to ") + out_);
  }

  // Clean ROMs without DATs: the images as their headers declare them.
  void cleanRomsWithoutDats() {
    fixture_->form->CleanRoms1->trigger();
    QVERIFY(fixture_->form->CleanRoms1->isChecked());
    Extract();
    QCOMPARE(Written(), (QStringList{"MOLE PATROL", "STAR LANCER"}));
    QCOMPARE(ReadTestFile(OutFile("STAR LANCER")), CleanImage(pack_, 0));
    QCOMPARE(ReadTestFile(OutFile("MOLE PATROL")), CleanImage(pack_, 1));
    QCOMPARE(fixture_->Status(), QStringLiteral("Wrote 2 files to ") + out_);
  }

  // Name Files by DAT: clean files under the DATs' names, each checked.
  void nameFilesByDat() {
    QVERIFY(!fixture_->form->NameFilesByDat1->isEnabled());
    LoadTestDat(FactsPackDat(pack_));
    QVERIFY(fixture_->form->NameFilesByDat1->isEnabled());
    QVERIFY(!fixture_->form->NameFilesByDat1->isChecked());
    fixture_->form->NameFilesByDat1->trigger();

    Extract();

    QCOMPARE(Written(), (QStringList{"Mole Patrol (Europe).nes", "Star Lancer (World).nes"}));
    QCOMPARE(ReadTestFile(OutFile("Star Lancer (World).nes")), CleanImage(pack_, 0));
    QCOMPARE(ReadTestFile(OutFile("Mole Patrol (Europe).nes")), CleanImage(pack_, 1));
    QCOMPARE(fixture_->Status(), QStringLiteral("Verified 2 of 2 files against the DATs."));
    QCOMPARE(fixture_->platform.beeps, 0);
  }

  // Clean ROMs with a DAT: a file unlike its entry beeps, and the status
  // line sums the check up.
  void cleanRomsCheckedAgainstTheDats() {
    // STAR LANCER's entry is found by its SHA-1 but gives a wrong CRC-32.
    QByteArray dat = FactsPackDat(pack_);
    dat.replace("size=\"40960\" sha1=", "size=\"40960\" crc=\"0badc0de\" sha1=");
    LoadTestDat(dat);
    fixture_->form->CleanRoms1->trigger();

    Extract();

    QCOMPARE(Written(), (QStringList{"MOLE PATROL", "STAR LANCER"}));
    QCOMPARE(fixture_->Status(),
             QStringLiteral("Verified 1 of 2 files against the DATs; 1 does not match."));
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

 private:
  void LoadTestDat(const QByteArray& text) {
    fixture_->dat_dialog->ChooseFiles({WriteTestText(dir_->path(), "test.dat", text)});
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }
  // Extracts the two rows with images into out_.
  void Extract() {
    fixture_->SelectRows({0, 1});
    fixture_->save_dialog->Choose(OutFile("x"));
    fixture_->form->Extract1->trigger();
  }
  QString OutFile(const QString& name) const { return QDir(out_).filePath(name); }
  QStringList Written() const { return QDir(out_).entryList(QDir::Files, QDir::Name); }

  PackBuilder pack_ = FactsPack();
  std::unique_ptr<kestrix::testing::ScratchFolder> dir_;
  QString out_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(CollectionOptionsTest)
#include "collection_options_test.moc"

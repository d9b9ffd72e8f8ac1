// Archives opened in the window: one that holds a pack lists that pack; one
// that holds single iNES files lists one row for each, which extract,
// identify and show their properties like any row. Nothing is unpacked
// beside the archive.
#include <QAction>
#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <string>

#include "app/properties_dialog.h"
#include "support/dat_text.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"
#include "support/zip_archive.h"

using kestrix::testing::Bytes;
using kestrix::testing::MakeImage;
using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteArchive;
using kestrix::testing::WriteTestFile;
using kestrix::testing::WriteTestText;
using kestrix::testing::ZipMember;

namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(cannot be read)";
  return file.readAll();
}

QByteArray Array(const Bytes& bytes, std::size_t from = 0, std::size_t to = std::string::npos) {
  to = std::min(to, bytes.size());
  return QByteArray(reinterpret_cast<const char*>(bytes.data()) + from,
                    static_cast<qsizetype>(to - from));
}

// 16 KiB of PRG, 8 KiB of CHR: where the title block starts.
constexpr std::size_t kImageEnd = 16 + 16384 + 8192;

const Bytes kAlpha = MakeImage({.title_block = "ALPHA", .data_seed = 3});
const Bytes kBeta = MakeImage({.title_block = "BETA", .data_seed = 4});

PackBuilder TwoGamePack() {
  PackBuilder pack;
  pack.Name("first game").Name("second game").EndRecord().Gap(16);
  pack.Image({.title_block = "ONE", .data_seed = 5}).Image({.title_block = "TWO", .data_seed = 6});
  return pack;
}

}  // namespace

class OpenArchiveTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<kestrix::testing::ScratchFolder>();
    fixture_ = std::make_unique<WindowFixture>();
  }
  void cleanup() {
    fixture_.reset();
    folder_.reset();
  }

  // Of each format the dialog offers, single images in a folder of the
  // archive, beside a file that is none.
  void opensSingleImagesAsOneRowEach_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("zip") << "zip";
    QTest::newRow("7z") << "7zip";
  }
  void opensSingleImagesAsOneRowEach() {
    QFETCH(QString, format);
    const QString archive = folder_->filePath("roms.archive");
    WriteArchive(archive.toStdString(), format.toStdString(), "",
                 {{"Alpha (World).nes", Text(kAlpha)},
                  {"readme.txt", "not a ROM"},
                  {"more/Beta.nes", Text(kBeta)}});
    const QStringList before =
        QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    fixture_->Open(archive);

    QCOMPARE(fixture_->Rows(), (QList<QStringList>{{"Alpha (World)", "1", "00000000", "ALPHA"},
                                                   {"Beta", "1", "00000000", "BETA"}}));
    QCOMPARE(fixture_->Status(), QStringLiteral("Listed 2 games from roms.archive"));
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);

    // Both rows as they are, then clean: the title block left out.
    QVERIFY(QDir(folder_->path()).mkdir("out"));
    QVERIFY(QDir(folder_->path()).mkdir("clean"));
    fixture_->SelectRows({0, 1});
    fixture_->save_dialog->Choose(folder_->filePath("out/ignored.nes"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(fixture_->Status(), QStringLiteral("Wrote 2 files to ") + folder_->filePath("out"));
    QCOMPARE(ReadAll(folder_->filePath("out/Alpha (World)")), Array(kAlpha));
    QCOMPARE(ReadAll(folder_->filePath("out/Beta")), Array(kBeta));
    fixture_->form->CleanRoms1->setChecked(true);
    fixture_->SelectRows({1});
    fixture_->save_dialog->Choose(folder_->filePath("clean/ignored.nes"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(ReadAll(folder_->filePath("clean/Beta")), Array(kBeta, 0, kImageEnd));
    QVERIFY(!QFile::exists(folder_->filePath("clean/Alpha (World)")));
    QCOMPARE(fixture_->platform.beeps, 0);

    // A DAT that knows the second image identifies it, and the properties
    // of a row are its member's.
    const std::string sha1 = kestrix::testing::Sha1Hex(kBeta, 16, kImageEnd).toStdString();
    fixture_->dat_dialog->ChooseFiles({WriteTestText(
        folder_->path(), "set.dat",
        QByteArray::fromStdString(kestrix::testing::LogiqxDat(
            "Set",
            {{"Beta Game", {{"Beta Game.nes", "size=\"24576\" sha1=\"" + sha1 + "\""}}}})))});
    fixture_->form->LoadDat1->trigger();
    QCOMPARE(fixture_->Status(), QStringLiteral("Loaded set.dat. Identified 1 of 2 games"));
    fixture_->SelectRows({1});
    fixture_->form->Properties1->trigger();
    const kestrix::app::TPropertiesDialog* view = fixture_->form->PropertiesView();
    QVERIFY(view != nullptr);
    QString identified;
    QString shown_sha1;
    for (const kestrix::app::PropertyLine& line : view->ShownLines()) {
      if (line.caption == "Identified as") identified = line.value;
      if (line.caption == "SHA-1") shown_sha1 = line.value;
    }
    QVERIFY2(identified.contains("Beta Game"), qPrintable(identified));
    QCOMPARE(shown_sha1, QString::fromStdString(sha1));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"clean", "out", "roms.archive", "set.dat"}));
  }

  // Dropped on the window, as a file named on the command line is opened.
  void anArchiveOfOnePackListsThePack() {
    const PackBuilder pack = TwoGamePack();
    const QString archive = folder_->filePath("pack.zip");
    WriteArchive(archive.toStdString(), "zip", "",
                 {{"notes.txt", "about the pack"}, {"CARTSET.BIN", Text(pack.Data())}});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(archive)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture_->form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture_->form.get(), &drop);

    const std::vector<std::size_t>& at = pack.ImageOffsets();
    QCOMPARE(fixture_->Rows(),
             (QList<QStringList>{
                 {"FIRST GAME", "1", QStringLiteral("%1").arg(at[0], 8, 16, QChar(u'0')).toUpper(),
                  "ONE"},
                 {"SECOND GAME", "2", QStringLiteral("%1").arg(at[1], 8, 16, QChar(u'0')).toUpper(),
                  "TWO"}}));
    QCOMPARE(fixture_->Status(), QStringLiteral("Listed 2 games from pack.zip"));

    QVERIFY(QDir(folder_->path()).mkdir("out"));
    fixture_->form->CleanRoms1->setChecked(true);
    fixture_->SelectRows({1});
    fixture_->save_dialog->Choose(folder_->filePath("out/ignored.nes"));
    fixture_->form->Extract1->trigger();
    QCOMPARE(ReadAll(folder_->filePath("out/SECOND GAME")),
             Array(pack.Data(), at[1], at[1] + kImageEnd));
    fixture_->form->Properties1->trigger();
    QVERIFY(fixture_->form->PropertiesView() != nullptr);
    QCOMPARE(fixture_->form->PropertiesView()->ShownLines().first().value,
             QStringLiteral("SECOND GAME"));
    QCOMPARE(fixture_->platform.beeps, 0);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

  // The list shows one pack's rows or single images', never both: such an
  // archive changes nothing, with the beep and the reason.
  void anArchiveOfNeitherIsRefused_data() {
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing") << QStringList{"text"} << "it holds no pack and no iNES image";
    QTest::newRow("two packs") << QStringList{"pack", "pack"}
                               << "it holds 2 packs; the list shows one pack, or single images "
                                  "alone";
    QTest::newRow("pack and image")
        << QStringList{"image", "pack"}
        << "it holds 1 pack and 1 iNES image; the list shows one pack, or single images alone";
  }
  void anArchiveOfNeitherIsRefused() {
    QFETCH(QStringList, members);
    QFETCH(QString, reason);
    fixture_->Open(WriteTestFile(folder_->path(), "listed.nes", kAlpha));
    std::vector<ZipMember> zipped;
    for (const QString& kind : members) {
      const std::string name = "m" + std::to_string(zipped.size());
      zipped.push_back({name, kind == "pack"    ? Text(TwoGamePack().Data())
                              : kind == "image" ? Text(kBeta)
                                                : std::string("plain text")});
    }
    const QString archive = folder_->filePath("mixed.zip");
    WriteArchive(archive.toStdString(), "zip", "", zipped);

    fixture_->Open(archive);

    QCOMPARE(fixture_->Rows(), (QList<QStringList>{{"listed", "1", "00000000", "ALPHA"}}));
    QCOMPARE(fixture_->form->State.ListedPackName, folder_->filePath("listed.nes"));
    QCOMPARE(fixture_->Status(), QStringLiteral("Cannot open ") + archive + ": " + reason);
    QCOMPARE(fixture_->platform.beeps, 1);
    QCOMPARE(fixture_->presenter.boxes.size(), 0);
  }

 private:
  // A folder of its own for each test.
  std::unique_ptr<kestrix::testing::ScratchFolder> folder_;
  std::unique_ptr<WindowFixture> fixture_;
};

QTEST_MAIN(OpenArchiveTest)
#include "open_archive_test.moc"

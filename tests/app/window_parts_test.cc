// The parts behind the fact columns, the properties view and the status
// line, on their own: cell texts, the model's added columns, the lines of the
// properties view, the tile picture, the status texts and why an output
// could not be created.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <cstdint>
#include <limits>
#include <string>

#include "app/command_state.h"
#include "app/fact_columns.h"
#include "app/game_table_model.h"
#include "app/property_lines.h"
#include "app/row_facts.h"
#include "app/status_texts.h"
#include "app/tile_picture.h"
#include "common/errors.h"
#include "common/game_list.h"
#include "ident/image_description.h"
#include "support/scratch_folder.h"
#include "tiles/chr_tiles.h"

using kestrix::DatMatch;
using kestrix::GameList;
using kestrix::ImageDescription;
using kestrix::app::FactColumn;
using kestrix::app::GameTableModel;
using kestrix::app::PropertyLine;
using kestrix::app::RowFacts;

// Feeds hand-made rows, image descriptions and counts straight into the code behind the window and
// compares the texts, columns and pixels that come out with literal values, so no window is built.
// InesDescription supplies one fully known image, and a test changes only the fields its case
// needs on its own copy. No test leaves state for another, so they can run alone or in any order.
// The expected texts are exact, so a change of wording has to be made here too. The metatype
// declaration must stay outside any namespace.
Q_DECLARE_METATYPE(kestrix::app::PropertyLine)

namespace {

// An iNES image with 32 KiB PRG, 8 KiB CHR, mapper 4, battery, vertical.
ImageDescription InesDescription() {
  // What is not set here matters too: submapper, RAM sizes, warnings and DAT match stay empty, and
  // the tests below expect dashes, "none" or an empty cell for them.
  ImageDescription description;
  // A value of its own, not the sum of the parts: a 16-byte header, 32768 and 8192 make 40976,
  // which leaves 128 bytes over.
  description.length = 41104;
  description.facts.format = kestrix::HeaderFormat::kINes;
  description.facts.mapper = 4;
  description.facts.prg_rom = 32768;
  description.facts.chr_rom = 8192;
  description.facts.battery = true;
  description.facts.mirroring = kestrix::Mirroring::kVertical;
  description.facts.timing = kestrix::Timing::kPal;
  description.hashes.crc32 = "0badcafe";
  description.hashes.sha1 = "0123456789abcdef0123456789abcdef01234567";
  description.hashes.crc32_headered = "deadbeef";
  return description;
}

}  // namespace

class WindowPartsTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest calls this before sizeText and runs that test once for each row. Column names and types
  // must match the QFETCH lines there.
  void sizeText_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    // Zero has no unit in a cell.
    QTest::newRow("none") << quint64{0} << "0";
    QTest::newRow("below a KiB") << quint64{384} << "384 bytes";
    // 1.5 KiB is not rounded: a size that is no whole number of KiB stays in bytes.
    QTest::newRow("not whole KiB") << quint64{1536} << "1536 bytes";
    QTest::newRow("KiB") << quint64{16384} << "16 KiB";
    QTest::newRow("MiB") << quint64{2 * 1024 * 1024} << "2 MiB";
    // The largest unit that divides without remainder is used. 1049600 bytes are no whole number
    // of MiB but exactly 1025 KiB.
    QTest::newRow("KiB above a MiB") << quint64{1024 * 1024 + 1024} << "1025 KiB";
    // The largest 64-bit value is odd, so no unit divides it; it would show as -1 if it passed
    // through a signed type.
    QTest::newRow("saturated") << std::numeric_limits<quint64>::max()
                               << "18446744073709551615 bytes";
  }
  void sizeText() {
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(kestrix::app::SizeText(bytes), text);
  }

  void factCells() {
    ImageDescription description = InesDescription();
    const QStringList cells = {
        "4",        "MMC3", "32 KiB",   "8 KiB",
        "vertical", "yes",  "0badcafe", "0123456789abcdef0123456789abcdef01234567",
        ""};
    // The cells above stand in the order of FactColumnAt. A new fact column needs a cell there as
    // well, or this loop reads past the end of the list.
    for (int index = 0; index < kestrix::app::kFactColumnCount; ++index) {
      QCOMPARE(kestrix::app::FactCell(kestrix::app::FactColumnAt(index), description),
               cells[index]);
    }
    // A submapper that is set follows the mapper after a point; the unset one above gave plain
    // "4".
    description.facts.mapper = 300;
    description.facts.submapper = 2;
    QCOMPARE(kestrix::app::FactCell(FactColumn::kMapper, description), QStringLiteral("300.2"));
    // A number without a common name has no board.
    QCOMPARE(kestrix::app::FactCell(FactColumn::kBoard, description), QString());
    QVERIFY(!kestrix::app::HasFactValue(FactColumn::kBoard, description));
    // The values are, in order, game, ROM name, status, headered and source.
    description.dat =
        DatMatch{"Star Lancer (USA)", "Star Lancer (USA).nes", "verified", false, "NES"};
    QCOMPARE(kestrix::app::FactCell(FactColumn::kIdentifiedAs, description),
             QStringLiteral("Star Lancer (USA)"));
    // An unusual status is put in brackets after the game's name, while "verified" above added
    // nothing.
    description.dat->status = "baddump";
    QCOMPARE(kestrix::app::FactCell(FactColumn::kIdentifiedAs, description),
             QStringLiteral("Star Lancer (USA) [baddump]"));
  }

  // Columns go in and out in their fixed order after the four, and show the
  // facts of the rows that have them.
  void modelAddsFactColumns() {
    GameList list;
    list.Add({.name = "GAME", .number = 1, .offset = 0x40, .title = "T"});
    list.Add({.name = "NO IMAGE", .number = 2});
    RowFacts facts;
    // Facts are filed under the row's index, counted from 0, not under the game's number: row 0
    // holds number 1. Row 1 gets none and serves as the row without an image.
    facts.Add(0, InesDescription());
    GameTableModel model(list, facts);
    // The spies have to be connected before the first column goes in, as they count only signals
    // sent from then on.
    QSignalSpy inserted(&model, &QAbstractItemModel::columnsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::columnsRemoved);

    // The result is the column's index in the model. SHA-1 comes first and lands at 4, right after
    // the four fixed columns; Mapper precedes it in the fixed order, so it takes 4 in turn and
    // moves SHA-1 to 5.
    QCOMPARE(model.ShowFactColumn(FactColumn::kSha1, true), 4);
    QCOMPARE(model.ShowFactColumn(FactColumn::kMapper, true), 4);
    QCOMPARE(model.ShowFactColumn(FactColumn::kMapper, true), 4);  // already shown
    QCOMPARE(model.columnCount(), 6);
    // Three calls but two insertions: asking for a column already shown returns its index and must
    // send no signal, or a view would count a column too many.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Mapper"));
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("SHA-1"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Title"));
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("4"));
    QCOMPARE(model.index(0, 5).data().toString(),
             QString::fromStdString(InesDescription().hashes.sha1));
    // A row without facts gives an empty text, not an error or another row's value.
    QCOMPARE(model.index(1, 4).data().toString(), QString());
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("T"));

    // Hiding returns the index the column had, and SHA-1 moves back from 5 to 4.
    QCOMPARE(model.ShowFactColumn(FactColumn::kMapper, false), 4);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("SHA-1"));
    QVERIFY(model.AnyFactColumnShown());
    model.ShowFactColumn(FactColumn::kSha1, false);
    QVERIFY(!model.AnyFactColumnShown());
    QCOMPARE(model.columnCount(), 4);
  }

  void rowFactsFindByRow() {
    RowFacts facts;
    ImageDescription identified = InesDescription();
    identified.dat = DatMatch{"G", "G.nes", "good", false, "NES"};
    facts.Add(2, InesDescription());
    facts.Add(5, identified);
    facts.Add(9, InesDescription());
    QCOMPARE(facts.Count(), 3);
    // Of the three only row 5 has a DAT match, and only matches count as identified.
    QCOMPARE(facts.IdentifiedCount(), 1);
    QVERIFY(facts.Find(5) != nullptr && facts.Find(5)->dat);
    QVERIFY(facts.Find(2) != nullptr && !facts.Find(2)->dat);
    // These rows lie before, between and after the stored 2, 5 and 9. A search that stops at the
    // next stored row must still compare it, or row 3 would get the facts of row 5.
    for (int row : {0, 3, 6, 10}) QVERIFY(facts.Find(row) == nullptr);
    facts.Clear();
    QCOMPARE(facts.Count(), 0);
    QCOMPARE(facts.IdentifiedCount(), 0);
  }

  void propertyLinesOfAnInesImage() {
    const kestrix::GameRow row{
        .name = "STAR LANCER", .number = 1, .offset = 0x144, .title = "STAR LANCER"};
    const ImageDescription description = InesDescription();
    // The whole list is compared, so the order of the lines is fixed as well. The offset 0x144 is
    // padded to eight hex digits, and a dash marks a value the header did not give.
    const QList<PropertyLine> expected = {
        {"Name", "STAR LANCER"},
        {"No", "1"},
        {"Offset", "00000144"},
        {"Title", "STAR LANCER"},
        {"Format", "iNES"},
        {"Mapper", "4"},
        {"Board", "MMC3"},
        {"Submapper", "\u2014"},
        {"PRG ROM", "32 KiB (32768 bytes)"},
        {"CHR ROM", "8 KiB (8192 bytes)"},
        {"Trainer", "no"},
        {"Battery", "yes"},
        {"Mirroring", "vertical"},
        {"Console", "NES"},
        {"Timing", "PAL"},
        {"PRG-RAM", "\u2014"},
        {"PRG-NVRAM", "\u2014"},
        {"CHR-RAM", "\u2014"},
        {"CHR-NVRAM", "\u2014"},
        {"Length", "41104 bytes"},
        {"CRC32", "0badcafe"},
        {"SHA-1", "0123456789abcdef0123456789abcdef01234567"},
        {"CRC32 headered", "deadbeef"},
        {"Warnings", "none"},
        {"Identified as", "no DAT loaded"},
    };
    QCOMPARE(kestrix::app::PropertyLines(row, &description, false), expected);
    // The last argument tells whether DATs are loaded, which decides the wording for an image
    // without a match. Without one this line is also the last in the list.
    QCOMPARE(kestrix::app::PropertyLines(row, &description, true).last(),
             (PropertyLine{"Identified as", "not in the loaded DATs"}));
  }

  void propertyLinesOfNes20WithAMatch() {
    ImageDescription description = InesDescription();
    description.facts.format = kestrix::HeaderFormat::kNes20;
    description.facts.submapper = 1;
    description.facts.prg_nvram = 8192;
    // Zero is a value that was given, so it must read "0 bytes" and not the dash of an unset size.
    description.facts.prg_ram = 0;
    description.facts.chr_ram = 64;
    description.facts.chr_nvram = 0;
    description.warnings = {"header-garbage", "cut-by-end-of-pack"};
    description.dat = DatMatch{.game = "Star Lancer (USA)",
                               .rom = "Star Lancer (USA).nes",
                               .status = "good",
                               .headered = true,
                               .source = "Nintendo - NES"};
    const QList<PropertyLine> lines = kestrix::app::PropertyLines({}, &description, true);
    // Finds a line by its caption, so this test does not depend on the order of lines. A caption
    // that is absent yields a text no line has, and the comparison fails with something readable.
    auto value = [&](const QString& caption) {
      for (const PropertyLine& line : lines) {
        if (line.caption == caption) return line.value;
      }
      return QStringLiteral("(missing)");
    };
    QCOMPARE(value("Format"), QStringLiteral("NES 2.0"));
    QCOMPARE(value("Submapper"), QStringLiteral("1"));
    QCOMPARE(value("PRG-RAM"), QStringLiteral("0 bytes"));
    QCOMPARE(value("PRG-NVRAM"), QStringLiteral("8 KiB (8192 bytes)"));
    // A size below one KiB is given once, in bytes; 8192 above is given both ways.
    QCOMPARE(value("CHR-RAM"), QStringLiteral("64 bytes"));
    QCOMPARE(value("Warnings"), QStringLiteral("header-garbage, cut-by-end-of-pack"));
    QCOMPARE(value("Identified as"), QStringLiteral("Star Lancer (USA)"));
    // The brackets gather the status, the headered flag as a word, and the source.
    QCOMPARE(value("DAT entry"),
             QStringLiteral("Star Lancer (USA).nes (good, headered, Nintendo - NES)"));
  }

  // A null description means no image: only the row's own four lines and one that says so remain,
  // even with DATs loaded. The offset was left unset, so it is empty and not 00000000.
  void propertyLinesOfARowWithoutAnImage() {
    const kestrix::GameRow row{.name = "LOST", .number = 7};
    QCOMPARE(kestrix::app::PropertyLines(row, nullptr, true),
             (QList<PropertyLine>{{"Name", "LOST"},
                                  {"No", "7"},
                                  {"Offset", ""},
                                  {"Title", ""},
                                  {"Image", "none in the pack"}}));
    QCOMPARE(kestrix::app::PropertiesCaption(row, 6), QStringLiteral("Properties of LOST"));
    // A row without a name is called by its position counted from 1, so index 6 becomes row 7.
    QCOMPARE(kestrix::app::PropertiesCaption({}, 6), QStringLiteral("Properties of row 7"));
  }

  // Each pixel a square of grey: 0 black, 3 white.
  void tilePicture() {
    // Pixels are stored row by row, so (x, y) is at y * 8 + x: index 9 is (1, 1) and 63 is (7, 7).
    kestrix::TileSheet sheet{.width = 8, .height = 8, .pixels = std::vector<std::uint8_t>(64, 0)};
    sheet.pixels[0] = 3;
    sheet.pixels[9] = 1;   // (1, 1)
    sheet.pixels[63] = 2;  // (7, 7)
    // At scale 2 the pixel (x, y) fills a square of 2 by 2 from (2x, 2y), so (1, 1) covers 2 to 3
    // in both directions and (7, 7) covers 14 to 15.
    const QImage picture = kestrix::app::TilePicture(sheet, 2);
    QCOMPARE(picture.size(), QSize(16, 16));
    QCOMPARE(qGray(picture.pixel(0, 0)), 255);
    QCOMPARE(qGray(picture.pixel(1, 1)), 255);
    QCOMPARE(qGray(picture.pixel(2, 0)), 0);
    // The four values are spread evenly over 0 to 255 in steps of 85: 1 gives 85, 2 gives 170, 3
    // gives 255.
    QCOMPARE(qGray(picture.pixel(3, 3)), 85);
    QCOMPARE(qGray(picture.pixel(2, 2)), 85);
    QCOMPARE(qGray(picture.pixel(4, 4)), 0);
    QCOMPARE(qGray(picture.pixel(15, 15)), 170);
    // A sheet without pixels gives a null image, which a caller can test for.
    QVERIFY(kestrix::app::TilePicture(kestrix::TileSheet{}).isNull());
  }

  void statusTexts() {
    using namespace kestrix::app;
    QCOMPARE(ListedText(7, "/x/CARTSET.BIN", std::nullopt),
             QStringLiteral("Listed 7 games from CARTSET.BIN"));
    QCOMPARE(ListedText(1, "a.bin", 0),
             QStringLiteral("Listed 1 game from a.bin. Identified 0 of 1 game"));
    QCOMPARE(ListedText(7, "/x/CARTSET.BIN", 5),
             QStringLiteral("Listed 7 games from CARTSET.BIN. Identified 5 of 7 games"));
    QCOMPARE(ListedText(0, "/x/empty.bin", std::nullopt),
             QStringLiteral("Listed no games from empty.bin"));
    QCOMPARE(
        CannotOpenText("/home/me/CARTSET.BIN",
                       kestrix::Reason(kestrix::MakeFailure(kestrix::FailureKind::kFileNotFound))),
        QStringLiteral("Cannot open /home/me/CARTSET.BIN: File not found"));
    QCOMPARE(CannotCreateText("out/STAR LANCER", kestrix::Reason(kestrix::MakeFailure(
                                                     kestrix::FailureKind::kFileAccessDenied))),
             QStringLiteral("Cannot create out/STAR LANCER: File access denied"));
    QCOMPARE(CannotCreateText("out/X", ""), QStringLiteral("Cannot create out/X"));
    const QString refusal = QStringLiteral("Cannot create /o/X: File access denied");
    QCOMPARE(ExtractedText(6, "/home/me/out", 0, {}),
             QStringLiteral("Wrote 6 files to /home/me/out"));
    QCOMPARE(ExtractedText(1, "/o", 0, {}), QStringLiteral("Wrote 1 file to /o"));
    QCOMPARE(ExtractedText(5, "/o", 1, refusal),
             QStringLiteral("Wrote 5 files to /o; cannot create /o/X: File access denied"));
    QCOMPARE(ExtractedText(0, "/o", 1, refusal), refusal);
    QCOMPARE(ExtractedText(0, "/o", 3, refusal), refusal + QStringLiteral(", and 2 more rows"));
    QCOMPARE(LoadedDatsText(1, "/d/nes.dat", std::pair(5, 7)),
             QStringLiteral("Loaded nes.dat. Identified 5 of 7 games"));
    QCOMPARE(LoadedDatsText(2, "/d/nes.dat", std::nullopt), QStringLiteral("Loaded 2 DATs"));
    QCOMPARE(StoppedText("Listing bad.bin", "Read beyond end of file"),
             QStringLiteral("Listing bad.bin stopped: Read beyond end of file."));
  }

  // After an extraction checked against the DATs the check's summary leads,
  // and a refusal follows it as after any other.
  void checkedTexts() {
    using namespace kestrix::app;
    const QString summary = QStringLiteral("Verified 3 of 4 files against the DATs.");
    QCOMPARE(CheckedText(summary, 0, {}), summary);
    // The summary's full stop gives way to a semicolon before the refusal. Two rows failed and one
    // is named, which leaves "1 more row" in the singular.
    QCOMPARE(CheckedText(summary, 2, QStringLiteral("Cannot create /o/X: File access denied")),
             QStringLiteral("Verified 3 of 4 files against the DATs; cannot create /o/X: File "
                            "access denied, and 1 more row"));
  }
};

QTEST_MAIN(WindowPartsTest)
#include "window_parts_test.moc"

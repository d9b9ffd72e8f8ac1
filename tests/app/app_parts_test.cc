// The window program's parts on their own: the application title, the dialog
// filters, the cursor, the icon and the list model.
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include "app/application_title.h"
#include "app/file_dialogs.h"
#include "app/game_table_model.h"
#include "app/kestrix_icon.h"
#include "app/qt_platform.h"
#include "app/row_facts.h"
#include "common/game_list.h"

using kestrix::GameList;
using kestrix::app::GameTableModel;

// Each test builds just the part it checks, without the main window. QtTest runs a slot whose name
// ends in _data before its namesake, which then runs once for each row added there.
class AppPartsTest : public QObject {
  Q_OBJECT

 private slots:
  // The rows pin the rule: the folder goes, the name ends at its first dot, the first letter keeps
  // its case and the rest turns lower case.
  void applicationTitle_data() {
    QTest::addColumn<QString>("program_file");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed") << "/usr/bin/kestrix"
                               << "kestrix";
    QTest::newRow("upper case with extension") << "TOOL.EXE"
                                               << "Tool";
    QTest::newRow("first letter kept") << "/opt/Kestrix"
                                       << "Kestrix";
    QTest::newRow("cut at the first dot") << "/x/My.Tool.bin"
                                          << "My";
    // The dot is looked for in the file name alone; cutting the whole path at its first dot would
    // leave "/a".
    QTest::newRow("dot in a folder") << "/a.b/PROG"
                                     << "Prog";
  }
  void applicationTitle() {
    QFETCH(QString, program_file);
    QFETCH(QString, title);
    QCOMPARE(kestrix::app::TitleFromProgramFile(program_file), title);
  }

  // A filter alternates descriptions and patterns between bars, and each pair becomes one Qt name
  // filter.
  void nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("name_filters");
    // "*.*" has to come out as "*", which also matches names without a dot.
    QTest::newRow("open") << "BIN Files|*.bin|All Files|*.*"
                          << QStringList{"BIN Files (*.bin)", "All Files (*)"};
    QTest::newRow("save") << "NES Files|*.nes" << QStringList{"NES Files (*.nes)"};
    // Qt parts the patterns of one filter with spaces, so the semicolons must go.
    QTest::newRow("several patterns")
        << "Images|*.nes;*.unf" << QStringList{"Images (*.nes *.unf)"};
    // A description with no pattern after it yields no filter at all, not one with empty brackets.
    QTest::newRow("description without patterns") << "Odd" << QStringList{};
  }
  void nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, name_filters);
    QCOMPARE(kestrix::app::QtNameFilters(filter), name_filters);
  }

  // However many busy cursors were asked for, the default one comes back.
  void defaultCursorRemovesEveryOverride() {
    // Qt keeps override cursors on a stack, so after two busy calls a single restore would still
    // leave the wait cursor showing. The null check at the end proves that the stack was emptied.
    kestrix::app::QtPlatform platform;
    platform.ShowBusyCursor();
    platform.ShowBusyCursor();
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform.ShowDefaultCursor();
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // A navy ring on white, transparent outside the ring.
  void iconIsTheNavyRing() {
    const QIcon icon = kestrix::app::KestrixIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // Three points sample the drawing: the corner outside the ring, the middle of the top edge on
    // the ring, and a point inside it to the left. The ring is held to colour bounds and not to
    // one exact shade.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    const QColor ring = image.pixelColor(32, 2);
    QVERIFY2(ring.blue() > 100 && ring.red() < 40 && ring.green() < 40, qPrintable(ring.name()));
    QCOMPARE(image.pixelColor(12, 32), QColor(Qt::white));
  }

  // Byte 0xE9 alone is not valid UTF-8, so reading the name as UTF-8 would lose the letter; as
  // Latin-1 every byte maps to one character. Columns 0 to 3 are name, number, offset and title,
  // and the offset shows as eight upper-case hex digits, 0xCA0 as 00000CA0.
  void modelShowsRawBytesAsLatin1() {
    GameList list;
    list.Add({.name = "CAF\xE9", .number = 1, .offset = 0xCA0, .title = "Title \xA9"});
    list.Add({.number = 2});  // no image found: no Offset, no Title
    const kestrix::app::RowFacts facts;
    GameTableModel model(list, facts);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QString::fromLatin1("CAF\xE9"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("00000CA0"));
    QCOMPARE(model.index(0, 3).data().toString(), QString::fromLatin1("Title \xA9"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("1"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("2"));
    QCOMPARE(model.index(1, 2).data().toString(), QString());
    QCOMPARE(model.index(1, 3).data().toString(), QString());
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    // The mask drops the vertical part of the alignment, so only the horizontal centring is
    // compared.
    QCOMPARE(Qt::Alignment(model.index(0, 1).data(Qt::TextAlignmentRole).toInt()) &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
  }

  // Locked, the model shows no rows and tells nothing; the last unlock shows
  // the rows in one reset.
  void lockShowsTheRowsOnceAtTheEnd() {
    GameList list;
    const kestrix::app::RowFacts facts;
    GameTableModel model(list, facts);
    // The spy counts from its construction on, so it has to exist before the first Lock to catch a
    // reset sent too early.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.Lock();
    model.Lock();
    // The rows go straight into the list, behind the model's back; views learn of them only
    // through the reset at the last Unlock.
    list.Add({.name = "ONE"});
    list.Add({.name = "TWO"});
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).data().isValid());
    // Locks nest: after two Locks the first Unlock still leaves one held, so there are no rows and
    // no reset yet.
    model.Unlock();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.size(), 0);
    model.Unlock();
    model.Unlock();  // one too many changes nothing
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(resets.size(), 1);
  }
};

// Supplies main with the QApplication that the cursor and pixmap tests need.
QTEST_MAIN(AppPartsTest)
#include "app_parts_test.moc"

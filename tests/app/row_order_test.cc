// The rows the list shows once a find or a sort is asked for, made apart
// from the window: what a find keeps, the order of a sort, and a sort
// turned the other way, which reverses what was shown.
#include "app/row_order.h"

#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "app/row_facts.h"
#include "common/game_list.h"

using kestrix::GameList;
using kestrix::GameRow;
using kestrix::app::ChooseRows;
using kestrix::app::RowChoice;
using kestrix::app::RowFacts;
using kestrix::app::TextFind;

namespace {

// Names as raw bytes; rows 1 and 4 have images, with these titles.
GameList Rows() {
  GameList list;
  const std::string names[] = {"beta",
                               "Alpha",
                               "beta",
                               "",
                               "alpha",
                               "\xC9"
                               "COLE"};
  for (int i = 0; i < 6; ++i) list.Add(GameRow{.name = names[i], .number = i < 3 ? i + 1 : 0});
  list.SetImage(1, 0x100, "SECOND");
  list.SetImage(4, 0x80, "FIRST");
  return list;
}

std::vector<std::int32_t> Choose(const GameList& list, const RowChoice& choice,
                                 const RowChoice* shown = nullptr,
                                 std::vector<std::int32_t> rows = {}) {
  const RowFacts facts;
  ChooseRows(list, facts, choice, shown, rows);
  return rows;
}

}  // namespace

Q_DECLARE_METATYPE(RowChoice)

class RowOrderTest : public QObject {
  Q_OBJECT

 private slots:
  // Latin-1 letters in either case, the text anywhere in the cell; a text
  // beyond Latin-1 is in no raw cell.
  void findsTextWhateverItsCase() {
    struct Case {
      const char* text;
      const char* bytes;
      bool found;
    } cases[] = {
        {"ALP", "alpha", true},
        {"pha", "ALPHA", true},
        {"", "anything", true},
        {"école",
         "\xC9"
         "COLE",
         true},
        {"alphas", "alpha", false},
        {"x", "", false},
        {"\u65E5", "\xE6\x97\xA5", false},
    };
    for (const Case& c : cases) {
      QVERIFY2(TextFind(QString::fromUtf8(c.text)).InBytes(c.bytes) == c.found, c.text);
    }
    QVERIFY(TextFind(QStringLiteral("\u65E5")).InText(QStringLiteral("\u65E5\u672C")));
  }

  // Names without regard to case, then byte by byte, alike names in pack
  // order, the empty name last; a find keeps its rows in that order.
  void sortsAndFinds() {
    const GameList list = Rows();
    RowChoice by_name{.sort_column = 0};
    QCOMPARE(Choose(list, by_name), (std::vector<std::int32_t>{1, 4, 0, 2, 5, 3}));
    by_name.sort_order = Qt::DescendingOrder;
    QCOMPARE(Choose(list, by_name), (std::vector<std::int32_t>{5, 0, 2, 4, 1, 3}));

    // Numbers and offsets: the rows without one last, whichever way.
    QCOMPARE(Choose(list, {.sort_column = 1, .sort_order = Qt::DescendingOrder}),
             (std::vector<std::int32_t>{2, 1, 0, 3, 4, 5}));
    QCOMPARE(Choose(list, {.sort_column = 2}), (std::vector<std::int32_t>{4, 1, 0, 2, 3, 5}));

    QCOMPARE(Choose(list, {.find = "ALPHA"}), (std::vector<std::int32_t>{1, 4}));
    QCOMPARE(Choose(list, {.find = "first"}), (std::vector<std::int32_t>{4}));
    QCOMPARE(Choose(list, {.find = "BETA", .sort_column = 0, .sort_order = Qt::DescendingOrder}),
             (std::vector<std::int32_t>{0, 2}));
  }

  // From what was shown, the next choice gives what it gives alone: the
  // other way round, another column, pack order, another find.
  void fromWhatWasShown_data() {
    QTest::addColumn<RowChoice>("shown");
    QTest::addColumn<RowChoice>("next");
    const RowChoice up{.sort_column = 0};
    const RowChoice down{.sort_column = 0, .sort_order = Qt::DescendingOrder};
    QTest::newRow("up then down") << up << down;
    QTest::newRow("down then up") << down << up;
    QTest::newRow("names then numbers") << up << RowChoice{.sort_column = 1};
    QTest::newRow("back to pack order") << down << RowChoice{};
    QTest::newRow("found, then turned")
        << RowChoice{.find = "a", .sort_column = 0}
        << RowChoice{.find = "a", .sort_column = 0, .sort_order = Qt::DescendingOrder};
    QTest::newRow("another find") << RowChoice{.find = "a", .sort_column = 0}
                                  << RowChoice{.find = "b", .sort_column = 0};
  }
  void fromWhatWasShown() {
    QFETCH(RowChoice, shown);
    QFETCH(RowChoice, next);
    const GameList list = Rows();
    QCOMPARE(Choose(list, next, &shown, Choose(list, shown)), Choose(list, next));
  }
};

QTEST_MAIN(RowOrderTest)
#include "row_order_test.moc"

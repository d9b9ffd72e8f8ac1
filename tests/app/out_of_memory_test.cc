// Memory that really runs out while a large pack is listed, under a cap on
// the process's address space (as ulimit -v sets it): the window ends the
// command with "Out of memory." as the command line does, lays the list out
// over no half-built rows, and works on.
#include <sched.h>
#include <sys/resource.h>

#include <QAbstractItemModel>
#include <QtTest>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/form1.h"
#include "app/game_list_view.h"
#include "support/scratch_folder.h"
#include "support/window_fixture.h"

using kestrix::testing::PackBuilder;
using kestrix::testing::WindowFixture;
using kestrix::testing::WriteTestFile;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr std::int64_t kMiB = 1024 * 1024;

// The process's address space now, in bytes (VmSize), or 0 when unknown.
std::int64_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmSize:") {
      std::int64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// Caps the address space at limit bytes for its lifetime.
class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(std::int64_t limit) {
    ::getrlimit(RLIMIT_AS, &before_);
    rlimit capped = before_;
    capped.rlim_cur = static_cast<rlim_t>(limit);
    set_ = ::setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &before_); }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
  bool Set() const { return set_; }

 private:
  rlimit before_{};
  bool set_ = false;
};

// A pack of records name records and nothing else: rows that need some 40
// bytes each, far more than the cap leaves.
QString WriteNamesPack(const QString& dir, int records) {
  const QString path = dir + QStringLiteral("/names.bin");
  std::ofstream out(path.toStdString(), std::ios::binary);
  char record[32] = {};
  for (int number = 1; number <= records; ++number) {
    std::snprintf(record, sizeof record, "GAME %07d.BIN", number);
    out.write(record, sizeof record);
  }
  return out ? path : QString();
}

}  // namespace

class OutOfMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt fills large areas on threads of its own, started when it first
  // paints and again once they have idled, and waits for them: under the
  // cap such a thread cannot be had (its stack and malloc arena do not fit),
  // and Qt then waits for ever, or glib's allocation in the new thread
  // fails and recurses until the stack is gone. On one core Qt paints on
  // the calling thread; so does this test, as a machine of one core would.
  void initTestCase() {
    const int cpu = sched_getcpu();
    QVERIFY(cpu >= 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
  }

  void listingEndsWithTheMessageAndTheWindowWorksOn() {
    if (kAddressSanitizer) QSKIP("the address sanitizer's shadow memory needs no cap");
    kestrix::testing::ScratchFolder dir;
    QVERIFY(dir.isValid());
    const QString names = WriteNamesPack(dir.path(), 1 << 21);  // 64 MiB, 2 Mi rows
    QVERIFY(!names.isEmpty());
    PackBuilder small;
    small.Name("one").Name("two").EndRecord();
    const QString small_path = WriteTestFile(dir.path(), "small.bin", small.Data());

    WindowFixture fixture;
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    fixture.Open(small_path);
    QCOMPARE(fixture.Rows().size(), 2);
    {
      // Room for some 16 MiB more: the rows of the big pack need about 64.
      const AddressSpaceCap cap(AddressSpaceInUse() + 16 * kMiB);
      QVERIFY(cap.Set());
      fixture.Open(names);
      // The list is laid out and drawn while memory is still short.
      QApplication::processEvents();
      fixture.form->lvGames->viewport()->repaint();
    }

    QVERIFY2(fixture.presenter.boxes.size() == 1,
             qPrintable(QStringLiteral("%1 rows; status: %2")
                            .arg(fixture.form->lvGames->model()->rowCount())
                            .arg(fixture.Status())));
    VERIFY_ERROR_BOX(fixture.presenter.boxes[0], "Out of memory.");
    QVERIFY2(fixture.Status().contains(QStringLiteral("Out of memory")),
             qPrintable(fixture.Status()));
    QCOMPARE(fixture.form->lvGames->model()->rowCount(), 0);
    QVERIFY(fixture.form->lvGames->updatesEnabled());
    QVERIFY(!fixture.form->State.PackFile.IsOpen());

    fixture.Open(small_path);
    QCOMPARE(fixture.Rows().size(), 2);
    QCOMPARE(fixture.presenter.boxes.size(), 1);
  }

  // Caps where the rows of the big pack fit, or nearly, and the view's own
  // memory for them may not: the window shows every row or none, never
  // crashes, and works on.
  void everyRowOrNoneWhereOnlyTheViewIsShort_data() {
    QTest::addColumn<int>("room_mib");
    for (const int mib : {20, 24, 28, 32, 36}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 MiB").arg(mib))) << mib;
    }
  }
  void everyRowOrNoneWhereOnlyTheViewIsShort() {
    if (kAddressSanitizer) QSKIP("the address sanitizer's shadow memory needs no cap");
    QFETCH(int, room_mib);
    kestrix::testing::ScratchFolder dir;
    QVERIFY(dir.isValid());
    constexpr int kRecords = 1 << 21;
    const QString names = WriteNamesPack(dir.path(), kRecords);
    QVERIFY(!names.isEmpty());
    PackBuilder small;
    small.Name("one").Name("two").EndRecord();
    const QString small_path = WriteTestFile(dir.path(), "small.bin", small.Data());

    WindowFixture fixture;
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    {
      const AddressSpaceCap cap(AddressSpaceInUse() + room_mib * kMiB);
      QVERIFY(cap.Set());
      fixture.Open(names);
      QApplication::processEvents();
      fixture.form->lvGames->viewport()->repaint();
    }

    const int rows = fixture.form->lvGames->model()->rowCount();
    if (fixture.presenter.boxes.isEmpty()) {
      QCOMPARE(rows, kRecords);
    } else {
      QCOMPARE(fixture.presenter.boxes.size(), 1);
      VERIFY_ERROR_BOX(fixture.presenter.boxes[0], "Out of memory.");
      QCOMPARE(rows, 0);
    }
    fixture.Open(small_path);
    QCOMPARE(fixture.Rows().size(), 2);
  }
};

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"

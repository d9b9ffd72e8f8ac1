// The window's own command line: --help and --version (answered before
// QApplication), the missing display, PACK and wrong options; the private
// runtime folder; then the real program run without a display.
#include "app/command_line.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>
#include <optional>
#include <variant>

#include "app/runtime_folder.h"

using kestrix::app::AnswerBeforeQt;
using kestrix::app::CommandLineAnswer;
using kestrix::app::DisplayNamed;
using kestrix::app::PrivateRuntimeFolder;
using kestrix::app::ReadPackArgument;

namespace {

// The guard class, the data rows and the child process environment all rely on these names. A
// further variable that names a display has to be added here, or the tests without a display would
// still see one.
const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
// Compared as a whole, final newline included, both with the answer in process and with what the
// real program writes to its error output.
const QString kNoDisplay =
    QStringLiteral("kestrix: no display; kestrix-cli does the same work without one\n");
const QString kBogus = QStringLiteral(
    "kestrix: Unknown option 'bogus'.\nTry 'kestrix --help' for more information.\n");

// Unsets the variables that name a display while it lives.
class NoDisplayVariables {
 public:
  NoDisplayVariables() {
    // The values are saved in the order of the array, since the destructor pairs them by index.
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing.
    for (const char* name : kDisplayVariables) {
      saved_.append(qgetenv(name));
      qunsetenv(name);
    }
  }
  ~NoDisplayVariables() {
    for (int i = 0; i < saved_.size(); ++i) {
      // Testing for null rather than empty keeps that difference: a variable set to nothing comes
      // back as such, and one that was never set is left alone.
      if (!saved_[i].isNull()) qputenv(kDisplayVariables[i], saved_[i]);
    }
  }
  // A copy would write the saved values back a second time, at the end of its own life.
  NoDisplayVariables(const NoDisplayVariables&) = delete;
  NoDisplayVariables& operator=(const NoDisplayVariables&) = delete;

 private:
  QList<QByteArray> saved_;
};

// A run that was killed, crashed or never started keeps the exit code -1, which no data row
// expects, so it fails the comparison instead of passing for an answer.
struct Run {
  int exit_code = -1;
  QString out;
  QString err;
};

// Runs the real kestrix with arguments, no display named and no runtime
// folder, as under su, and gives it ten seconds: one that waits for a window
// would be killed.
Run RunKestrixWithoutDisplay(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : kDisplayVariables) environment.remove(QString::fromLatin1(name));
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(KESTRIX_APP_PATH), arguments);
  // False also when the program could not be started. After the kill, the second wait lets the
  // process end before the QProcess is destroyed.
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  // After a crash the exit code means nothing, so the default Run is returned in its place.
  if (process.exitStatus() != QProcess::NormalExit) return {};
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

// The tests follow the program's own order: AnswerBeforeQt sees the full arguments, DisplayNamed
// looks for a display, and ReadPackArgument gets what Qt has left over. Each slot ending in _data
// supplies the rows for the slot it is named after.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void helpAndVersion_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output_start");
    QTest::newRow("--help") << QStringList{"kestrix", "--help"}
                            << "Usage: kestrix [options] [PACK]\n";
    QTest::newRow("-h") << QStringList{"./src/app/kestrix", "-h"}
                        << "Usage: kestrix [options] [PACK]\n";
    // At this stage Qt has not yet removed its options, so --help must be found behind -platform,
    // its value and a pack name.
    QTest::newRow("among Qt's options")
        << QStringList{"kestrix", "-platform", "offscreen", "pack.bin", "--help"}
        << "Usage: kestrix [options] [PACK]\n";
    QTest::newRow("--version") << QStringList{"kestrix", "--version"}
                               << "kestrix " KESTRIX_EXPECTED_VERSION "\n";
    QTest::newRow("-v") << QStringList{"kestrix", "-v"} << "kestrix " KESTRIX_EXPECTED_VERSION "\n";
  }
  // Answered with or without a display.
  void helpAndVersion() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output_start);
    for (const bool display : {true, false}) {
      // The optional limits the guard to one pass: the first pass leaves the environment as it is,
      // the second clears it and restores it at the end of the loop body.
      std::optional<NoDisplayVariables> no_display;
      if (!display) no_display.emplace();
      const std::optional<CommandLineAnswer> answer = AnswerBeforeQt(arguments);
      QVERIFY(answer.has_value());
      QCOMPARE(answer->exit_code, 0);
      QVERIFY2(answer->output.startsWith(output_start), qPrintable(answer->output));
      QCOMPARE(answer->error, QString());
    }
  }

  // The help names every option and the operand.
  void helpText() {
    const std::optional<CommandLineAnswer> answer = AnswerBeforeQt({"kestrix", "--help"});
    QVERIFY(answer.has_value());
    for (const char* part : {"-h, --help", "-v, --version", "PACK", "kestrix-cli"}) {
      QVERIFY2(answer->output.contains(QString::fromLatin1(part)), part);
    }
  }

  // An empty variable means that the row sets none, so only the arguments can name a display.
  void display_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("named");
    QTest::newRow("none") << QStringList{"kestrix", "pack.bin"} << "" << false;
    QTest::newRow("X11") << QStringList{"kestrix"} << "DISPLAY" << true;
    QTest::newRow("Wayland") << QStringList{"kestrix"} << "WAYLAND_DISPLAY" << true;
    QTest::newRow("Qt platform") << QStringList{"kestrix"} << "QT_QPA_PLATFORM" << true;
    QTest::newRow("-platform") << QStringList{"kestrix", "-platform", "offscreen"} << "" << true;
    QTest::newRow("--platform") << QStringList{"kestrix", "--platform", "offscreen"} << "" << true;
    // After -- everything is an operand, so --help is a pack name here: it gets no early answer
    // and the missing display is reported.
    QTest::newRow("-- --help") << QStringList{"kestrix", "--", "--help"} << "" << false;
  }
  // Without a display the program ends with 1 once Qt has taken its options.
  void display() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(bool, named);
    const NoDisplayVariables no_display;
    // DisplayNamed only has to see that the variable is set; nothing connects to the value "x".
    if (!variable.isEmpty()) qputenv(variable.toLatin1().constData(), "x");
    const bool display = DisplayNamed(arguments);
    // The guard restores only what was set before the test, so a variable added here has to be
    // removed here.
    if (!variable.isEmpty()) qunsetenv(variable.toLatin1().constData());
    QCOMPARE(display, named);
    QVERIFY(!AnswerBeforeQt(arguments).has_value());
    // What the QApplication leaves: it takes -platform and its value out.
    QStringList left = arguments;
    for (const char* option : {"-platform", "--platform"}) {
      const qsizetype at = left.indexOf(QLatin1String(option));
      // Two entries go, the option and its value: {"kestrix", "-platform", "offscreen"} becomes
      // {"kestrix"}. Left in, the option would be unknown to ReadPackArgument.
      if (at >= 0) left.remove(at, 2);
    }
    // The variant holds either the pack's path, with which the window can open, or an answer that
    // ends the program.
    const std::variant<QString, CommandLineAnswer> read = ReadPackArgument(left, display);
    QCOMPARE(std::holds_alternative<CommandLineAnswer>(read), !named);
    if (named) return;
    const CommandLineAnswer& answer = std::get<CommandLineAnswer>(read);
    QCOMPARE(answer.exit_code, 1);
    QCOMPARE(answer.output, QString());
    QCOMPARE(answer.error, kNoDisplay);
  }

  void pack_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pack");
    QTest::newRow("none") << QStringList{"kestrix"} << "";
    QTest::newRow("one") << QStringList{"kestrix", "build/CARTSET.BIN"} << "build/CARTSET.BIN";
    // The first operand is the pack; a second one is dropped without an error.
    QTest::newRow("more") << QStringList{"kestrix", "a.bin", "b.bin"} << "a.bin";
    QTest::newRow("named like an option") << QStringList{"kestrix", "--", "--help"} << "--help";
  }
  void pack() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, pack);
    const std::variant<QString, CommandLineAnswer> read = ReadPackArgument(arguments);
    QVERIFY(std::holds_alternative<QString>(read));
    QCOMPARE(std::get<QString>(read), pack);
  }

  // Qt has taken out its own options by now: what is left is a wrong call,
  // told in two lines, with or without a display.
  void unknownOption() {
    // The wrong option outranks the missing display: the exit code is 2 in both passes, not the 1
    // that a missing display gives.
    for (const bool display : {true, false}) {
      const std::variant<QString, CommandLineAnswer> read =
          ReadPackArgument({"kestrix", "--bogus", "pack.bin"}, display);
      QVERIFY(std::holds_alternative<CommandLineAnswer>(read));
      const CommandLineAnswer& answer = std::get<CommandLineAnswer>(read);
      QCOMPARE(answer.exit_code, 2);
      QCOMPARE(answer.error, kBogus);
      QCOMPARE(answer.output, QString());
    }
  }

  // Without XDG_RUNTIME_DIR the window gets a folder of its own for as long
  // as it runs; with it, nothing changes.
  void privateRuntimeFolder() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    QString made;
    {
      // The inner block ends the folder's life, so that the checks after it see what the
      // destructor has left.
      const PrivateRuntimeFolder folder;
      made = folder.Path();
      QVERIFY(!made.isEmpty());
      QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), made);
      const QFileInfo info(made);
      QVERIFY(info.isDir());
      QVERIFY(info.absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath());
      // What Qt asks of a runtime folder: this user's, and nobody else's.
      QVERIFY(info.permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      QVERIFY(!(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)));
      QCOMPARE(info.ownerId(), static_cast<uint>(getuid()));
      // With a file in it the folder is not empty, so the removal checked below has to take the
      // contents along.
      QFile inside(made + QStringLiteral("/socket"));
      QVERIFY(inside.open(QIODevice::WriteOnly));
    }
    QVERIFY(!QFileInfo::exists(made));
    // Null, not merely empty: the variable must be gone again, as it was before the folder was
    // made.
    QVERIFY(qgetenv("XDG_RUNTIME_DIR").isNull());

    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    {
      const PrivateRuntimeFolder folder;
      QCOMPARE(folder.Path(), QString());
      QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/1000"));
    }
    QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/1000"));
    if (saved.isNull()) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      qputenv("XDG_RUNTIME_DIR", saved);
    }
  }

  // The real program, where QApplication would abort without a display; Qt
  // says nothing of its own (it would warn of the runtime folder).
  void realProgramWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out_start");
    QTest::addColumn<QString>("err");
    QTest::newRow("no arguments") << QStringList{} << 1 << "" << kNoDisplay;
    QTest::newRow("a pack") << QStringList{"pack.bin"} << 1 << "" << kNoDisplay;
    // Qt takes these options out itself, so they must not be reported as unknown; only the missing
    // display is.
    QTest::newRow("Qt's own options")
        << QStringList{"-style", "fusion", "-reverse", "pack.bin"} << 1 << "" << kNoDisplay;
    QTest::newRow("a wrong option") << QStringList{"--bogus", "pack.bin"} << 2 << "" << kBogus;
    // The offscreen platform counts as a display, so this run gets past the creation of
    // QApplication and fails only on the option.
    QTest::newRow("a wrong option, with a display")
        << QStringList{"-platform", "offscreen", "--bogus"} << 2 << "" << kBogus;
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: kestrix [options] [PACK]\n"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << "kestrix " KESTRIX_EXPECTED_VERSION "\n"
                               << "";
  }
  void realProgramWithoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QFETCH(QString, out_start);
    QFETCH(QString, err);
    const Run run = RunKestrixWithoutDisplay(arguments);
    QCOMPARE(run.exit_code, exit_code);
    QCOMPARE(run.out.left(out_start.size()), out_start);
    // An empty out_start makes the comparison above true for whatever was printed, as left(0) is
    // empty, so silence needs a check of its own.
    if (out_start.isEmpty()) QCOMPARE(run.out, QString());
    // The whole text is compared, so one extra warning from Qt would fail the row.
    QCOMPARE(run.err, err);
  }
};

// The application object is made before the first slot runs, so clearing the display variables
// later does not change the platform the test itself runs on.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"

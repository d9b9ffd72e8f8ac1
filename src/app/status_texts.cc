#include "app/status_texts.h"

#include <QFileInfo>

#include "common/errors.h"

namespace kestrix::app {

// Works on the text of the path: "/home/me/CARTSET.BIN" gives "CARTSET.BIN", and a path ending in
// a slash gives an empty name.
QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

namespace {

QString WithReason(const QString& text, std::string_view reason) {
  if (reason.empty()) return text;
  return text + QStringLiteral(": ") +
         QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
}

// The first refusal, with how many more rows there were.
QString RefusalText(int refused, const QString& first_refusal) {
  QString refusal = first_refusal;
  // refused includes the first refusal, so 3 refused rows add ", and 2 more rows".
  if (refused > 1) {
    refusal += QStringLiteral(", and ") + CountText(refused - 1, "more row", "more rows");
  }
  return refusal;
}

QString IdentifiedSuffix(std::optional<int> identified) {
  // No value leaves the suffix out, while a value of 0 still reads ", 0 identified".
  if (!identified) return QString();
  return QStringLiteral(", %1 identified").arg(*identified);
}

// ". Identified 5 of 7 games"
QString IdentifiedOfGames(int identified, int games) {
  return QStringLiteral(". Identified %1 of ").arg(identified) + CountText(games, "game", "games");
}

}  // namespace

QString CountText(int count, const char* singular, const char* plural) {
  // Zero takes the plural and a word in place of the digit.
  if (count == 0) return QStringLiteral("no ") + QString::fromLatin1(plural);
  return QStringLiteral("%1 ").arg(count) + QString::fromLatin1(count == 1 ? singular : plural);
}

QString ListedText(int rows, const QString& pack_path, std::optional<int> identified) {
  return QStringLiteral("Listed ") + CountText(rows, "game", "games") + QStringLiteral(" from ") +
         FileNameOf(pack_path) + (identified ? IdentifiedOfGames(*identified, rows) : QString());
}

QString CannotOpenText(const QString& path, std::string_view reason) {
  return WithReason(QStringLiteral("Cannot open ") + path, reason);
}

QString CannotCreateText(const QString& path, std::string_view reason) {
  return WithReason(QStringLiteral("Cannot create ") + path, reason);
}

QString ExtractedText(int written, const QString& folder, int refused,
                      const QString& first_refusal) {
  const QString wrote = QStringLiteral("Wrote ") + CountText(written, "file", "files") +
                        QStringLiteral(" to ") + folder;
  // Tested before written, so a run with nothing written and nothing refused still reads "Wrote no
  // files to" and the folder.
  if (refused == 0) return wrote;
  const QString refusal = RefusalText(refused, first_refusal);
  // The refusal stands alone here and keeps its capital; only after a semicolon is its first
  // letter made small.
  if (written == 0) return refusal;
  return wrote + QStringLiteral("; ") + refusal.left(1).toLower() + refusal.mid(1);
}

QString CheckedText(const QString& summary, int refused, const QString& first_refusal) {
  if (refused == 0) return summary;
  // "1 row is in no DAT." and "Cannot create A" join as "1 row is in no DAT; cannot create A".
  // Without a refusal the summary keeps its full stop.
  const QString refusal = RefusalText(refused, first_refusal);
  // The summary's full stop gives way to the refusal.
  return summary.chopped(summary.endsWith(u'.') ? 1 : 0) + QStringLiteral("; ") +
         refusal.left(1).toLower() + refusal.mid(1);
}

QString DescribedText(int images, const QString& pack_path, std::optional<int> identified) {
  return QStringLiteral("Described ") + CountText(images, "image", "images") +
         QStringLiteral(" of ") + FileNameOf(pack_path) + IdentifiedSuffix(identified);
}

QString LoadedDatsText(int dat_count, const QString& first_dat,
                       std::optional<std::pair<int, int>> identified_of_games) {
  QString text = QStringLiteral("Loaded ");
  // A single DAT is named by its file; for any other count first_dat is ignored and the number is
  // given.
  text += dat_count == 1 ? FileNameOf(first_dat) : CountText(dat_count, "DAT", "DATs");
  // The pair holds identified, then games. With no games the sentence is left out, as it would
  // read "Identified 0 of no games".
  if (identified_of_games && identified_of_games->second > 0) {
    text += IdentifiedOfGames(identified_of_games->first, identified_of_games->second);
  }
  return text;
}

QString ScanningText(const QString& pack_path) {
  return QStringLiteral("Scanning ") + FileNameOf(pack_path) + QStringLiteral("...");
}

QString DescribingText(const QString& pack_path) {
  return QStringLiteral("Describing ") + FileNameOf(pack_path) + QStringLiteral("...");
}

QString AuditingText(const QString& pack_path) {
  return QStringLiteral("Auditing ") + FileNameOf(pack_path) + QStringLiteral("...");
}

QString ExtractingText(int row, int rows) {
  // Each arg call fills the lowest-numbered marker left, so row must come before rows.
  return QStringLiteral("Extracting %1 of %2...").arg(row).arg(rows);
}

QString CollectingText(const QString& folder, int images) {
  QString text = QStringLiteral("Collecting into ") + folder + QStringLiteral("...");
  if (images > 0) text += u' ' + CountText(images, "image", "images");
  return text;
}

QString CollectedText(const QStringList& summaries, const QString& folder, int problems) {
  QString text = summaries.size() == 1
                     ? summaries.front()
                     : QStringLiteral("Collected into ") + folder +
                           QStringLiteral(" against %1 DATs").arg(summaries.size());
  if (problems == 1) text += QStringLiteral(" 1 problem is listed in the Collect dialog.");
  if (problems > 1) {
    text += QStringLiteral(" %1 problems are listed in the Collect dialog.").arg(problems);
  }
  return text;
}

QString SplittingText(const QString& input) {
  return QStringLiteral("Splitting ") + FileNameOf(input) + QStringLiteral("...");
}

QString SplitText(const QStringList& summaries, int games, int failed) {
  QString text = summaries.size() == 1
                     ? summaries.front()
                     : QStringLiteral("Found ") + CountText(games, "game", "games") +
                           QStringLiteral(" in ") +
                           CountText(static_cast<int>(summaries.size()), "image", "images");
  if (failed > 0) {
    if (text.endsWith(u'.')) text.chop(1);
    text += QStringLiteral("; ") + CountText(failed, "game was", "games were") +
            QStringLiteral(" not written.");
  }
  return text;
}

QString WroteFixdatText(const QString& path) {
  return QStringLiteral("Wrote the fixdat to ") + path;
}

QString StoppedText(const QString& what_stopped, std::string_view box_message) {
  const QString message = QString::fromStdString(WithFullStop(box_message));
  if (what_stopped.isEmpty()) return message;
  return what_stopped + QStringLiteral(" stopped: ") + message;
}

}  // namespace kestrix::app

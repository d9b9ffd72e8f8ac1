// The texts of the status line, which says what the last command did.
#ifndef KESTRIX_APP_STATUS_TEXTS_H_
#define KESTRIX_APP_STATUS_TEXTS_H_

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <utility>

namespace kestrix::app {

// The last part of path, without its folder: how the status line names a
// file it read.
QString FileNameOf(const QString& path);

// "1 game", "7 games"; "no games" for 0.
QString CountText(int count, const char* singular, const char* plural);

// "Listed 7 games from CARTSET.BIN", with ". Identified 5 of 7 games" when
// DATs are loaded. Files are named without their folder.
QString ListedText(int rows, const QString& pack_path, std::optional<int> identified);
// "Cannot open /home/me/CARTSET.BIN: File not found", naming the path that
// was tried in full; without the reason when it is empty. The reason is the
// failure's (Reason in common/failure.h).
QString CannotOpenText(const QString& path, std::string_view reason);
// "Cannot create /home/me/out/STAR LANCER: File access denied"; without the
// reason when it is empty. Output paths are named in full.
QString CannotCreateText(const QString& path, std::string_view reason);
// "Wrote 6 files to /home/me/out". When rows were refused, the first
// refusal follows ("Wrote 5 files to /home/me/out; cannot create ..."), or
// stands alone when nothing was written, with how many more there were.
QString ExtractedText(int written, const QString& folder, int refused,
                      const QString& first_refusal);
// After an extraction checked against the DATs: the check's summary
// ("Verified 5 of 6 files against the DATs; 1 row is in no DAT."), then the
// first refusal as ExtractedText gives it, when rows were refused.
QString CheckedText(const QString& summary, int refused, const QString& first_refusal);
// "Described 6 images of CARTSET.BIN", with ", 5 identified" when DATs are
// loaded.
QString DescribedText(int images, const QString& pack_path, std::optional<int> identified);
// "Loaded games.dat" or "Loaded 2 DATs", then ". Identified 5 of 7 games"
// when rows are listed.
QString LoadedDatsText(int dat_count, const QString& first_dat,
                       std::optional<std::pair<int, int>> identified_of_games);
// While work runs: "Scanning CARTSET.BIN...", "Describing CARTSET.BIN...",
// "Auditing CARTSET.BIN..." (files named without their folder) and
// "Extracting 3 of 20...".
QString ScanningText(const QString& pack_path);
QString DescribingText(const QString& pack_path);
QString AuditingText(const QString& pack_path);
QString ExtractingText(int row, int rows);
// While a collect runs: "Collecting into /home/me/set...", then with the
// images looked at so far: "Collecting into /home/me/set... 12 images".
QString CollectingText(const QString& folder, int images);
// After a collect: its one summary line, or "Collected into /home/me/set
// against 3 DATs" when there are several; then, when images or inputs were
// not collected, "2 problems are listed in the Collect dialog."
QString CollectedText(const QStringList& summaries, const QString& folder, int problems);
// While a split runs: "Splitting SUPER 52-IN-1.NES...".
QString SplittingText(const QString& input);
// After a split: the one image's summary line, or "Found 12 games in 3
// images", and "; 2 games were not written" when some failed.
QString SplitText(const QStringList& summaries, int games, int failed);
// "Wrote the fixdat to /home/me/fix.dat".
QString WroteFixdatText(const QString& path);
// A command ended by an error: "Listing bad.bin stopped: Read beyond end of
// file." The message is the one the error box shows.
QString StoppedText(const QString& what_stopped, std::string_view box_message);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_STATUS_TEXTS_H_

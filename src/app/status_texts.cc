#include "app/status_texts.h"

#include <QFileInfo>

#include "common/errors.h"

namespace kestrix::app {
namespace {

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString WithReason(const QString& text, std::string_view reason) {
  if (reason.empty()) return text;
  return text + QStringLiteral(": ") +
         QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
}

QString IdentifiedSuffix(std::optional<int> identified) {
  if (!identified) return QString();
  return QStringLiteral(", %1 identified").arg(*identified);
}

}  // namespace

QString CountText(int count, const char* singular, const char* plural) {
  if (count == 0) return QStringLiteral("no ") + QString::fromLatin1(plural);
  return QStringLiteral("%1 ").arg(count) + QString::fromLatin1(count == 1 ? singular : plural);
}

QString ListedText(int rows, const QString& pack_path, std::optional<int> identified) {
  return QStringLiteral("Listed ") + CountText(rows, "game", "games") + QStringLiteral(" from ") +
         FileNameOf(pack_path) + IdentifiedSuffix(identified);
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
  if (refused == 0) return wrote;
  QString refusal = first_refusal;
  if (refused > 1) {
    refusal += QStringLiteral(", and ") + CountText(refused - 1, "more row", "more rows");
  }
  if (written == 0) return refusal;
  return wrote + QStringLiteral("; ") + refusal.left(1).toLower() + refusal.mid(1);
}

QString DescribedText(int images, const QString& pack_path, std::optional<int> identified) {
  return QStringLiteral("Described ") + CountText(images, "image", "images") +
         QStringLiteral(" of ") + FileNameOf(pack_path) + IdentifiedSuffix(identified);
}

QString LoadedDatsText(int dat_count, const QString& first_dat,
                       std::optional<std::pair<int, int>> identified_of_images) {
  QString text = QStringLiteral("Loaded ");
  text += dat_count == 1 ? FileNameOf(first_dat) : CountText(dat_count, "DAT", "DATs");
  if (identified_of_images && identified_of_images->second > 0) {
    text += QStringLiteral(": %1 of ").arg(identified_of_images->first) +
            CountText(identified_of_images->second, "image", "images") +
            QStringLiteral(" identified");
  }
  return text;
}

QString StoppedText(const QString& what_stopped, std::string_view box_message) {
  const QString message = QString::fromStdString(BoxMessage(box_message));
  if (what_stopped.isEmpty()) return message;
  return what_stopped + QStringLiteral(" stopped: ") + message;
}

}  // namespace kestrix::app

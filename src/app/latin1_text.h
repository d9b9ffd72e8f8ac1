// Raw single-byte text shown in the window.
#ifndef KESTRIX_APP_LATIN1_TEXT_H_
#define KESTRIX_APP_LATIN1_TEXT_H_

#include <QString>
#include <string_view>

namespace kestrix::app {

// Names and titles are single-byte text, shown as Latin-1.
inline QString Latin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace kestrix::app

#endif  // KESTRIX_APP_LATIN1_TEXT_H_

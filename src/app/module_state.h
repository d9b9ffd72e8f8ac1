// The state that the window's commands share (the module uMain). It lives
// from start-up to shutdown and starts empty.
#ifndef KESTRIX_APP_MODULE_STATE_H_
#define KESTRIX_APP_MODULE_STATE_H_

#include <QFile>
#include <QString>
#include <cstdint>
#include <string>

#include "common/file_record.h"

namespace kestrix::app {

// The path the Open command last took from its dialog, stored before the
// open is tried.
extern QString PackFileName;

// The one file record of the program; each command opens and closes it.
extern FileRecord PackFile;

// Offset of the first image signature that the last scan found, 0 for none.
extern std::int32_t FirstImageOffset;

// The pack that the rows in the list came from: the last one the Open command
// opened and began to list. The Extract command copies from it; neither a
// Title command nor an Open whose file could not be opened changes it.
extern QString ListedPackName;

// Empties the state again, as at start-up.
void ResetModuleState();

// A path as the bytes the file system takes.
inline std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace kestrix::app

#endif  // KESTRIX_APP_MODULE_STATE_H_

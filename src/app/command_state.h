// What the window's commands share, kept from one command to the next. The
// window owns it, so every window starts afresh.
#ifndef KESTRIX_APP_COMMAND_STATE_H_
#define KESTRIX_APP_COMMAND_STATE_H_

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/row_facts.h"
#include "common/file_record.h"
#include "dat/dat_library.h"

namespace kestrix::app {

// Rows that come from an archive, whose members are read from it each time
// and never unpacked: the one pack it holds, in a record that holds the
// member's bytes (its path names the member "ARCHIVE/MEMBER"), or the
// iNES images it holds, one row each, named in row order.
struct ArchiveRows {
  std::unique_ptr<FileRecord> pack = {};
  std::vector<std::string> images = {};
};

struct CommandState {
  // The path the Open command last took from its dialog, stored before the
  // open is tried.
  QString PackFileName;
  // The one file record of the program; each command opens and closes it.
  FileRecord PackFile;
  // Offset of the first image signature that the last scan found, 0 for none.
  std::int32_t FirstImageOffset = 0;
  // The pack that the rows in the list came from: the last one the Open
  // command opened and began to list. The Extract command copies from it;
  // neither a Title command nor an Open whose file could not be opened or
  // was refused changes it.
  QString ListedPackName;
  // The archive the Open command took, until its listing begins; then the
  // one the listed rows came from, none for a pack or a single iNES file.
  std::optional<ArchiveRows> OpenedArchive;
  std::optional<ArchiveRows> ListedArchive;
  // The DATs of the last Load DAT command, empty until one loaded, and the
  // paths that command read them from, which nothing may write over.
  DatLibrary Dats;
  std::vector<std::string> DatPaths;
  // What the fact columns show of the listed rows. A scan that begins
  // clears them; FactsDescribed tells that they describe every listed row
  // with the DATs loaded now.
  RowFacts Facts;
  bool FactsDescribed = false;
};

// A path as the bytes the file system takes.
inline std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline std::vector<std::string> PathsBytes(const QStringList& paths) {
  std::vector<std::string> bytes;
  for (const QString& path : paths) bytes.push_back(PathBytes(path));
  return bytes;
}

}  // namespace kestrix::app

#endif  // KESTRIX_APP_COMMAND_STATE_H_

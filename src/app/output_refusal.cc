#include "app/output_refusal.h"

#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <optional>

#include "common/errors.h"
#include "common/operating_system.h"

namespace kestrix::app {
namespace {

// Paths this long are refused as invalid, as the file record refuses them.
constexpr std::size_t kLongestPath = 4096;

// The file at path when it opens for reading; opening it changes nothing.
std::optional<os::FileIdentity> IdentityOf(const std::string& path) {
  const os::OpenedFile opened = os::OpenRegularFileForReading(path);
  if (opened.code != 0) return std::nullopt;
  os::CloseFileQuietly(opened.handle);
  return opened.identity;
}

// A folder that is not there: "File not found", unless a file stands where
// one of the folders above it should be.
int MissingFolderCode(const QFileInfo& folder) {
  for (QFileInfo above(folder.path()); !above.isRoot(); above = QFileInfo(above.path())) {
    if (above.exists()) return above.isDir() ? kFileNotFound : kInvalidFilename;
    if (above.path() == above.filePath()) break;
  }
  return kFileNotFound;
}

}  // namespace

int OutputRefusalCode(const std::string& output_path, const std::string& pack_path) {
  if (output_path.empty()) return kFileNotFound;
  if (output_path.size() >= kLongestPath) return kInvalidFilename;
  const QFileInfo output(QFile::decodeName(output_path.c_str()));
  if (output.fileName().isEmpty()) return kFileAccessDenied;  // the path names a folder
  const QFileInfo folder(output.path());
  if (!folder.exists()) return MissingFolderCode(folder);
  if (!folder.isDir()) return kInvalidFilename;
  if (output.exists() || output.isSymLink()) {
    // Only a regular file or a link is made way for, never the pack.
    if (!output.isSymLink() && !output.isFile()) return kFileAccessDenied;
    const std::optional<os::FileIdentity> pack = IdentityOf(pack_path);
    if (pack && IdentityOf(output_path) == pack) return kFileAccessDenied;
    if (!output.isSymLink() && !output.isWritable()) return kFileAccessDenied;
  }
  if (!folder.isWritable()) return kFileAccessDenied;
  return 0;
}

int ReadRefusalCode(const std::string& path) {
  const os::OpenedFile opened = os::OpenRegularFileForReading(path);
  if (opened.code == 0) os::CloseFileQuietly(opened.handle);
  return opened.code;
}

}  // namespace kestrix::app

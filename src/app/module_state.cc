/*
 * Defines the shared variables once and puts all four back to their start values together.
 */
#include "app/module_state.h"

namespace kestrix::app {

QString PackFileName;
FileRecord PackFile;
std::int32_t FirstImageOffset = 0;
QString ListedPackName;

void ResetModuleState() {
  PackFileName.clear();
  PackFile.Bind(std::string());
  FirstImageOffset = 0;
  ListedPackName.clear();
}

}  // namespace kestrix::app

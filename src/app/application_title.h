// The application title: the caption of the error and information boxes.
#ifndef KESTRIX_APP_APPLICATION_TITLE_H_
#define KESTRIX_APP_APPLICATION_TITLE_H_

#include <QString>

namespace kestrix::app {

// The title made from a program file: its name after the last folder
// separator, cut before its first ".", with every character after the first
// in lower case ("TOOL.EXE" gives "Tool", "/usr/bin/kestrix" gives "kestrix").
QString TitleFromProgramFile(const QString& program_file);

// The title of the running program.
QString ApplicationTitle();

}  // namespace kestrix::app

#endif  // KESTRIX_APP_APPLICATION_TITLE_H_

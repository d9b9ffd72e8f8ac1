// The program icon, drawn from the SVG compiled into the program.
#ifndef KESTRIX_APP_KESTRIX_ICON_H_
#define KESTRIX_APP_KESTRIX_ICON_H_

#include <QIcon>

namespace kestrix::app {

// The icon at the sizes window managers and task bars ask for; a null icon
// if the picture cannot be read.
QIcon KestrixIcon();

}  // namespace kestrix::app

#endif  // KESTRIX_APP_KESTRIX_ICON_H_

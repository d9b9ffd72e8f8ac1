// Room for what Qt's views keep per row. Qt cannot report memory it does
// not get (it crashes instead), so the window asks for it first, as the
// program's own memory with a margin, and gives it back at once.
#ifndef KESTRIX_APP_VIEW_ROOM_H_
#define KESTRIX_APP_VIEW_ROOM_H_

#include <cstddef>

namespace kestrix::app {

// Whether a table view can have the memory it needs to lay out rows: its
// row header keeps the height of each line, 8 bytes in one array that Qt
// grows to a power of two in bytes, so it may take twice what the rows
// need; it is asked for twice more than that, and beside it room for what
// laying out and drawing the rows take.
bool ViewHasRoomFor(int rows);

// Whether a selection model can have the memory for ranges selection
// ranges (two persistent indexes each, with their entries in the model's
// table of them).
bool SelectionHasRoomFor(std::size_t ranges);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_VIEW_ROOM_H_

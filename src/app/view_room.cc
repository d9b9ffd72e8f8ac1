#include "app/view_room.h"

#include <memory>
#include <new>

namespace kestrix::app {
namespace {

constexpr std::size_t kViewBytesPerRow = 8;
constexpr std::size_t kViewRoomPerRow = 4 * kViewBytesPerRow;
constexpr std::size_t kViewRoomBeside = std::size_t{8} << 20;
// Two persistent indexes of some 40 bytes each and their two hash entries,
// with a margin.
constexpr std::size_t kSelectionRoomPerRange = 512;

bool HasRoom(std::size_t bytes) {
  const std::unique_ptr<char[]> room(new (std::nothrow) char[bytes]);
  return room != nullptr;
}

}  // namespace

bool ViewHasRoomFor(int rows) {
  return HasRoom(kViewRoomPerRow * static_cast<std::size_t>(rows) + kViewRoomBeside);
}

bool SelectionHasRoomFor(std::size_t ranges) {
  return HasRoom(kSelectionRoomPerRange * ranges + kViewRoomBeside);
}

}  // namespace kestrix::app

// The games the DATs know in the multicart image of a listed row, which
// kestrix-cli info counts ("holds_games"), for the properties view.
#ifndef KESTRIX_APP_ROW_HELD_GAMES_H_
#define KESTRIX_APP_ROW_HELD_GAMES_H_

#include <optional>
#include <string>
#include <vector>

#include "app/command_state.h"
#include "common/game_list.h"

namespace kestrix::app {

// Their names, each once. None without DATs, for a row without an image, and for an image that is
// no multicart; the image is read from wherever the rows came from (a pack
// or a file on disk, an archive's pack or its images), cut where the next
// listed image starts. Raises what reading it raises.
std::optional<std::vector<std::string>> RowHeldGames(CommandState& state, const GameList& list,
                                                     int index);

}  // namespace kestrix::app

#endif  // KESTRIX_APP_ROW_HELD_GAMES_H_

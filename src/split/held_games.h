// How many games the DATs know in a multicart image, for a front end that
// describes images (info, the window's Properties) rather than splitting
// them.
#ifndef KESTRIX_SPLIT_HELD_GAMES_H_
#define KESTRIX_SPLIT_HELD_GAMES_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "split/multicart_search.h"

namespace kestrix {

class DatLibrary;
class FileRecord;

class HeldGames {
 public:
  // dats is held by the caller for the object's life.
  explicit HeldGames(const DatLibrary& dats);
  ~HeldGames();
  HeldGames(const HeldGames&) = delete;
  HeldGames& operator=(const HeldGames&) = delete;

  // The games told apart (SearchMulticart) in the iNES file bound to file,
  // when it is a multicart (LooksLikeMulticart); none for any other image.
  // The file is opened for the call and closed on every way out.
  Result<std::optional<int>> In(FileRecord& file);
  // The names of those games, each once, in the order the search finds
  // them; none for an image that is no multicart.
  Result<std::optional<std::vector<std::string>>> NamesIn(FileRecord& file);

 private:
  struct State;
  // The search of the multicart bound to file; none for another image.
  std::optional<MulticartSearch> Search(FileRecord& file);

  const DatLibrary& dats_;
  // Made at the first multicart: the index and the room for its bytes.
  std::unique_ptr<State> state_;
};

}  // namespace kestrix

#endif  // KESTRIX_SPLIT_HELD_GAMES_H_

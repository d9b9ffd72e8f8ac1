// Which games of the loaded DATs a collection holds: every entry an image
// matches is had, and each game is had, partly had, missing, or unavailable
// when every ROM of it is one that was never dumped.
#ifndef KESTRIX_COLLECTION_COLLECTION_AUDIT_H_
#define KESTRIX_COLLECTION_COLLECTION_AUDIT_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_library.h"

namespace kestrix {

struct ImageDescription;

enum class GameStatus { kHave, kPartial, kMissing, kUnavailable };

// "have", "partial", "missing", "unavailable".
std::string_view GameStatusWord(GameStatus status);

struct AuditedRom {
  DatRom rom;
  // A ROM marked nodump is never required.
  bool required = true;
  // Where it was found first ("PACK row 3", a file); null when it was not.
  const std::string* source = nullptr;
};

struct AuditedGame {
  std::size_t dat_index = 0;
  DatGame game;
  GameStatus status = GameStatus::kMissing;
  std::vector<AuditedRom> roms;
};

// The games of one DAT, counted by what became of them.
struct AuditSummary {
  std::size_t games = 0;
  std::size_t have = 0;
  std::size_t partial = 0;
  std::size_t missing = 0;
  std::size_t unavailable = 0;
};

class CollectionAudit {
 public:
  // dats is held by the caller for the audit's life.
  explicit CollectionAudit(const DatLibrary& dats);

  const DatLibrary& Dats() const { return dats_; }

  // Every DAT entry the description's image matches (dat and
  // other_matches) is had at source, unless found before.
  void Found(const ImageDescription& description, const std::string& source);
  // The entry match names is had at source, unless found before.
  void FoundEntry(const DatMatch& match, const std::string& source) { Mark(match, source); }

  // An input of the audit could not be read, or not to its end: a game not
  // found may be in it, so no game is known to be missing or partly had.
  void InputNotRead() { all_inputs_read_ = false; }
  bool AllInputsRead() const { return all_inputs_read_; }
  // Whether the game's status is known: always for have and unavailable;
  // for missing and partial only when every input was read.
  bool StatusKnown(const AuditedGame& game) const;

  // Calls visit for every game of every DAT, DATs in the order loaded and
  // games in DAT order. The game lives only for the call.
  void ForEachGame(const std::function<void(const AuditedGame&)>& visit) const;

  // One summary per DAT, in order.
  std::vector<AuditSummary> Summaries() const;

 private:
  void Mark(const DatMatch& match, const std::string& source);

  const DatLibrary& dats_;
  bool all_inputs_read_ = true;
  // Per DAT, per ROM: where it was found first.
  std::vector<std::vector<std::optional<std::string>>> sources_;
};

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_COLLECTION_AUDIT_H_

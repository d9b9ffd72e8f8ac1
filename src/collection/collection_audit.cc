#include "collection/collection_audit.h"

#include "ident/image_description.h"

namespace kestrix {

std::string_view GameStatusWord(GameStatus status) {
  switch (status) {
    case GameStatus::kHave:
      return "have";
    case GameStatus::kPartial:
      return "partial";
    case GameStatus::kUnavailable:
      return "unavailable";
    case GameStatus::kMissing:
      break;
  }
  return "missing";
}

// Makes one empty slot per ROM. Mark and ForEachGame index these without a bounds check, so the
// library must not change its DATs or ROMs afterwards.
CollectionAudit::CollectionAudit(const DatLibrary& dats) : dats_(dats) {
  sources_.reserve(dats.Dats().size());
  for (const DatFile& dat : dats.Dats()) sources_.emplace_back(dat.Roms().size());
}

// The first source wins: a second copy found later leaves the slot as it is.
void CollectionAudit::Mark(const DatMatch& match, const std::string& source) {
  std::optional<std::string>& found = sources_[match.dat_index][match.rom_index];
  if (!found) found = source;
}

void CollectionAudit::Found(const ImageDescription& description, const std::string& source) {
  if (description.dat) Mark(*description.dat, source);
  for (const DatMatch& match : description.other_matches) Mark(match, source);
}

// Further reading can only add finds, so "have" and "unavailable" hold even when an input went
// unread, while "partial" and "missing" might have turned out better.
bool CollectionAudit::StatusKnown(const AuditedGame& game) const {
  if (all_inputs_read_) return true;
  return game.status == GameStatus::kHave || game.status == GameStatus::kUnavailable;
}

void CollectionAudit::ForEachGame(const std::function<void(const AuditedGame&)>& visit) const {
  AuditedGame audited;
  for (std::size_t d = 0; d < dats_.Dats().size(); ++d) {
    const DatFile& dat = dats_.Dats()[d];
    audited.dat_index = d;
    for (const DatGame& game : dat.Games()) {
      audited.game = game;
      audited.roms.clear();
      std::size_t required = 0;
      std::size_t had = 0;
      for (std::size_t r = game.first_rom; r < game.first_rom + game.rom_count; ++r) {
        const DatRom rom = dat.RomAt(r);
        const std::optional<std::string>& source = sources_[d][r];
        const bool is_required = rom.status != "nodump";
        audited.roms.push_back({rom, is_required, source ? &*source : nullptr});
        required += is_required ? 1 : 0;
        had += is_required && source ? 1 : 0;
      }
      if (required == 0) {
        audited.status = GameStatus::kUnavailable;
      } else if (had == required) {
        audited.status = GameStatus::kHave;
      } else {
        audited.status = had > 0 ? GameStatus::kPartial : GameStatus::kMissing;
      }
      visit(audited);
    }
  }
}

std::vector<AuditSummary> CollectionAudit::Summaries() const {
  // Sized by DAT up front, so a DAT without games still has its entry.
  std::vector<AuditSummary> summaries(dats_.Dats().size());
  ForEachGame([&](const AuditedGame& game) {
    AuditSummary& summary = summaries[game.dat_index];
    ++summary.games;
    switch (game.status) {
      case GameStatus::kHave:
        ++summary.have;
        break;
      case GameStatus::kPartial:
        ++summary.partial;
        break;
      case GameStatus::kMissing:
        ++summary.missing;
        break;
      case GameStatus::kUnavailable:
        ++summary.unavailable;
        break;
    }
  });
  return summaries;
}

}  // namespace kestrix

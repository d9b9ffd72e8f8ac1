// The DAT of what a collection still lacks: a fixdat, which ROM managers
// use to find the missing ROMs.
#ifndef KESTRIX_COLLECTION_FIXDAT_H_
#define KESTRIX_COLLECTION_FIXDAT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "common/result.h"

namespace kestrix {

class CollectionAudit;

// The fixdat as Logiqx XML: a header named "NAME (fixdat)", NAME the DATs'
// names joined by ", ", with version and author as given, and every game
// that is partly had or missing, each with only the ROMs it still needs
// (never a ROM marked nodump), as the DAT lists them. With dat_index, of
// that DAT alone. Fails as WriteLogiqxDat does.
Result<std::string> WriteFixdat(const CollectionAudit& audit, const std::string& version,
                                const std::string& author,
                                std::optional<std::size_t> dat_index = std::nullopt);

}  // namespace kestrix

#endif  // KESTRIX_COLLECTION_FIXDAT_H_

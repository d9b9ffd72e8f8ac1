// Arbitrary text as a Logiqx XML DAT, read by its reader and by ParseDat,
// which tells the formats apart and names the DAT. Both must hold to what
// stays true of every DAT (dat_checks.h), nested past the readers' limit
// and with memory running out too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dat/dat_loader.h"
#include "dat/logiqx_reader.h"
#include "dat_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix;
  using namespace kestrix::fuzz;
  const std::string path = "dats/fuzzed.xml";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDatParse(text, path, ParseLogiqxDat, false);
  CheckDatParse(text, path, ParseDat, true);
  CheckPiecesParseAsWhole(text, path);
  CheckNestingRefused(text, path, DatFormat::kLogiqx);
  CheckMemoryRunningOut(text, path);
  return 0;
}

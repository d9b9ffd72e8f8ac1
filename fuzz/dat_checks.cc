#include "dat_checks.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "allocation_budget.h"
#include "common/errors.h"
#include "common/failure.h"
#include "common/result.h"
#include "dat/dat_loader.h"
#include "dat/dat_piece_parser.h"
#include "fuzz_support.h"

namespace kestrix::fuzz {
namespace {

// The most a failure's detail may hold: its own words and up to two values
// echoed from the file, each cut to kEchoedValueLimit bytes.
constexpr std::size_t kLongestDetail = 2 * kEchoedValueLimit + 100;

bool IsLowerHex(std::string_view text, std::size_t digits) {
  return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The lines of text as either format counts them: a line break is "\n",
// "\r\n" or a lone "\r" (XML's rule), so this is at least every count.
// Whether detail holds a run of text longer than a value may be echoed. A
// run may be longer than the value by the message's own words around it
// where the text has the same bytes there (a space before a word, a value
// that goes on with "..." where it is cut): up to 32 bytes more are let
// pass, which no message has, so an echo cut short is never taken for one
// that was not, and one that was not is found once it is that much longer.
bool EchoesTooMuch(std::string_view detail, std::string_view text) {
  constexpr std::size_t kRun = kEchoedValueLimit + 32 + 1;
  for (std::size_t at = 0; at + kRun <= detail.size(); ++at) {
    if (text.find(detail.substr(at, kRun)) != std::string_view::npos) return true;
  }
  return false;
}

int MostLines(std::string_view text) {
  const auto breaks =
      std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
  return static_cast<int>(std::min<std::int64_t>(breaks + 1, INT32_MAX));
}

void CheckRoms(const DatFile& dat) {
  const DatItems<DatRom> roms = dat.Roms();
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < roms.size(); ++i) {
    const DatRom rom = roms[i];
    const int row = static_cast<int>(i + 1);
    RequireRow(rom.crc32.empty() || IsLowerHex(rom.crc32, 8), row,
               "a CRC-32 that is not 8 lower-case hex digits");
    RequireRow(rom.md5.empty() || IsLowerHex(rom.md5, 32), row,
               "an MD5 that is not 32 lower-case hex digits");
    RequireRow(rom.sha1.empty() || IsLowerHex(rom.sha1, 40), row,
               "a SHA-1 that is not 40 lower-case hex digits");
    RequireRow(rom.sha256.empty() || IsLowerHex(rom.sha256, 64), row,
               "a SHA-256 that is not 64 lower-case hex digits");
    RequireRow(rom.size >= -1, row, "a negative size other than none");
    // A ROM never dumped has no checksums to be found by.
    const DatKey key = rom.status == "nodump" ? DatKey::kCount : KeyOf(rom);
    if (key == DatKey::kCount) continue;
    // Every ROM with a key is found by it, with its own size, among the
    // others that share it, and its size is known to be worth hashing.
    found.clear();
    dat.Find(key, HashOf(rom, key), rom.size, found);
    RequireRow(std::find(found.begin(), found.end(), i) != found.end(), row,
               "a ROM is not found by the checksum it is indexed by");
    for (const std::size_t other : found) {
      RequireRow(other < roms.size() && HashOf(roms[other], key) == HashOf(rom, key), row,
                 "a ROM is found along with one whose checksum differs");
    }
    RequireRow(dat.MayHaveSize(key, rom.size), row, "a ROM's size is not known to its index");
  }
}

}  // namespace

void CheckDatParse(std::string_view text, const std::string& path, DatParser parse, bool named) {
  try {
    const DatFile dat = parse(text, path);
    if (named) Require(!dat.Name().empty(), "a DAT without a name");
    CheckRoms(dat);
  } catch (const Exception& e) {
    const Failure& failure = e.failure();
    Require(failure.kind == FailureKind::kBadDat,
            "a DAT raised a failure other than kBadDat: " + Describe(failure));
    Require(failure.path == path, "a DAT's failure names another file");
    Require(failure.line >= 1 && failure.line <= MostLines(text),
            "a DAT's failure is on line " + std::to_string(failure.line) + " of a text of " +
                std::to_string(MostLines(text)) + " lines");
    Require(!failure.detail.empty(), "a DAT's failure does not say what is wrong");
    Require(failure.detail.size() <= kLongestDetail && !EchoesTooMuch(failure.detail, text),
            "a DAT's failure echoes more of the file than a value cut short: " +
                failure.detail.substr(0, 300));
  }
}

namespace {

// What a parse came to: the DAT's games and ROMs, or the failure's words.
std::string Outcome(const std::function<DatFile()>& parse) {
  try {
    const DatFile dat = parse();
    std::string text = dat.Name() + "\n";
    for (const DatGame& game : dat.Games()) {
      text += "game " + std::string(game.name) + " " + std::to_string(game.rom_count) + "\n";
    }
    for (const DatRom& rom : dat.Roms()) {
      text += "rom " + std::string(rom.game) + "/" + std::string(rom.name) + " " +
              std::to_string(rom.size) + " " + std::string(rom.crc32) + std::string(rom.md5) +
              std::string(rom.sha1) + std::string(rom.sha256) + " " + std::string(rom.status) +
              "\n";
    }
    return text;
  } catch (const Exception& e) {
    // Expat words some faults by where a piece ended (junk after the root
    // element cut inside a token reads as an invalid token): the file is
    // refused either way, at the same line, which is what is compared.
    const std::string told = Describe(e.failure());
    return "failure " + told.substr(0, told.find(": "));
  }
}

}  // namespace

void CheckPiecesParseAsWhole(std::string_view text, const std::string& path) {
  const std::string whole = Outcome([&] { return ParseDat(text, path); });
  const std::string pieces = Outcome([&] {
    DatStream stream(path);
    std::string_view rest = text;
    for (std::size_t at = 0; !rest.empty(); ++at) {
      // Piece lengths from the bytes themselves: mostly short, now and then
      // long, so that every kind of token is cut somewhere.
      const auto byte = static_cast<unsigned char>(text[at % text.size()]);
      const std::size_t length = std::min<std::size_t>(
          rest.size(), byte % 8 == 0 ? 64 * 1024 : static_cast<std::size_t>(byte % 13 + 1));
      stream.Feed(rest.substr(0, length));
      rest.remove_prefix(length);
    }
    return stream.Finish();
  });
  Require(whole == pieces, "a DAT fed in pieces reads otherwise than whole:\n" +
                               whole.substr(0, 300) + "\nagainst\n" + pieces.substr(0, 300));
}

namespace {

// What opens one level of nesting, picked by a byte: the element names and
// keys the readers give a meaning to at some depth, and one they do not.
constexpr std::string_view kLogiqxOpenings[] = {"<game name=\"g\">",
                                                "<machine name=\"m\">",
                                                "<header>",
                                                "<name>",
                                                "<rom name=\"r\" size=\"1\" crc=\"01234567\"/><a>",
                                                "<a b=\"c\">"};
constexpr std::string_view kClrmameproOpenings[] = {"game (", "rom (", "name (", "x ("};

// The nesting that goes one level past the limit, and the line its last
// opening is on.
struct Nesting {
  std::string text;
  int last_line = 1;
};

Nesting NestingPastLimit(std::string_view bytes, DatFormat format) {
  Nesting nesting;
  const bool logiqx = format == DatFormat::kLogiqx;
  // Logiqx's root element is the first level and must be <datafile>.
  if (logiqx) nesting.text = "<datafile>";
  const int levels = (logiqx ? kDeepestElement : kDeepestGroup) + 1;
  for (int level = logiqx ? 1 : 0; level < levels; ++level) {
    const auto byte = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[level % bytes.size()]);
    // Line breaks as both readers count them: "\n", and "\r\n" as one.
    if (byte & 0x10) {
      nesting.text += byte & 0x20 ? "\r\n" : "\n";
      ++nesting.last_line;
    } else {
      nesting.text += ' ';
    }
    if (logiqx) {
      nesting.text += kLogiqxOpenings[byte % std::size(kLogiqxOpenings)];
    } else {
      nesting.text += kClrmameproOpenings[byte % std::size(kClrmameproOpenings)];
    }
  }
  return nesting;
}

}  // namespace

void CheckNestingRefused(std::string_view text, const std::string& path, DatFormat format) {
  Nesting nesting = NestingPastLimit(text, format);
  const int last_line = nesting.last_line;
  const std::string nested = std::move(nesting.text) + std::string(text);
  try {
    ParseDat(nested, path);
    Broken("a DAT nested past the limit was read");
  } catch (const Exception& e) {
    const Failure& failure = e.failure();
    Require(failure.kind == FailureKind::kBadDat && failure.detail == "nested too deeply",
            "a DAT nested past the limit was refused otherwise: " + Describe(failure));
    Require(failure.line == last_line, "a DAT nested past the limit was refused on line " +
                                           std::to_string(failure.line) + ", not " +
                                           std::to_string(last_line));
  }
  CheckPiecesParseAsWhole(nested, path);
}

void CheckMemoryRunningOut(std::string_view text, const std::string& path) {
  const auto parse = [&] { return ParseDat(text, path); };
  std::uint64_t needed = 0;
  {
    const AllocationBudget counted;
    (void)Capture(parse);
    needed = counted.Asked();
  }
  if (needed == 0) return;
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  // Memory that runs out for good somewhere, at the end, and for one
  // allocation elsewhere (later ones, such as the failure's own words,
  // find room again).
  const struct {
    std::uint64_t allowed;
    Shortage shortage;
  } runs[] = {{hash % needed, Shortage::kEveryLater},
              {needed - 1, Shortage::kEveryLater},
              {(hash >> 32) % needed, Shortage::kThatOneOnly}};
  for (const auto& [allowed, shortage] : runs) {
    std::optional<Result<DatFile>> outcome;
    {
      const AllocationBudget budget(allowed, shortage);
      outcome.emplace(Capture(parse));
    }
    const std::string where = "allocation " + std::to_string(allowed + 1) + " of " +
                              std::to_string(needed) +
                              (shortage == Shortage::kThatOneOnly ? " (that one only)" : "");
    Require(!outcome->ok(), "a DAT was read whole though memory ran out at " + where);
    Require(
        outcome->failure().kind == FailureKind::kOutOfMemory,
        "memory that ran out at " + where + " ended otherwise: " + Describe(outcome->failure()));
  }
}

}  // namespace kestrix::fuzz

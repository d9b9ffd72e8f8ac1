// DATs loaded a second time from the cache: the same answers as a parse,
// and a parse again whenever the DAT or the entry cannot be trusted.
#include "dat/dat_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/cache_entry.h"
#include "dat/dat_cache_format.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "support/dat_text.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace kestrix {
namespace {

using testing::TempDir;

constexpr char kHeader[] = "4E 45 53 1A 02 01 01 00 00 00 00 00 00 00 00 00";

// A No-Intro-style headered DAT: headered entries, a multi-ROM game, an
// empty game, a ROM with no size, a nodump, a CRC-32 alone, names with
// bytes beyond ASCII (and, in the text DAT, not UTF-8 at all).
std::string HeaderedLogiqx() {
  return testing::LogiqxDat(
      "Nintendo - NES (Headered)",
      {{"Alpha (World)",
        {{"Alpha (World).nes", std::string("size=\"40976\" crc=\"0A1B2C3D\" sha1=\"") +
                                   std::string(40, 'a') + "\" header=\"" + kHeader + "\""}}},
       {"Beta \xC3\xA9\xE2\x80\xAE\t&lt;&amp; Co",
        {{"Beta 1.nes", "size=\"16400\" crc=\"11111111\" md5=\"" + std::string(32, 'b') + "\""},
         {"Beta 2.nes", "crc=\"22222222\" sha256=\"" + std::string(64, 'c') + "\""}}},
       {"Empty", {}},
       {"Lost", {{"Lost.nes", "size=\"8192\" crc=\"00000000\" status=\"nodump\""}}},
       {"Weak", {{"Weak.nes", "crc=\"33333333\""}}},
       {"Gamma",
        {{"Gamma.nes", "size=\"24592\" crc=\"44444444\" status=\"baddump\" header=\"" +
                           std::string(kHeader) + "\""}}},
       {"Alpha (World)", {{"Again.nes", "size=\"16\" crc=\"55555555\""}}, "machine"}});
}

std::string Clrmamepro() {
  return testing::ClrmameproDat(
      "Text Set",
      {{"One \x80\x81", {{"One.nes", "size 16 crc 12345678 sha1 " + std::string(40, 'd')}}},
       {"Two", {{"Two.nes", "size 32 crc 9abcdef0"}}}});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Sets a file's modification time, in nanoseconds.
void SetModified(const std::string& path, std::int64_t ns) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1'000'000'000, ns % 1'000'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::int64_t Modified(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Everything a library answers, as text.
std::string Answers(const DatLibrary& library) {
  std::string out;
  for (const DatFile& dat : library.Dats()) {
    out += "dat " + dat.Name() + " passed " + std::to_string(dat.PassedOver()) + "\n";
    for (const DatGame& game : dat.Games()) {
      out += " game " + std::string(game.name) + " " + std::to_string(game.first_rom) + "+" +
             std::to_string(game.rom_count) + "\n";
    }
    for (const DatRom& rom : dat.Roms()) {
      const OwnedDatRom own = OwnedDatRom::CopyOf(rom);
      out += " rom " + own.game + "|" + own.name + "|" + std::to_string(rom.size) + "|" +
             own.crc32 + "|" + own.sha1 + "|" + own.md5 + "|" + own.sha256 + "|" + own.status +
             "|" + own.header + "\n";
      for (DatKey key : {DatKey::kSha1, DatKey::kSha256, DatKey::kMd5, DatKey::kCrc32}) {
        std::vector<std::size_t> found;
        dat.Find(key, HashOf(rom, key), rom.size, found);
        out += "  found";
        for (std::size_t index : found) out += " " + std::to_string(index);
        out += dat.MayHaveSize(key, rom.size) ? " sized\n" : "\n";
      }
      for (const DatFile::GivenHeader& header : dat.HeadersOfSize(rom.size)) {
        out += "  header " + std::to_string(header.crc32) + "\n";
      }
      if (rom.crc32.size() == 8) {
        std::vector<std::size_t> found;
        dat.FindHeadered(
            rom.size, static_cast<std::uint32_t>(std::stoul(std::string(rom.crc32), nullptr, 16)),
            found);
        out += "  headered " + std::to_string(found.size()) + "\n";
      }
    }
  }
  return out;
}

class DatCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* const scratch = std::getenv("XDG_CACHE_HOME");
    kept_ = scratch != nullptr ? scratch : "";
    ::setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
    ::unsetenv("KESTRIX_NO_CACHE");
  }
  // The test program's own scratch cache again, for the tests after.
  void TearDown() override { ::setenv("XDG_CACHE_HOME", kept_.c_str(), 1); }

  // The library LoadSource makes of path; no failure expected.
  static std::string Loaded(const std::string& path) {
    DatLibrary library;
    const std::vector<Failure> failures = library.LoadSource(path);
    EXPECT_TRUE(failures.empty()) << Describe(failures.front());
    return Answers(library);
  }

  static std::string Parsed(const std::string& path) {
    ::setenv("KESTRIX_NO_CACHE", "1", 1);
    std::string answers = Loaded(path);
    ::unsetenv("KESTRIX_NO_CACHE");
    return answers;
  }

  std::string EntryPath() const {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("cache/kestrix"))) {
      entries.push_back(entry.path().string());
    }
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? std::string() : entries.front();
  }

  // Makes the entry written for path trusted: the DAT's times lie well
  // before it.
  void Settle(const std::string& path) {
    SetModified(EntryPath(), Modified(path) + 10'000'000'000);
  }

  // Rewrites the entry so that its first DAT is called name: a load that
  // gives that name read the entry.
  void Rename(const std::string& name) {
    const std::string entry_path = EntryPath();
    const std::vector<unsigned char> entry = ReadBytes(entry_path);
    const std::int64_t written = Modified(entry_path);
    // The key is what follows the fixed header up to the payload.
    const std::size_t key_length = entry[12] | entry[13] << 8 | entry[14] << 16 | entry[15] << 24;
    const std::vector<unsigned char> key(
        entry.begin() + kCacheEntryHeaderSize,
        entry.begin() + static_cast<std::ptrdiff_t>(kCacheEntryHeaderSize + key_length));
    const std::vector<unsigned char> payload(
        entry.begin() + static_cast<std::ptrdiff_t>(CachePayloadOffset(key_length)), entry.end());
    std::optional<std::vector<DatFile>> dats = DecodeCachedDats(payload);
    ASSERT_TRUE(dats.has_value());
    dats->front().SetName(name);
    const CacheKind kind{std::string_view(reinterpret_cast<const char*>(entry.data()), 8),
                         static_cast<std::uint32_t>(entry[8] | entry[9] << 8)};
    WriteBytes(entry_path, MakeCacheEntry(kind, key, *EncodeCachedDats(*dats)));
    SetModified(entry_path, written);
  }

  static std::string FirstName(const std::string& path) {
    DatLibrary library;
    (void)library.LoadSource(path);
    return library.Dats().empty() ? std::string() : library.Dats().front().Name();
  }

  TempDir dir_;
  std::string kept_;
};

TEST_F(DatCacheTest, AnEntryAnswersAsTheParseOfEveryKindOfDat) {
  const std::string logiqx = dir_.File("headered.xml");
  const std::string text = dir_.File("set.dat");
  const std::string nameless = dir_.File("No Header Name.dat");
  const std::string zip = dir_.File("dats.zip");
  WriteText(logiqx, HeaderedLogiqx());
  WriteText(text, Clrmamepro());
  WriteText(nameless, "game ( name a rom ( name a.nes size 1 crc 01 ) )\n");
  testing::WriteZip(zip, {{"a.xml", HeaderedLogiqx()}, {"Inner Name.dat", "game ( name b )\n"}});
  for (const std::string& path : {logiqx, text, nameless, zip}) {
    std::filesystem::remove_all(dir_.File("cache"));
    const std::string parsed = Parsed(path);
    ASSERT_NE(parsed.find("rom "), std::string::npos) << path;
    EXPECT_EQ(Loaded(path), parsed) << path;  // parsed, and the entry written
    Settle(path);
    EXPECT_EQ(Loaded(path), parsed) << path;  // from the entry
    Rename("From the entry");
    EXPECT_EQ(FirstName(path), "From the entry") << path;
  }
}

TEST_F(DatCacheTest, TheEntryIsPrivateAndNothingIsKeptWhenTheUserSaysSo) {
  const std::string path = dir_.File("set.dat");
  WriteText(path, Clrmamepro());
  ::setenv("KESTRIX_NO_CACHE", "1", 1);
  Loaded(path);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("cache")));
  ::setenv("KESTRIX_NO_CACHE", "0", 1);
  Loaded(path);
  struct stat folder;
  struct stat entry;
  ASSERT_EQ(::stat(dir_.File("cache/kestrix").c_str(), &folder), 0);
  ASSERT_EQ(::stat(EntryPath().c_str(), &entry), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(entry.st_mode & 0777, 0600u);
}

TEST_F(DatCacheTest, ADatChangedInPlaceIsParsedAgain) {
  const std::string path = dir_.File("set.dat");
  WriteText(path, Clrmamepro());
  Loaded(path);
  Settle(path);
  const std::int64_t before = Modified(path);
  // The same size, another name, one second later.
  std::string changed = Clrmamepro();
  changed.replace(changed.find("Text Set"), 8, "Next Set");
  WriteText(path, changed);
  SetModified(path, before + 1'000'000'000);
  EXPECT_EQ(FirstName(path), "Next Set");
  EXPECT_EQ(Loaded(path), Parsed(path));
}

TEST_F(DatCacheTest, AnEntryWrittenNoLaterThanTheDatChangedIsNotTrusted) {
  const std::string path = dir_.File("set.dat");
  WriteText(path, Clrmamepro());
  Loaded(path);
  Rename("From the entry");
  // The entry's write and the DAT's change at the same moment: the DAT may
  // have changed after it.
  SetModified(EntryPath(), Modified(path));
  EXPECT_EQ(FirstName(path), "Text Set");
  Settle(path);
  Rename("From the entry");
  EXPECT_EQ(FirstName(path), "From the entry");

  // A time in whole seconds may be a file system's that keeps no finer one:
  // two seconds are its resolution.
  const std::int64_t second = 1'000'000'000;
  const std::int64_t whole = (Modified(EntryPath()) / second + 20) * second;
  SetModified(path, whole);
  Loaded(path);  // an entry for the DAT as it is now
  const std::int64_t written_after[] = {second / 2, 3 * second / 2, 5 * second / 2};
  for (const std::int64_t after : written_after) {
    // (A load that does not trust the entry writes it anew.)
    Rename("From the entry");
    SetModified(EntryPath(), whole + after);
    EXPECT_EQ(FirstName(path), after < 2 * second ? "Text Set" : "From the entry") << after;
  }
}

TEST_F(DatCacheTest, ADamagedEntryIsParsedOverAndWrittenAnew) {
  const std::string path = dir_.File("headered.xml");
  WriteText(path, HeaderedLogiqx());
  const std::string parsed = Parsed(path);
  Loaded(path);
  const std::vector<unsigned char> whole = ReadBytes(EntryPath());
  struct Damage {
    const char* name;
    std::size_t keep;  // bytes kept
    std::size_t flip;  // byte flipped; past the end for none
  };
  const Damage cases[] = {
      {"empty", 0, SIZE_MAX},
      {"header only", kCacheEntryHeaderSize, SIZE_MAX},
      {"cut short", whole.size() - 1, SIZE_MAX},
      {"magic", whole.size(), 0},
      {"version", whole.size(), 8},
      {"payload length", whole.size(), 16},
      {"crc", whole.size(), 24},
      {"key", whole.size(), kCacheEntryHeaderSize + 3},
      {"payload", whole.size(), whole.size() - 5},
  };
  for (const Damage& damage : cases) {
    std::vector<unsigned char> bytes(whole.begin(),
                                     whole.begin() + static_cast<std::ptrdiff_t>(damage.keep));
    if (damage.flip < bytes.size()) bytes[damage.flip] ^= 0x40;
    WriteBytes(EntryPath(), bytes);
    Settle(path);
    EXPECT_EQ(Loaded(path), parsed) << damage.name;
    EXPECT_EQ(ReadBytes(EntryPath()).size(), whole.size()) << damage.name;
  }
}

TEST(DatCacheFormatTest, APayloadThatDoesNotAddUpIsRefused) {
  DatFile dat("Set");
  dat.AddGame("A");
  dat.Add(DatRom{.game = "A", .name = "a.nes", .size = 16, .crc32 = "12345678"});
  EXPECT_FALSE(EncodeCachedDats({dat}).has_value());  // not finished
  dat.Finish();
  const std::vector<unsigned char> payload = *EncodeCachedDats({dat});
  ASSERT_TRUE(DecodeCachedDats(payload).has_value());
  for (std::size_t keep = 0; keep < payload.size(); ++keep) {
    EXPECT_FALSE(DecodeCachedDats(std::span(payload).first(keep)).has_value()) << keep;
  }
  std::vector<unsigned char> longer = payload;
  longer.push_back(0);
  EXPECT_FALSE(DecodeCachedDats(longer).has_value());
  // The game count (the DAT's seventh number, after the mark and the DAT
  // count) says two games.
  std::vector<unsigned char> more_games = payload;
  more_games[16 + 6 * 8] = 2;
  EXPECT_FALSE(DecodeCachedDats(more_games).has_value());
}

// Where the arrays of a payload's first DAT start, restated from the
// layout dat_cache_format.h gives.
struct Places {
  std::uint64_t Word(std::size_t at) const {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes->data() + at, 8);
    return value;
  }
  explicit Places(const std::vector<unsigned char>& payload) : bytes(&payload) {
    std::size_t at = 16 + 17 * 8 + Word(16);
    name_end = at;
    const auto next = [&](std::uint64_t count, std::size_t record) {
      at = (at + 7) / 8 * 8;
      const std::size_t start = at;
      at += count * record;
      return start;
    };
    const auto head = [&](std::size_t word) { return Word(16 + 8 * word); };
    text = next(head(4), 1);
    roms = next(head(5), sizeof(RomRecord));
    games = next(head(6), sizeof(GameRecord));
    headered = next(head(7), sizeof(HeaderedEntry));
    headers = next(head(8), sizeof(GivenHeader));
    header_sizes = next(head(8), 8);
    for (std::size_t k = 0; k < kDatKeyCount; ++k) entries[k] = next(head(9 + k), 16);
    for (std::size_t k = 0; k < kDatKeyCount; ++k) sizes[k] = next(head(13 + k), 8);
  }
  const std::vector<unsigned char>* bytes;
  std::size_t name_end, text, roms, games, headered, headers, header_sizes;
  std::array<std::size_t, kDatKeyCount> entries{}, sizes{};
};

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

void Swap(std::vector<unsigned char>& bytes, std::size_t a, std::size_t b, std::size_t length) {
  std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(a),
                   bytes.begin() + static_cast<std::ptrdiff_t>(a + length),
                   bytes.begin() + static_cast<std::ptrdiff_t>(b));
}

// A payload whose lengths all add up, with its CRC made anew (as one made
// to do harm would be), is refused wherever a span, an index, a run of
// games or an order is wrong, so that no lookup reads outside the entry.
TEST(DatCacheFormatTest, ArraysThatDoNotHoldTogetherAreRefused) {
  DatFile dat = ParseDat(HeaderedLogiqx(), "headered.xml");
  const std::vector<unsigned char> payload = *EncodeCachedDats({dat});
  ASSERT_TRUE(DecodeCachedDats(payload).has_value());
  const Places at(payload);
  // The places found are the arrays: the first ROM's name, the first
  // game's, the CRC-32 sizes, the two headers' sizes.
  ASSERT_EQ(at.Word(at.roms + 20) & 0xFFFFFFFF, std::string_view("Alpha (World).nes").size());
  ASSERT_EQ(at.Word(at.games + 4) & 0xFFFFFFFF, std::string_view("Alpha (World)").size());
  ASSERT_EQ(at.Word(at.sizes[3]), 16u);
  ASSERT_EQ(at.Word(at.header_sizes), 24592u);
  ASSERT_NE(at.name_end % 8, 0u);
  const std::uint64_t text_size = at.Word(16 + 4 * 8);
  const std::size_t crc32 = static_cast<std::size_t>(DatKey::kCrc32);

  struct Damage {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> apply;
  };
  const Damage cases[] = {
      {"a name longer than the texts", [&](auto& b) { Put32(b, at.roms + 20, 0x7FFFFFFF); }},
      {"a name one byte past the texts",
       [&](auto& b) {
         Put32(b, at.roms + 16, static_cast<std::uint32_t>(text_size));
         Put32(b, at.roms + 20, 1);
       }},
      {"a ROM of another game", [&](auto& b) { Put32(b, at.roms + 8, 1); }},
      {"a record's unused bytes set", [&](auto& b) { Put32(b, at.roms + 12, 1); }},
      {"games that pass over a ROM",
       [&](auto& b) {
         Put32(b, at.games + 16 + 8, static_cast<std::uint32_t>(at.Word(at.games + 16 + 8)) + 1);
       }},
      {"a game's name past the texts",
       [&](auto& b) { Put32(b, at.games, static_cast<std::uint32_t>(text_size)); }},
      {"an index entry past the ROMs", [&](auto& b) { Put32(b, at.entries[0] + 8, 1000); }},
      {"index entries out of order",
       [&](auto& b) { Swap(b, at.entries[crc32], at.entries[crc32] + 16, 16); }},
      {"sizes out of order", [&](auto& b) { Swap(b, at.sizes[crc32], at.sizes[crc32] + 8, 8); }},
      {"headers out of order", [&](auto& b) { Swap(b, at.header_sizes, at.header_sizes + 8, 8); }},
      {"a headered entry past the ROMs", [&](auto& b) { Put32(b, at.headered + 12, 1000); }},
      {"a byte set between the name and the texts", [&](auto& b) { b[at.name_end] = 1; }},
      {"a key beyond the four taking any size", [&](auto& b) { b[16 + 3 * 8] = 1 << 5; }},
      {"another byte order", [&](auto& b) { Swap(b, 0, 7, 1); }},
  };
  for (const Damage& damage : cases) {
    std::vector<unsigned char> bytes = payload;
    damage.apply(bytes);
    ASSERT_NE(bytes, payload) << damage.name;
    EXPECT_FALSE(DecodeCachedDats(bytes).has_value()) << damage.name;
  }

  // Records are read where they lie only from an 8-byte boundary.
  std::vector<unsigned char> shifted(payload.size() + 8);
  auto* const start = reinterpret_cast<unsigned char*>(
      (reinterpret_cast<std::uintptr_t>(shifted.data()) + 8) / 8 * 8 - 4);
  std::copy(payload.begin(), payload.end(), start);
  EXPECT_FALSE(DecodeCachedDats(std::span<const unsigned char>(start, payload.size()), nullptr));
}

// A DAT read back from its entry keeps the entry's bytes: a copy answers
// the same once the library and the entry file are gone.
TEST_F(DatCacheTest, ADatReadBackOutlivesItsLibraryAndItsEntry) {
  const std::string path = dir_.File("headered.xml");
  WriteText(path, HeaderedLogiqx());
  const std::string parsed = Parsed(path);
  Loaded(path);
  Settle(path);
  std::optional<DatFile> kept;
  {
    DatLibrary library;
    ASSERT_TRUE(library.LoadSource(path).empty());
    kept = library.Dats().front();
  }
  std::filesystem::remove_all(dir_.File("cache"));
  DatLibrary again;
  again.Add(*kept);
  kept.reset();
  EXPECT_EQ(Answers(again), parsed);
}

}  // namespace
}  // namespace kestrix

// Collect end to end below the command line: inputs of every form into one
// folder, each file as the DAT describes it, reruns that touch nothing, a
// disk that fills halfway, and outputs that would replace an input.
#include "collect/collect.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "common/file_record.h"
#include "common/whole_file.h"
#include "dat/dat_library.h"
#include "dat/dat_loader.h"
#include "digest/rom_digest.h"
#include "ident/image_description.h"
#include "pack/catalogue_scan.h"
#include "pack_builder/pack_builder.h"
#include "support/dat_text.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"
#include "torrentzip/torrent_zip.h"

namespace kestrix {
namespace {

using testing::Bytes;
namespace fs = std::filesystem;

// Notes every image told and every input that failed.
class NotingObserver : public CollectObserver {
 public:
  ScanHost& PackScan(const std::string& /*path*/) override { return host_; }
  void ImageCollected(const CollectedImage& image) override { images.push_back(image); }
  void InputFailed(const Failure& failure) override { failures.push_back(failure); }

  std::vector<CollectedImage> images;
  std::vector<Failure> failures;

 private:
  ScanHost host_;
};

// An image of the tests without a title block: header and ROM only.
Bytes Rom(int prg, int chr, std::uint32_t seed) {
  return testing::MakeImage(
      {.prg_count = prg, .chr_count = chr, .title_block = std::nullopt, .data_seed = seed});
}

Bytes Body(const Bytes& rom) { return Bytes(rom.begin() + 16, rom.end()); }

std::string Spaced(const Bytes& rom) {
  std::string text;
  for (int i = 0; i < 16; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, i == 15 ? "%02X" : "%02X ", rom[static_cast<std::size_t>(i)]);
    text += hex;
  }
  return text;
}

// A No-Intro style entry: the checksums of the headered ROM and its header.
testing::DatGameText Entry(const std::string& game, const Bytes& rom) {
  const RomHashes hashes = HashRom(rom, {.sha1_headered = true});
  return {game,
          {{game + ".nes", "size=\"" + std::to_string(rom.size()) + "\" crc=\"" +
                               hashes.crc32_headered + "\" sha1=\"" + *hashes.sha1_headered +
                               "\" header=\"" + Spaced(rom) + "\""}}};
}

struct FileStamp {
  std::uint64_t inode = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

std::map<std::string, FileStamp> Stamps(const fs::path& folder) {
  std::map<std::string, FileStamp> stamps;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    struct stat status {};
    stat(entry.path().c_str(), &status);
    stamps[entry.path().filename().string()] = {
        status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
  }
  return stamps;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CollectTest : public ::testing::Test {
 protected:
  CollectTest() {
    // Known to the DAT: a ROM with its right header, one with a wrong header
    // (DiskDude! over bytes 7 to 15), one without a header, one in a zip,
    // one in a pack; a second copy of the first; an image and a file no
    // DAT knows.
    right_ = Rom(1, 1, 11);
    wrong_ = Rom(2, 1, 12);
    bare_ = Rom(1, 0, 13);
    zipped_ = Rom(1, 1, 14);
    packed_ = Rom(1, 1, 15);
    unknown_ = Rom(1, 1, 16);
    const Bytes in_pack_unknown = Rom(1, 1, 17);
    Bytes disk_dude = wrong_;
    const std::string garbage = "DiskDude!";
    std::copy(garbage.begin(), garbage.end(), disk_dude.begin() + 7);

    fs::create_directories(In("sub/deeper"));
    testing::WriteFile(In("Right.nes"), right_);
    testing::PackBuilder pack;
    Bytes titled = packed_;
    titled.resize(titled.size() + 128, 0);
    Bytes titled_unknown = in_pack_unknown;
    titled_unknown.resize(titled_unknown.size() + 128, 0);
    pack.Name("PACKED").Name("STRANGER").EndRecord().Gap(20).Raw(titled).Raw(titled_unknown);
    pack.WriteTo(In("pack.bin"));
    testing::WriteFile(In("sub/Bad header.nes"), disk_dude);
    testing::WriteFile(In("sub/Bare.unh"), Body(bare_));
    testing::WriteFile(In("sub/deeper/Right copy.nes"), right_);
    testing::WriteFile(In("sub/deeper/Stranger.nes"), unknown_);
    testing::WriteFile(In("sub/deeper/notes.txt"), Bytes{'h', 'i'});
    testing::WriteZip(In("sub/roms.zip"),
                      {{"Zipped.nes", std::string(zipped_.begin(), zipped_.end())}});

    dat_path_ = dir_.File("set.dat");
    std::vector<testing::DatGameText> games = {
        Entry("Right (World)", right_),   Entry("Wrong (World)", wrong_),
        Entry("Bare (World)", bare_),     Entry("Zipped (World)", zipped_),
        Entry("Packed (World)", packed_), Entry("Missing (World)", Rom(1, 1, 99))};
    testing::WriteFile(dat_path_, AsBytes(testing::LogiqxDat("Test - NES (Headered)", games)));
    dats_.Add(LoadDat(dat_path_));
  }

  static Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
  std::string In(const std::string& name) const { return dir_.File("in/" + name); }
  std::string Out(const std::string& name = {}) const {
    return name.empty() ? dir_.File("out") : dir_.File("out/" + name);
  }

  Result<CollectReport> Run(NotingObserver& observer, HeaderChoice header = HeaderChoice::kDat,
                            const std::string& unknown = {}, const std::string& fixdat = {},
                            std::vector<std::string> inputs = {}, bool zip = false) {
    if (inputs.empty()) inputs = {dir_.File("in")};
    return Collect({.dats = dats_,
                    .dat_paths = {dat_path_},
                    .inputs = inputs,
                    .folder = Out(),
                    .header = header,
                    .zip = zip,
                    .unknown_folder = unknown,
                    .fixdat = fixdat},
                   observer);
  }

  // Every input's bytes, to see that none changed.
  std::map<std::string, Bytes> InputBytes() const {
    std::map<std::string, Bytes> bytes;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.File("in"))) {
      if (entry.is_regular_file())
        bytes[entry.path().string()] = testing::ReadWholeFile(entry.path());
    }
    return bytes;
  }

  testing::TempDir dir_;
  std::string dat_path_;
  DatLibrary dats_;
  Bytes right_, wrong_, bare_, zipped_, packed_, unknown_;
};

// Each input found, in the walk's order, and what became of it; each file
// written is the DAT's ROM to the byte, its header included.
TEST_F(CollectTest, EveryFormOfInputEndsAsTheDatDescribesIt) {
  const std::map<std::string, Bytes> before = InputBytes();
  NotingObserver observer;
  const Result<CollectReport> report = Run(observer, HeaderChoice::kDat, dir_.File("unknown"));
  ASSERT_TRUE(report.ok()) << Reason(report.failure());
  EXPECT_TRUE(observer.failures.empty());

  struct Expected {
    std::string source;
    std::string member;
    int row;
    CollectOutcome outcome;
    std::string path;
  };
  const std::vector<Expected> expected = {
      {In("Right.nes"), "", 0, CollectOutcome::kNew, Out("Right (World).nes")},
      {In("pack.bin"), "", 1, CollectOutcome::kNew, Out("Packed (World).nes")},
      {In("pack.bin"), "", 2, CollectOutcome::kNotInDats, dir_.File("unknown/STRANGER.nes")},
      {In("sub/Bad header.nes"), "", 0, CollectOutcome::kNew, Out("Wrong (World).nes")},
      {In("sub/Bare.unh"), "", 0, CollectOutcome::kNew, Out("Bare (World).nes")},
      {In("sub/deeper/Right copy.nes"), "", 0, CollectOutcome::kDuplicate, ""},
      // Numbered: a file system that ignores case holds one STRANGER.nes.
      {In("sub/deeper/Stranger.nes"), "", 0, CollectOutcome::kNotInDats,
       dir_.File("unknown/Stranger (2).nes")},
      {In("sub/roms.zip"), "Zipped.nes", 0, CollectOutcome::kNew, Out("Zipped (World).nes")},
  };
  ASSERT_EQ(observer.images.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CollectedImage& image = observer.images[i];
    const Expected& want = expected[i];
    EXPECT_EQ(image.source, want.source) << i;
    EXPECT_EQ(image.member, want.member) << i;
    EXPECT_EQ(image.row, want.row) << i;
    EXPECT_EQ(image.outcome, want.outcome) << i << " " << image.source;
    EXPECT_EQ(image.path, want.path) << i;
  }

  EXPECT_EQ(Names(Out()),
            (std::vector<std::string>{"Bare (World).nes", "Packed (World).nes", "Right (World).nes",
                                      "Wrong (World).nes", "Zipped (World).nes"}));
  const std::pair<const char*, const Bytes*> files[] = {{"Right (World).nes", &right_},
                                                        {"Packed (World).nes", &packed_},
                                                        {"Wrong (World).nes", &wrong_},
                                                        {"Bare (World).nes", &bare_},
                                                        {"Zipped (World).nes", &zipped_}};
  for (const auto& [name, rom] : files) {
    EXPECT_EQ(testing::ReadWholeFile(Out(name)), *rom) << name;
  }
  EXPECT_EQ(testing::ReadWholeFile(dir_.File("unknown/Stranger (2).nes")), unknown_);
  EXPECT_EQ(InputBytes(), before);

  EXPECT_EQ(report->passed_over, 1);  // notes.txt
  EXPECT_EQ(CollectSummaryLine(*report, 0),
            "Test - NES (Headered): have 5 of 6 games (5 new, 0 already there); 1 duplicate; "
            "2 images are in no DAT.");
}

// The header asked for, for the ROM whose own header is wrong: the DAT's,
// its own (checked against the image's own checksums, as no entry lists
// it), or none.
TEST_F(CollectTest, WritesTheHeaderAskedFor) {
  Bytes disk_dude = testing::ReadWholeFile(In("sub/Bad header.nes"));
  const struct {
    HeaderChoice choice;
    HeaderWritten written;
    Bytes file;
  } cases[] = {
      {HeaderChoice::kDat, HeaderWritten::kDat, wrong_},
      {HeaderChoice::kOwn, HeaderWritten::kOwn, disk_dude},
      {HeaderChoice::kNone, HeaderWritten::kNone, Body(wrong_)},
  };
  for (const auto& c : cases) {
    fs::remove_all(Out());
    NotingObserver observer;
    const Result<CollectReport> report =
        Run(observer, c.choice, {}, {}, {In("sub/Bad header.nes")});
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(observer.images.size(), 1u);
    EXPECT_EQ(observer.images[0].outcome, CollectOutcome::kNew) << HeaderWrittenWord(c.written);
    EXPECT_EQ(observer.images[0].header, c.written);
    EXPECT_EQ(testing::ReadWholeFile(Out("Wrong (World).nes")), c.file)
        << HeaderWrittenWord(c.written);
  }
}

// A second run finds everything there and touches nothing: the same files,
// inodes and times.
TEST_F(CollectTest, ASecondRunLeavesEveryFileAsItWas) {
  NotingObserver first;
  ASSERT_TRUE(Run(first, HeaderChoice::kDat, dir_.File("unknown")).ok());
  const std::map<std::string, FileStamp> out = Stamps(Out());
  const std::map<std::string, FileStamp> unknown = Stamps(dir_.File("unknown"));

  NotingObserver second;
  const Result<CollectReport> report = Run(second, HeaderChoice::kDat, dir_.File("unknown"));
  ASSERT_TRUE(report.ok());
  for (const CollectedImage& image : second.images) {
    EXPECT_TRUE(image.outcome == CollectOutcome::kAlreadyThere ||
                image.outcome == CollectOutcome::kDuplicate ||
                image.outcome == CollectOutcome::kNotInDats)
        << image.source << " " << CollectOutcomeWord(image.outcome);
  }
  EXPECT_EQ(Stamps(Out()), out);
  EXPECT_EQ(Stamps(dir_.File("unknown")), unknown);
  EXPECT_EQ(CollectSummaryLine(*report, 0),
            "Test - NES (Headered): have 5 of 6 games (0 new, 5 already there); 1 duplicate; "
            "2 images are in no DAT.");
}

// A rerun takes the files the run before wrote, still of the version it
// recorded, as already there without reading one; a file changed in place
// since, of the same size, is read, found to differ and written again. The
// same for zips.
TEST_F(CollectTest, ARerunTrustsWhatItRecordedAndReadsWhatChanged) {
  const std::string cache = dir_.File("cache");
  const char* const scratch = std::getenv("XDG_CACHE_HOME");
  const std::string kept = scratch != nullptr ? scratch : "";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  const auto modified = [](const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
  };
  const auto set_modified = [](const std::string& path, std::int64_t ns) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  };
  for (const bool zip : {false, true}) {
    SCOPED_TRACE(zip ? "zip" : "files");
    fs::remove_all(Out());
    fs::remove_all(cache);
    NotingObserver first;
    ASSERT_TRUE(Run(first, HeaderChoice::kDat, {}, {}, {}, zip).ok());
    // The store written well after the files (a file changed within the
    // clock's resolution of its writing is never trusted).
    std::vector<std::string> stores;
    for (const fs::directory_entry& entry : fs::directory_iterator(cache + "/kestrix")) {
      if (entry.path().filename().string().starts_with("collect-")) {
        stores.push_back(entry.path().string());
      }
    }
    ASSERT_EQ(stores.size(), 1u);
    const std::string changed = Out(zip ? "Right (World).zip" : "Right (World).nes");
    set_modified(stores[0], modified(changed) + 10'000'000'000);

    NotingObserver second;
    const Result<CollectReport> again = Run(second, HeaderChoice::kDat, {}, {}, {}, zip);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->counts[0].already_there, 5u);
    EXPECT_EQ(again->already_there_unread, 5u);

    const Bytes before = testing::ReadWholeFile(changed);
    Bytes damaged = before;
    damaged[damaged.size() / 2] ^= 0xFF;
    const std::int64_t stamp = modified(changed);
    testing::WriteFile(changed, damaged);  // in place: the same file
    set_modified(changed, stamp + 1'000'000'000);
    for (const std::string& store : stores) set_modified(store, stamp + 10'000'000'000);

    NotingObserver third;
    const Result<CollectReport> last = Run(third, HeaderChoice::kDat, {}, {}, {}, zip);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->counts[0].added, 1u);
    EXPECT_EQ(last->counts[0].already_there, 4u);
    EXPECT_EQ(last->already_there_unread, 4u);
    EXPECT_EQ(testing::ReadWholeFile(changed), before);
  }
  ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
}

// Points the cache at a folder of the test's own for its life, and gives
// the program's back when it ends.
class OwnCache {
 public:
  explicit OwnCache(const std::string& folder) : folder_(folder) {
    const char* const scratch = std::getenv("XDG_CACHE_HOME");
    kept_ = scratch != nullptr ? scratch : "";
    ::setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
  }
  ~OwnCache() {
    ::unsetenv("KESTRIX_NO_CACHE");
    ::setenv("XDG_CACHE_HOME", kept_.c_str(), 1);
  }
  OwnCache(const OwnCache&) = delete;
  OwnCache& operator=(const OwnCache&) = delete;

  // Every entry as if written well after now: a file changed within the
  // clock's resolution of an entry's writing is never trusted.
  void AgeEntries() const {
    const struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 10, 0}};
    if (!fs::exists(folder_ + "/kestrix")) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ + "/kestrix")) {
      ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), later, 0), 0);
    }
  }

 private:
  std::string folder_;
  std::string kept_;
};

// Everything told of an image, to set runs side by side.
std::vector<std::string> Told(const NotingObserver& observer) {
  std::vector<std::string> told;
  for (const CollectedImage& image : observer.images) {
    told.push_back(image.source + "|" + image.member + "|" + std::to_string(image.row) + "|" +
                   std::string(CollectOutcomeWord(image.outcome)) + "|" + image.path + "|" +
                   std::string(HeaderWrittenWord(image.header)) + "|" +
                   (image.match ? image.match->game + "|" + image.match->rom + "|" +
                                      std::to_string(image.match->rom_index)
                                : "-"));
  }
  return told;
}

// A rerun that takes the inputs from what the run before learnt of them
// tells and leaves exactly what one without the cache does, whatever the
// header asked for.
TEST_F(CollectTest, TheRecordOfInputsReadChangesNoResult) {
  OwnCache cache(dir_.File("cache"));
  for (const HeaderChoice header : {HeaderChoice::kDat, HeaderChoice::kOwn, HeaderChoice::kNone}) {
    std::vector<std::string> told[2];
    std::map<std::string, Bytes> files[2];
    std::string summary[2];
    for (const bool cached : {false, true}) {
      SCOPED_TRACE(std::string(cached ? "cached " : "uncached ") +
                   std::to_string(static_cast<int>(header)));
      if (cached) {
        ::unsetenv("KESTRIX_NO_CACHE");
      } else {
        ::setenv("KESTRIX_NO_CACHE", "1", 1);
      }
      fs::remove_all(Out());
      fs::remove_all(dir_.File("unknown"));
      fs::remove_all(dir_.File("cache"));
      NotingObserver first;
      ASSERT_TRUE(Run(first, header, dir_.File("unknown")).ok());
      cache.AgeEntries();
      NotingObserver second;
      const Result<CollectReport> again = Run(second, header, dir_.File("unknown"));
      ASSERT_TRUE(again.ok());
      // Right.nes, Bad header.nes, Bare.unh and the duplicate Right copy.nes.
      EXPECT_EQ(again->inputs_unread, cached ? 4u : 0u);
      told[cached] = Told(second);
      summary[cached] = CollectSummaryLine(*again, 0);
      for (const fs::directory_entry& entry : fs::directory_iterator(Out())) {
        files[cached][entry.path().filename().string()] = testing::ReadWholeFile(entry.path());
      }
    }
    EXPECT_EQ(told[0], told[1]);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(summary[0], summary[1]);
    EXPECT_EQ(told[1].size(), 8u);
  }
}

// A rerun over loose ROMs all already there reads none of them; an input
// changed since (the same size, a new time) is read again, and what it
// holds now is told.
TEST_F(CollectTest, ARerunReadsOnlyTheInputsThatChanged) {
  OwnCache cache(dir_.File("cache"));
  const std::vector<std::string> inputs = {In("Right.nes"), In("sub/Bad header.nes"),
                                           In("sub/Bare.unh")};
  NotingObserver first;
  ASSERT_TRUE(Run(first, HeaderChoice::kDat, {}, {}, inputs).ok());
  cache.AgeEntries();

  NotingObserver second;
  const Result<CollectReport> again = Run(second, HeaderChoice::kDat, {}, {}, inputs);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->inputs_unread, 3u);
  EXPECT_EQ(again->already_there_unread, 3u);
  EXPECT_EQ(again->counts[0].already_there, 3u);

  Bytes changed = right_;
  changed[changed.size() / 2] ^= 0xFF;
  testing::WriteFile(In("Right.nes"), changed);
  const struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 5, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, In("Right.nes").c_str(), later, 0), 0);
  cache.AgeEntries();
  NotingObserver third;
  const Result<CollectReport> last = Run(third, HeaderChoice::kDat, {}, {}, inputs);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(last->inputs_unread, 2u);
  ASSERT_EQ(third.images.size(), 3u);
  EXPECT_EQ(third.images[0].outcome, CollectOutcome::kNotInDats);
  EXPECT_EQ(last->counts[0].already_there, 2u);
}

// The stamp of the cache entry whose name starts with prefix ("collect"
// for the store of written files, "inputs" for the record of inputs read).
FileStamp EntryStamp(const std::string& cache, const std::string& prefix) {
  for (const auto& [name, stamp] : Stamps(cache + "/kestrix")) {
    if (name.starts_with(prefix + "-")) return stamp;
  }
  ADD_FAILURE() << "no entry " << prefix;
  return {};
}

// A rerun that learns nothing new leaves both records as they were, and so
// keeps the time they were written, which their trust rests on; one that
// meets an input of another version, or writes a file again, rewrites the
// record concerned. Inputs found in a folder and named alike.
TEST_F(CollectTest, ARecordIsRewrittenOnlyWhenSomethingChanged) {
  OwnCache cache(dir_.File("cache"));
  const std::string entries = dir_.File("cache");
  const std::vector<std::string> inputs = {In("Right.nes"), In("sub")};
  NotingObserver first;
  ASSERT_TRUE(Run(first, HeaderChoice::kDat, {}, {}, inputs).ok());
  cache.AgeEntries();
  const FileStamp store = EntryStamp(entries, "collect");
  const FileStamp record = EntryStamp(entries, "inputs");

  NotingObserver second;
  const Result<CollectReport> again = Run(second, HeaderChoice::kDat, {}, {}, inputs);
  ASSERT_TRUE(again.ok());
  // Right.nes, and below sub its two ROMs and the copy of Right; the zip's
  // member is read.
  EXPECT_EQ(again->inputs_unread, 4u);
  EXPECT_EQ(again->counts[0].already_there, 4u);
  EXPECT_EQ(EntryStamp(entries, "collect"), store);
  EXPECT_EQ(EntryStamp(entries, "inputs"), record);

  // The same bytes in another version: read again, its file still there.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 100, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, In("sub/Bare.unh").c_str(), later, 0), 0);
  NotingObserver third;
  const Result<CollectReport> touched = Run(third, HeaderChoice::kDat, {}, {}, inputs);
  ASSERT_TRUE(touched.ok());
  EXPECT_EQ(touched->inputs_unread, 3u);
  EXPECT_EQ(touched->already_there_unread, 4u);
  EXPECT_EQ(EntryStamp(entries, "collect"), store);
  EXPECT_NE(EntryStamp(entries, "inputs"), record);

  cache.AgeEntries();
  const FileStamp aged_record = EntryStamp(entries, "inputs");
  fs::remove(Out("Bare (World).nes"));
  NotingObserver fourth;
  const Result<CollectReport> removed = Run(fourth, HeaderChoice::kDat, {}, {}, inputs);
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed->counts[0].added, 1u);
  EXPECT_EQ(testing::ReadWholeFile(Out("Bare (World).nes")), bare_);
  EXPECT_NE(EntryStamp(entries, "collect"), store);
  // The input was read again, and gave what the record holds already.
  EXPECT_EQ(EntryStamp(entries, "inputs"), aged_record);
}

// A file of the folder that is not what would be written (another header
// asked for, a file cut short) is replaced whole.
TEST_F(CollectTest, AFileInAnotherFormIsReplaced) {
  fs::create_directories(Out());
  Bytes cut = right_;
  cut.resize(cut.size() / 2);
  testing::WriteFile(Out("Right (World).nes"), cut);
  NotingObserver observer;
  ASSERT_TRUE(Run(observer, HeaderChoice::kDat, {}, {}, {In("Right.nes")}).ok());
  ASSERT_EQ(observer.images.size(), 1u);
  EXPECT_EQ(observer.images[0].outcome, CollectOutcome::kNew);
  EXPECT_EQ(testing::ReadWholeFile(Out("Right (World).nes")), right_);
}

// A disk that fills halfway: the file that does not fit never takes its DAT
// name, no temporary file stays, the one before it stands, and the inputs
// are as they were. (A limit on the size of any file this process writes
// stands for the full disk, in a child process.)
TEST_F(CollectTest, AFullDiskLeavesNoFileUnderADatName) {
  const std::map<std::string, Bytes> before = InputBytes();
  // The bare ROM (16,400 bytes) fits; the wrong one (40,976) does not.
  EXPECT_EXIT(
      {
        testing::LimitFileSize(20000);
        NotingObserver observer;
        const Result<CollectReport> report = Run(observer, HeaderChoice::kDat, {}, {},
                                                 {In("sub/Bare.unh"), In("sub/Bad header.nes")});
        const bool told =
            report.ok() && observer.images.size() == 2 &&
            observer.images[0].outcome == CollectOutcome::kNew &&
            observer.images[1].outcome == CollectOutcome::kFailed && observer.images[1].failure &&
            observer.images[1].failure->path == Out("Wrong (World).nes") && report->failed == 1;
        std::exit(told ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Names(Out()), std::vector<std::string>{"Bare (World).nes"});
  EXPECT_EQ(testing::ReadWholeFile(Out("Bare (World).nes")), bare_);
  EXPECT_EQ(InputBytes(), before);
}

// Nothing the command reads is ever written: a folder that is an input file
// and a fixdat that is the DAT are refused before any work; an input lying
// in the folder under the name its entry gives is refused for that image,
// unless it is already what would be written.
TEST_F(CollectTest, NoOutputReplacesAnInput) {
  {
    NotingObserver observer;
    const Result<CollectReport> report =
        Run(observer, HeaderChoice::kDat, {}, dat_path_, {In("Right.nes")});
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.failure().kind, FailureKind::kIsAnInput);
    EXPECT_EQ(report.failure().path, dat_path_);
    EXPECT_FALSE(fs::exists(Out()));
  }
  {
    NotingObserver observer;
    const Result<CollectReport> report = Collect({.dats = dats_,
                                                  .dat_paths = {dat_path_},
                                                  .inputs = {In("Right.nes")},
                                                  .folder = In("Right.nes")},
                                                 observer);
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.failure().kind, FailureKind::kIsAnInput);
  }
  {
    // A file found in an input folder is as much an input as one named.
    NotingObserver observer;
    const Result<CollectReport> report = Collect({.dats = dats_,
                                                  .dat_paths = {dat_path_},
                                                  .inputs = {dir_.File("in")},
                                                  .folder = In("Right.nes")},
                                                 observer);
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.failure().kind, FailureKind::kIsAnInput);
    EXPECT_EQ(report.failure().path, In("Right.nes"));
  }
  fs::create_directories(Out());
  const Bytes disk_dude = testing::ReadWholeFile(In("sub/Bad header.nes"));
  testing::WriteFile(Out("Wrong (World).nes"), disk_dude);
  NotingObserver observer;
  const Result<CollectReport> report =
      Run(observer, HeaderChoice::kDat, {}, {}, {Out("Wrong (World).nes")});
  ASSERT_TRUE(report.ok());
  ASSERT_EQ(observer.images.size(), 1u);
  EXPECT_EQ(observer.images[0].outcome, CollectOutcome::kCannotCreate);
  ASSERT_TRUE(observer.images[0].failure);
  EXPECT_EQ(observer.images[0].failure->kind, FailureKind::kIsAnInput);
  EXPECT_EQ(testing::ReadWholeFile(Out("Wrong (World).nes")), disk_dude);
  EXPECT_EQ(report->cannot_create, 1);

  // An input that is already what would be written needs no writing.
  testing::WriteFile(Out("Right (World).nes"), right_);
  NotingObserver again;
  ASSERT_TRUE(Run(again, HeaderChoice::kDat, {}, {}, {Out("Right (World).nes")}).ok());
  ASSERT_EQ(again.images.size(), 1u);
  EXPECT_EQ(again.images[0].outcome, CollectOutcome::kAlreadyThere);

  // A file directly inside an input folder is an input before the walk
  // reaches it: here the one a link in the folder leads to, behind a pack
  // (the files before a pack are written before it is read).
  fs::create_directories(dir_.File("more"));
  testing::WriteFile(dir_.File("more/a.nes"), right_);
  fs::copy_file(In("pack.bin"), dir_.File("more/m.bin"));
  testing::WriteFile(dir_.File("more/z.bin"), Bytes{'z'});
  fs::remove(Out("Right (World).nes"));
  fs::create_symlink(dir_.File("more/z.bin"), Out("Right (World).nes"));
  NotingObserver linked;
  ASSERT_TRUE(Run(linked, HeaderChoice::kDat, {}, {}, {dir_.File("more")}).ok());
  ASSERT_EQ(linked.images.size(), 3u);
  EXPECT_EQ(linked.images[0].outcome, CollectOutcome::kCannotCreate);
  EXPECT_TRUE(fs::is_symlink(Out("Right (World).nes")));
  EXPECT_EQ(testing::ReadWholeFile(dir_.File("more/z.bin")), Bytes{'z'});
}

// An image in no DAT never replaces a file of the unknown folder: one that
// holds the same bytes is left as it is and counts as its file; one of its
// name that holds anything else sends it on to the next free numbered name.
TEST_F(CollectTest, TheUnknownFolderKeepsWhatIsThere) {
  const Bytes other = Rom(1, 1, 18);
  struct Case {
    const char* what;
    // Files there before the run; a null content is a folder.
    std::vector<std::pair<std::string, const Bytes*>> before;
    std::string path;  // the file the image is in afterwards
  };
  const std::vector<Case> cases = {
      {"nothing there", {}, "Stranger.nes"},
      {"the same bytes", {{"Stranger.nes", &unknown_}}, "Stranger.nes"},
      {"other bytes", {{"Stranger.nes", &other}}, "Stranger (2).nes"},
      {"other bytes, then the same",
       {{"Stranger.nes", &other}, {"Stranger (2).nes", &unknown_}},
       "Stranger (2).nes"},
      {"other bytes twice",
       {{"Stranger.nes", &other}, {"Stranger (2).nes", &other}},
       "Stranger (3).nes"},
      {"a folder of its name", {{"Stranger.nes", nullptr}}, "Stranger (2).nes"},
  };
  const std::string unknown = dir_.File("unknown");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(unknown);
    fs::create_directories(unknown);
    std::vector<std::string> names = {c.path};
    for (const auto& [name, bytes] : c.before) {
      if (bytes == nullptr) {
        fs::create_directory(unknown + "/" + name);
      } else {
        testing::WriteFile(unknown + "/" + name, *bytes);
      }
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const std::map<std::string, FileStamp> stamps = Stamps(unknown);

    NotingObserver observer;
    const Result<CollectReport> report =
        Run(observer, HeaderChoice::kDat, unknown, {}, {In("sub/deeper/Stranger.nes")});
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(observer.images.size(), 1u);
    EXPECT_EQ(observer.images[0].outcome, CollectOutcome::kNotInDats);
    EXPECT_EQ(observer.images[0].path, unknown + "/" + c.path);
    EXPECT_EQ(report->cannot_create + report->name_taken, 0);
    EXPECT_EQ(testing::ReadWholeFile(unknown + "/" + c.path), unknown_);
    EXPECT_EQ(Names(unknown), names);
    for (const auto& [name, bytes] : c.before) {
      EXPECT_EQ(Stamps(unknown)[name], stamps.at(name)) << name;
      if (bytes != nullptr) {
        EXPECT_EQ(testing::ReadWholeFile(unknown + "/" + name), *bytes) << name;
      }
    }
  }
}

// A fixdat in the folder or the unknown folder (by any spelling of its
// path) could meet a file collect writes there: refused before any work,
// and a folder made for the run goes again.
TEST_F(CollectTest, AFixdatAmongTheWrittenFilesIsRefused) {
  const std::string unknown = dir_.File("unknown");
  fs::create_directories(unknown);
  fs::create_directory_symlink(unknown, dir_.File("link"));
  struct Case {
    const char* what;
    std::string fixdat;
  };
  const Case cases[] = {
      {"in the folder, made for the run", Out("fix.dat")},
      {"in the unknown folder", unknown + "/fix.dat"},
      {"through a link to the unknown folder", dir_.File("link/fix.dat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotingObserver observer;
    const Result<CollectReport> report = Run(observer, HeaderChoice::kDat, unknown, c.fixdat);
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.failure().kind, FailureKind::kInOutputFolder);
    EXPECT_EQ(report.failure().path, c.fixdat);
    EXPECT_TRUE(observer.images.empty());
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_TRUE(Names(unknown).empty());
  }
  // Beside the folders, it is written.
  NotingObserver observer;
  ASSERT_TRUE(Run(observer, HeaderChoice::kDat, unknown, dir_.File("fix.dat")).ok());
  EXPECT_TRUE(fs::exists(dir_.File("fix.dat")));
}

// The folder, inside an input folder, is never read as an input: a second
// run of the same call counts no duplicates.
TEST_F(CollectTest, TheFolderInsideAnInputFolderIsNotWalked) {
  const auto run = [&] {
    NotingObserver observer;
    const Result<CollectReport> report = Collect(
        {.dats = dats_, .dat_paths = {dat_path_}, .inputs = {dir_.File("in")}, .folder = In("set")},
        observer);
    EXPECT_TRUE(report.ok());
    return report.ok() ? report->counts[0] : CollectCounts{};
  };
  EXPECT_EQ(run().added, 5u);
  const CollectCounts again = run();
  EXPECT_EQ(again.already_there, 5u);
  EXPECT_EQ(again.duplicates, 1u);
}

// A DAT's ROM name as a file name: it stays inside the folder, a name no
// file can have is refused, and a name that another entry's file took in
// this run (in any case, as a FAT card would take it) is told instead of
// written over; a rerun tells the same.
TEST_F(CollectTest, ANameFromADatStaysInTheFolderAndGoesToOneFile) {
  struct Case {
    std::string rom_name;
    CollectOutcome outcome;
    std::string file;  // in the folder; empty when none is written for it
    FailureKind kind = FailureKind::kUnexpected;
  };
  const std::vector<Case> cases = {
      {"../Up.nes", CollectOutcome::kNew, ".._Up.nes"},
      {"sub/Down.nes", CollectOutcome::kNew, "sub_Down.nes"},
      {".Hidden.nes", CollectOutcome::kNew, ".Hidden.nes"},
      {"..", CollectOutcome::kCannotCreate, "", FailureKind::kInvalidFilename},
      {".", CollectOutcome::kCannotCreate, "", FailureKind::kInvalidFilename},
      {"Same.nes", CollectOutcome::kNew, "Same.nes"},
      {"Same.nes", CollectOutcome::kNameTaken, ""},
      {"CASE.nes", CollectOutcome::kNew, "CASE.nes"},
      {"case.nes", CollectOutcome::kNameTaken, ""},
  };
  std::vector<testing::DatGameText> games;
  std::vector<Bytes> roms;
  fs::create_directories(dir_.File("named"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    roms.push_back(Rom(1, 1, 40 + static_cast<std::uint32_t>(i)));
    testing::DatGameText game = Entry("Game " + std::to_string(i), roms.back());
    game.roms[0].name = cases[i].rom_name;
    games.push_back(game);
    testing::WriteFile(dir_.File("named/" + std::to_string(i) + ".nes"), roms.back());
  }
  const std::string dat = dir_.File("named.dat");
  testing::WriteFile(dat, AsBytes(testing::LogiqxDat("Named", games)));
  DatLibrary dats;
  dats.Add(LoadDat(dat));

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    NotingObserver observer;
    const Result<CollectReport> report =
        Collect({.dats = dats, .dat_paths = {dat}, .inputs = {dir_.File("named")}, .folder = Out()},
                observer);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(observer.images.size(), cases.size());
    std::vector<std::string> files;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].rom_name);
      const CollectedImage& image = observer.images[i];
      const CollectOutcome outcome = run == 1 && cases[i].outcome == CollectOutcome::kNew
                                         ? CollectOutcome::kAlreadyThere
                                         : cases[i].outcome;
      EXPECT_EQ(image.outcome, outcome);
      if (cases[i].kind != FailureKind::kUnexpected) {
        ASSERT_TRUE(image.failure);
        EXPECT_EQ(image.failure->kind, cases[i].kind);
      }
      if (cases[i].outcome == CollectOutcome::kNameTaken) {
        EXPECT_EQ(image.taken_by, "Game " + std::to_string(i - 1));
      }
      if (cases[i].file.empty()) continue;
      files.push_back(cases[i].file);
      EXPECT_EQ(image.path, Out(cases[i].file));
      EXPECT_EQ(testing::ReadWholeFile(Out(cases[i].file)), roms[i]);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(Names(Out()), files);
    EXPECT_EQ(report->name_taken, 2);
    EXPECT_EQ(report->cannot_create, 2);
    EXPECT_EQ(report->counts[0].added + report->counts[0].already_there, 5u);
  }
  // Nothing reached the folder's parent.
  EXPECT_EQ(Names(dir_.File("")),
            (std::vector<std::string>{"in", "named", "named.dat", "out", "set.dat"}));
}

// A file read back is told equal to the bytes only when it holds them all
// and nothing more.
TEST(ReadsBackAsTest, TellsAFileThatIsShortLongOrOtherwise) {
  testing::TempDir dir;
  Bytes bytes(300 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  Bytes changed = bytes;
  changed[290 * 1024] ^= 1;
  const Bytes shorter(bytes.begin(), bytes.end() - 1);
  Bytes longer = bytes;
  longer.push_back(0);
  const std::pair<const char*, const Bytes*> cases[] = {
      {"same", &bytes}, {"changed", &changed}, {"shorter", &shorter}, {"longer", &longer}};
  for (const auto& [name, content] : cases) {
    testing::WriteFile(dir.File(name), *content);
    FileRecord file;
    file.Bind(dir.File(name));
    ASSERT_FALSE(file.OpenForReading());
    ScopedClose closer(file);
    EXPECT_EQ(ReadsBackAs(file, bytes), content == &bytes) << name;
  }
  const Bytes empty;
  testing::WriteFile(dir.File("empty"), empty);
  FileRecord file;
  file.Bind(dir.File("empty"));
  ASSERT_FALSE(file.OpenForReading());
  ScopedClose closer(file);
  EXPECT_TRUE(ReadsBackAs(file, empty));
  EXPECT_FALSE(ReadsBackAs(file, bytes));
}

// A file is checked by its entry's size, CRC-32 and SHA-1, which the
// image's description made already: read back equal to its bytes, it needs
// no second digest, whatever MD5 or SHA-256 the entry gives beside them.
// An entry without a SHA-1 has its checksums made from the file read back.
TEST(CollectedFileTest, KnowsTheChecksumsItIsCheckedByFromTheDescription) {
  testing::TempDir dir;
  const Bytes rom = Rom(1, 1, 21);
  const RomHashes hashes = HashRom(rom, {.md5 = true, .sha256 = true});
  const std::string size =
      "size=\"" + std::to_string(rom.size() - 16) + "\" crc=\"" + hashes.crc32 + "\"";
  const std::string md5 = " md5=\"" + *hashes.md5 + "\"";
  const std::string sha1 = " sha1=\"" + hashes.sha1 + "\"";
  const std::string sha256 = " sha256=\"" + *hashes.sha256 + "\"";
  const std::pair<std::string, bool> cases[] = {
      {size + sha1, true},
      {size + md5 + sha1, true},
      {size + md5 + sha1 + sha256, true},
      {size + md5, false},
  };
  for (const auto& [attributes, known] : cases) {
    SCOPED_TRACE(attributes);
    const std::string path = dir.File("set.dat");
    const std::string text =
        testing::LogiqxDat("Test", {{"Game (World)", {{"Game (World).nes", attributes}}}});
    testing::WriteFile(path, Bytes(text.begin(), text.end()));
    DatLibrary dats;
    dats.Add(LoadDat(path));
    FileRecord file;
    file.Bind(dir.File("game.nes"));
    file.ServeFromMemory(rom);
    FileBytesRoom room;
    const Result<FileDescription> described = DescribeBoundImageFile(file, {.dats = &dats}, room);
    const ImageDescription* description = DescriptionIn(described);
    ASSERT_TRUE(description != nullptr && description->dat);
    const DatRom entry = dats.EntryOf(*description->dat);
    const CollectedFile collected =
        MakeCollectedFile(*description, rom, HeaderChoice::kDat, &entry, &*description->dat);
    EXPECT_EQ(collected.bytes, rom);
    EXPECT_EQ(collected.checksums_known, known);
  }
}

// Zips of two games whose names differ only in case are one file where
// case is ignored: the second is told, and the first keeps its zip.
TEST_F(CollectTest, TwoGameZipsOfOneNameAreTold) {
  std::vector<testing::DatGameText> games = {Entry("Twin", right_), Entry("TWIN", wrong_)};
  testing::WriteFile(dat_path_, AsBytes(testing::LogiqxDat("Twins", games)));
  dats_ = DatLibrary();
  dats_.Add(LoadDat(dat_path_));
  fs::create_directories(dir_.File("twins"));
  testing::WriteFile(dir_.File("twins/1.nes"), right_);
  testing::WriteFile(dir_.File("twins/2.nes"), wrong_);
  NotingObserver observer;
  const Result<CollectReport> report =
      Run(observer, HeaderChoice::kDat, {}, {}, {dir_.File("twins")}, true);
  ASSERT_TRUE(report.ok());
  ASSERT_EQ(observer.images.size(), 2u);
  EXPECT_EQ(observer.images[0].outcome, CollectOutcome::kNew);
  EXPECT_EQ(observer.images[1].outcome, CollectOutcome::kNameTaken);
  EXPECT_EQ(observer.images[1].taken_by, "Twin");
  EXPECT_EQ(Names(Out()), std::vector<std::string>{"Twin.zip"});
  EXPECT_EQ(report->name_taken, 1);
}

// The fixdat lists the game still missing; with several DATs, a folder of
// one fixdat per DAT, each named after it.
TEST_F(CollectTest, WritesAFixdatPerDat) {
  NotingObserver one;
  ASSERT_TRUE(Run(one, HeaderChoice::kDat, {}, dir_.File("fix.dat")).ok());
  const Bytes fixdat = testing::ReadWholeFile(dir_.File("fix.dat"));
  const std::string text(fixdat.begin(), fixdat.end());
  EXPECT_NE(text.find("<name>Test - NES (Headered) (fixdat)</name>"), std::string::npos);
  EXPECT_NE(text.find("Missing (World)"), std::string::npos);
  EXPECT_EQ(text.find("Right (World)"), std::string::npos);

  const std::string other_path = dir_.File("other.dat");
  testing::WriteFile(other_path, AsBytes(testing::LogiqxDat(
                                     "Other", {Entry("Elsewhere (World)", Rom(1, 1, 98))})));
  dats_.Add(LoadDat(other_path));
  NotingObserver two;
  const Result<CollectReport> report = Collect({.dats = dats_,
                                                .dat_paths = {dat_path_, other_path},
                                                .inputs = {dir_.File("in")},
                                                .folder = Out(),
                                                .fixdat = dir_.File("fixdats")},
                                               two);
  ASSERT_TRUE(report.ok());
  ASSERT_EQ(report->fixdats.size(), 2u);
  EXPECT_EQ(Names(dir_.File("fixdats")),
            (std::vector<std::string>{"Other (fixdat).dat", "Test - NES (Headered) (fixdat).dat"}));
  const Bytes other = testing::ReadWholeFile(dir_.File("fixdats/Other (fixdat).dat"));
  const std::string other_text(other.begin(), other.end());
  EXPECT_NE(other_text.find("Elsewhere (World)"), std::string::npos);
  EXPECT_EQ(other_text.find("Missing (World)"), std::string::npos);
}

// A fixdat never replaces a file read, though it lies deep in an input
// folder and is known only once the walk reaches it: a pack, an archive.
TEST_F(CollectTest, AFixdatDoesNotReplaceAPackOrArchiveFoundInAFolder) {
  fs::copy_file(In("pack.bin"), In("sub/deeper/more.bin"));
  const std::map<std::string, Bytes> before = InputBytes();
  for (const std::string& fixdat : {In("sub/deeper/more.bin"), In("sub/roms.zip")}) {
    SCOPED_TRACE(fixdat);
    NotingObserver observer;
    const Result<CollectReport> report = Run(observer, HeaderChoice::kDat, {}, fixdat);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report->fixdats.size(), 1u);
    ASSERT_FALSE(report->fixdats[0].ok());
    EXPECT_EQ(report->fixdats[0].failure().kind, FailureKind::kIsAnInput);
    EXPECT_EQ(InputBytes(), before);
  }
}

// The TorrentZip the writer makes of one ROM under its DAT name.
Bytes ZipOf(const std::string& name, const Bytes& rom) {
  const ZipMember members[] = {{name, std::span<const std::uint8_t>(rom)}};
  const Result<std::vector<std::uint8_t>> zip = BuildTorrentZip(members);
  return zip.ok() ? *zip : Bytes();
}

// With zips, each game is GAME.zip holding its ROM under the DAT's name, as
// the TorrentZip writer makes it of the ROM the DAT describes; a second run
// finds every zip there and touches none.
TEST_F(CollectTest, ZipsEachGameAndLeavesItAloneOnTheNextRun) {
  NotingObserver first;
  const Result<CollectReport> report = Run(first, HeaderChoice::kDat, {}, {}, {}, true);
  ASSERT_TRUE(report.ok());
  EXPECT_EQ(Names(Out()),
            (std::vector<std::string>{"Bare (World).zip", "Packed (World).zip", "Right (World).zip",
                                      "Wrong (World).zip", "Zipped (World).zip"}));
  const std::pair<const char*, const Bytes*> games[] = {{"Right (World)", &right_},
                                                        {"Packed (World)", &packed_},
                                                        {"Wrong (World)", &wrong_},
                                                        {"Bare (World)", &bare_},
                                                        {"Zipped (World)", &zipped_}};
  for (const auto& [game, rom] : games) {
    EXPECT_EQ(testing::ReadWholeFile(Out(std::string(game) + ".zip")),
              ZipOf(std::string(game) + ".nes", *rom))
        << game;
  }
  EXPECT_EQ(report->counts[0].added, 5u);
  EXPECT_EQ(report->counts[0].duplicates, 1u);

  const std::map<std::string, FileStamp> stamps = Stamps(Out());
  NotingObserver second;
  const Result<CollectReport> again = Run(second, HeaderChoice::kDat, {}, {}, {}, true);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->counts[0].already_there, 5u);
  EXPECT_EQ(Stamps(Out()), stamps);
}

// A game of two ROMs is zipped once both were found, from two inputs, and
// both images are told then; one found alone is zipped at the end with it
// alone, and the game is partly had.
TEST_F(CollectTest, AGameOfSeveralRomsIsZippedOnce) {
  const Bytes prg = Rom(1, 0, 31);
  const Bytes chr = Rom(1, 0, 32);
  const Bytes lone = Rom(1, 0, 33);
  const auto rom_text = [](const std::string& name, const Bytes& rom) {
    const RomHashes hashes = HashRom(rom, {.sha1_headered = true});
    return testing::DatRomText{
        name, "size=\"" + std::to_string(rom.size()) + "\" sha1=\"" + *hashes.sha1_headered + "\""};
  };
  const std::string dat_path = dir_.File("multi.dat");
  testing::WriteFile(
      dat_path, AsBytes(testing::LogiqxDat(
                    "Multi", {{"Two (World)", {rom_text("b.nes", chr), rom_text("a.nes", prg)}},
                              {"Half (World)",
                               {rom_text("x.nes", lone), rom_text("y.nes", Rom(1, 0, 34))}}})));
  DatLibrary dats;
  dats.Add(LoadDat(dat_path));
  fs::create_directories(dir_.File("multi/one"));
  testing::WriteFile(dir_.File("multi/one/prg.nes"), prg);
  testing::WriteFile(dir_.File("multi/two.nes"), chr);
  testing::WriteFile(dir_.File("multi/lone.nes"), lone);
  NotingObserver observer;
  const Result<CollectReport> report = Collect({.dats = dats,
                                                .dat_paths = {dat_path},
                                                .inputs = {dir_.File("multi")},
                                                .folder = Out(),
                                                .zip = true},
                                               observer);
  ASSERT_TRUE(report.ok());
  std::vector<std::string> told;
  for (const CollectedImage& image : observer.images) {
    told.push_back(fs::path(image.source).filename().string() + " " +
                   std::string(CollectOutcomeWord(image.outcome)) + " " +
                   fs::path(image.path).filename().string());
  }
  // lone.nes comes first in the walk but its game never completes.
  EXPECT_EQ(told,
            (std::vector<std::string>{"prg.nes new Two (World).zip", "two.nes new Two (World).zip",
                                      "lone.nes new Half (World).zip"}));
  const ZipMember two[] = {{"b.nes", std::span<const std::uint8_t>(chr)},
                           {"a.nes", std::span<const std::uint8_t>(prg)}};
  const Result<std::vector<std::uint8_t>> two_zip = BuildTorrentZip(two);
  ASSERT_TRUE(two_zip.ok());
  EXPECT_EQ(testing::ReadWholeFile(Out("Two (World).zip")), *two_zip);
  EXPECT_EQ(testing::ReadWholeFile(Out("Half (World).zip")), ZipOf("x.nes", lone));
  EXPECT_EQ(report->summaries[0].have, 1u);
  EXPECT_EQ(report->summaries[0].partial, 1u);
}

// On one thread or two, the same images are told in the same order with the
// same outcomes, and the folders hold the same files.
TEST_F(CollectTest, OneThreadAndTwoDoTheSame) {
  std::vector<std::string> told[2];
  std::vector<std::string> names[2];
  for (const bool two : {false, true}) {
    fs::remove_all(Out());
    fs::remove_all(dir_.File("unknown"));
    NotingObserver observer;
    const Result<CollectReport> report = Collect({.dats = dats_,
                                                  .dat_paths = {dat_path_},
                                                  .inputs = {dir_.File("in")},
                                                  .folder = Out(),
                                                  .unknown_folder = dir_.File("unknown"),
                                                  .two_threads = two},
                                                 observer);
    ASSERT_TRUE(report.ok());
    for (const CollectedImage& image : observer.images) {
      told[two].push_back(image.source + " " + image.member + " " + std::to_string(image.row) +
                          " " + std::string(CollectOutcomeWord(image.outcome)) + " " + image.path);
    }
    names[two] = Names(Out());
  }
  EXPECT_EQ(told[0], told[1]);
  EXPECT_EQ(names[0], names[1]);
  EXPECT_EQ(told[1].size(), 8u);
}

}  // namespace
}  // namespace kestrix

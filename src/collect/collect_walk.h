// One run of collect over its inputs: each file found is read and its
// images identified (loose files a few at a time on every core, the rows of
// a pack one after the other), and each image is then written, in the order
// found, on the calling thread.
#ifndef KESTRIX_COLLECT_COLLECT_WALK_H_
#define KESTRIX_COLLECT_COLLECT_WALK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "collect/collect.h"
#include "collect/collected_file.h"
#include "collect/collected_zip.h"
#include "collect/input_record.h"
#include "collect/written_store.h"
#include "common/whole_file.h"
#include "extract/output_names.h"
#include "ident/image_description.h"
#include "inputs/input_walk.h"

namespace kestrix {

class InputFiles;
class OutputFolder;

class CollectWalk {
 public:
  // unknown is null when images no DAT names are only told. Everything is
  // held by the caller for the walk's life.
  CollectWalk(const CollectRequest& request, CollectObserver& observer, CollectReport& report,
              InputFiles& inputs, const OutputFolder& folder, const OutputFolder* unknown);

  // Walks every input; raises only for running out of memory.
  void Run();

  // A loose file to read: from the disk by its path, or the bytes of an
  // archive's member, taken from the walk.
  struct GatheredFile {
    std::string path = {};
    std::string source = {};
    std::string member = {};
    InputRead how = InputRead::kLooseFile;
    // What the walk found its bytes to be (none for a file the user named,
    // which is read as its name says), and for a file on disk its version
    // then.
    std::optional<InputKind> kind = {};
    std::optional<os::FileVersion> version = {};
    std::vector<unsigned char> held = {};
    bool holds = false;
  };
  // The file of an entry made ready for its name: found there already as it
  // would be written, or written under a temporary name and checked. A file
  // still waiting when it goes (its turn never came) is removed.
  struct PreparedFile {
    PreparedFile() = default;
    PreparedFile(const OutputFolder& in, std::string file_name, HeaderWritten written_header)
        : folder(&in), name(std::move(file_name)), header(written_header) {}
    ~PreparedFile() {
      if (folder != nullptr) RemoveTemporary(*folder, written);
    }
    PreparedFile(PreparedFile&& other) noexcept { *this = std::move(other); }
    PreparedFile& operator=(PreparedFile&& other) noexcept {
      std::swap(folder, other.folder);
      std::swap(name, other.name);
      std::swap(header, other.header);
      std::swap(already_there, other.already_there);
      std::swap(written, other.written);
      std::swap(mismatches, other.mismatches);
      std::swap(held, other.held);
      std::swap(content, other.content);
      std::swap(seen, other.seen);
      std::swap(by_record, other.by_record);
      return *this;
    }

    const OutputFolder* folder = nullptr;
    std::string name;
    HeaderWritten header = HeaderWritten::kOwn;
    bool already_there = false;
    TemporaryWrite written;
    std::vector<WrittenMismatch> mismatches;
    // With zips, the ROM of a game of several, kept until the game's zip
    // can be made; nothing is written for it yet.
    std::optional<CollectedFile> held;
    // What the file holds, for the store (ContentOf); empty when not known
    // or not kept (outside the folder).
    std::string content;
    // The version of the file found already there, when it stayed the same
    // while it was looked at; and whether its record told it, unread.
    std::optional<os::FileVersion> seen;
    bool by_record = false;
  };
  struct GatheredRead {
    Result<FileDescription> file = FileDescription{};
    std::vector<unsigned char> bytes = {};  // the file's, when read from the disk
    bool passed_over = false;               // no DAT has an entry of its size
    std::optional<PreparedFile> prepared = {};
    // The file's version as it was opened, when read from the disk.
    std::optional<os::FileVersion> version = {};
    // What the record of inputs read says the file gives, when it was taken
    // from there unread (prepared then holds its file, already there).
    const RecordedInput* recorded = nullptr;
  };

 private:
  Status Visit(const InputFile& input);
  void ReadPack(const InputFile& input);
  // Reads and writes the loose files gathered so far.
  void Flush();
  GatheredRead Read(int worker, const GatheredFile& loose);
  void Deliver(GatheredFile& loose, GatheredRead& read);
  // The file of the entry the record of inputs read gives for a file of
  // this version, when the folder holds it by the store's record; any
  // thread may ask.
  std::optional<PreparedFile> KnownThere(const RecordedInput& recorded) const;
  // Tells an input taken from the record of inputs read, as Collected
  // would have told it once read.
  void CollectedByRecord(const GatheredFile& loose, GatheredRead& read);

  // Collects one image found at source (member, row), its ROM bytes rom;
  // unknown_name gives the name it keeps in the unknown folder; prepared,
  // when given, is the file of its entry made ready on a worker.
  CollectOutcome Collected(const std::string& source, const std::string& member, int row,
                           const ImageDescription& description, std::span<const unsigned char> rom,
                           const std::function<std::string()>& unknown_name,
                           PreparedFile* prepared);
  // The file of the entry that names the image, made ready in the folder.
  // Any thread may call these two.
  PreparedFile PrepareEntry(const ImageDescription& description,
                            std::span<const unsigned char> rom) const;
  PreparedFile Prepare(const OutputFolder& folder, std::string name,
                       const CollectedFile& file) const;
  // Whether the file of prepared holds what it should: by the store's
  // record, unread, or else as bytes reads it. Sets already_there and seen.
  void FindThere(PreparedFile& prepared, std::span<const unsigned char> bytes) const;
  // The same for the zip of a game's pieces.
  PreparedFile PrepareZip(std::string name, HeaderWritten header,
                          const std::vector<ZipPiece>& pieces) const;
  // Keeps the ROM of a game of several ROMs, which image tells, until the
  // game's last ROM comes; then writes the game's zip and tells its images.
  void Pend(const DatMatch& match, PreparedFile& prepared, CollectedImage image);
  struct PendingGame;
  void WritePending(PendingGame& game);
  // Who a name in a folder went to in this run: an entry (DAT, ROM), a
  // game's zip (DAT, the game's first ROM) or an image in no DAT (no DAT,
  // its count); and the game, to tell who holds it.
  struct NameClaim {
    std::pair<std::size_t, std::size_t> owner;
    std::string game;
  };
  NameClaim ClaimOf(const DatMatch& match) const;
  // Gives the file made ready its name, unless that would replace an input
  // or a file another claim was given in this run, and says what became of
  // it in image.
  void Finish(const OutputFolder& folder, PreparedFile& prepared, CollectedImage& image,
              const NameClaim& claim);
  // Whether naming the file name of the folder would replace an input: the
  // files directly inside the input folders are looked up the first time.
  std::optional<Failure> RefuseInput(const OutputFolder& folder, const std::string& name);
  // Keeps in the store what the file of prepared, now in the folder, holds.
  void Remember(const OutputFolder& folder, const PreparedFile& prepared, CollectOutcome outcome);
  void InputFailed(const Failure& failure);
  // The file of an image in no DAT made ready in the unknown folder, under
  // the first of name, "NAME (2)"... that no other image was given in this
  // run and that holds nothing yet or this very file: a file left there
  // before (by an earlier run, say) is never replaced.
  PreparedFile PrepareUnknown(const std::string& name, const CollectedFile& file);

  const CollectRequest& request_;
  CollectObserver& observer_;
  CollectReport& report_;
  InputFiles& inputs_;
  const OutputFolder& folder_;
  const OutputFolder* unknown_;
  // The files directly inside the input folders are among inputs_ (Collect
  // adds them before any work for a fixdat).
  bool input_folders_listed_ = false;
  // What earlier runs wrote into the folder, and what this one does.
  WrittenStore store_;
  // What earlier runs learnt of the loose inputs they read, and this one;
  // not used for zips, whose games may take several inputs.
  InputRecord record_;
  bool uses_record_ = false;
  int threads_ = 1;
  std::vector<FileBytesRoom> rooms_;
  std::vector<GatheredFile> gathered_;
  std::int64_t gathered_bytes_ = 0;
  std::int64_t files_delivered_ = 0;
  // The archive whose members are being walked, known as an input.
  std::string last_archive_;
  // The entries collected in this run (DAT, ROM), each once.
  std::set<std::pair<std::size_t, std::size_t>> collected_;
  OutputNames row_names_{NameRule::kFull};
  // With zips, the games of several ROMs begun, in the order begun.
  struct PendingPiece {
    std::size_t rom_index = 0;
    std::string name;
    CollectedFile file;
    CollectedImage image;
  };
  struct PendingGame {
    std::size_t dat_index = 0;
    DatGame game;
    std::size_t required = 0;
    std::vector<PendingPiece> pieces;
  };
  std::vector<PendingGame> pending_;
  std::set<std::string> unknown_names_;
  // The names given in this run in the folder and in the unknown folder (the
  // same when they are one folder), by their lower-case form: a file system
  // that ignores case (a FAT card, say) holds one file for both.
  std::map<std::string, NameClaim> folder_claims_;
  std::map<std::string, NameClaim> unknown_claims_;
};

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_COLLECT_WALK_H_

// What collect learnt of each loose input file it read whole, kept in the
// cache folder (common/cache_entry.h), one record per output folder: keyed
// by the input's version, the entry that names it, the header written and
// the file of the folder it goes to with what that file holds. A later run
// that meets the same version of the input, and finds that file still as
// the store of written files recorded it, needs to read neither. The record
// holds only for the DATs and header choice it was made under (its key);
// any other run reads every input as before.
#ifndef KESTRIX_COLLECT_INPUT_RECORD_H_
#define KESTRIX_COLLECT_INPUT_RECORD_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "collect/kept_records.h"
#include "common/operating_system.h"
#include "dat/dat_library.h"
#include "inputs/input_kind.h"

namespace kestrix {

class OutputFolder;

// What an input of one version gave.
struct RecordedInput {
  // What its bytes are (KindOfFile): an image, or a ROM only a DAT names;
  // none when not told (a file the user named is read as the name says).
  std::optional<InputKind> kind = {};
  DatMatch match;
  HeaderWritten header = HeaderWritten::kOwn;
  // The entry's file in the folder, and what it holds (ContentOf).
  std::string name;
  std::string content;
  bool operator==(const RecordedInput&) const = default;
};

// The key of a record: the folder, the header asked for, and the DATs as
// loaded (each DAT file's version, each DAT's name and counts).
std::vector<unsigned char> InputRecordKey(const OutputFolder& folder, HeaderChoice header,
                                          const std::vector<std::string>& dat_paths,
                                          const DatLibrary& dats);

class InputRecord {
 public:
  // Reads the record of the folder made under key; none is an empty record.
  void Load(const OutputFolder& folder, std::vector<unsigned char> key);

  // What the input of this version gave, when it is recorded and changed
  // before the record was written; any thread may ask while none records.
  const RecordedInput* Find(const os::FileVersion& version) const;
  // Whether nothing of an earlier run is known: none need be looked for.
  bool Empty() const { return records_.NoneLoaded(); }

  void Record(const os::FileVersion& version, RecordedInput input);

  // Writes the record: this run's inputs and those of earlier runs that
  // this run did not meet again. A record to which this run added nothing
  // it did not hold already is left as it is, and so keeps the time it was
  // written, which its trust in what it holds rests on.
  void Save(const OutputFolder& folder) const;

 private:
  void LoadFrom(const OutputFolder& folder);
  void SaveTo(const OutputFolder& folder) const;

  std::vector<unsigned char> key_;
  // By the bytes of the input's version (PutFileVersion).
  KeptRecords<RecordedInput> records_;
};

}  // namespace kestrix

#endif  // KESTRIX_COLLECT_INPUT_RECORD_H_

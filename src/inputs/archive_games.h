// An archive opened where one pack is listed, as the window opens a file:
// the one pack it holds, or the iNES images it holds, one game each. Its
// members are read from the archive each time, never unpacked into a folder.
#ifndef KESTRIX_INPUTS_ARCHIVE_GAMES_H_
#define KESTRIX_INPUTS_ARCHIVE_GAMES_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/result.h"

namespace kestrix {

class FileRecord;

// What an archive holds, each file named "ARCHIVE/MEMBER", in archive order.
struct ArchiveGames {
  // False for a file that is no archive, or that cannot be opened: it is
  // read as a pack, which tells why it does not open.
  bool is_archive = false;
  std::vector<std::string> packs;
  std::vector<std::string> images;
  // Members that are neither (headerless ROMs among them, which only a DAT
  // tells), and archives inside the archive, which are not opened.
  int passed_over = 0;
};

// Whether the bytes of the file at path begin as an archive does: false
// for one that cannot be opened, which is told when it is read.
bool StartsAsArchive(const std::string& path);

// Reads the archive at path member by member to tell what it holds. A
// member or an archive that cannot be read is the failure.
Result<ArchiveGames> SurveyArchive(const std::string& path);

// Opens in record the member of the archive at path that member names
// (as the survey names it), bound to that name: record holds its bytes
// until it is bound again. A member no longer there is kFileNotFound
// naming it.
Status HoldArchiveMember(const std::string& path, const std::string& member, FileRecord& record);

// Called with a member's place in the list asked for and its record, bound
// to the member's name and closed; visit opens it over the member's bytes.
using ArchiveMemberVisitor = std::function<Status(std::size_t index, FileRecord& member)>;

// Reads the archive at path once and visits the members named in members,
// which lists them in archive order, each in turn. Ends with the first
// failure: the archive's or a member's, kFileNotFound naming the first
// member no longer there, or what visit returns.
Status VisitArchiveMembers(const std::string& path, const std::vector<std::string>& members,
                           const ArchiveMemberVisitor& visit);

}  // namespace kestrix

#endif  // KESTRIX_INPUTS_ARCHIVE_GAMES_H_

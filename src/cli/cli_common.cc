#include "cli/cli_common.h"

#include <algorithm>

#include "cli/row_format.h"
#include "common/errors.h"
#include "common/failure_message.h"
#include "common/operating_system.h"
#include "dat/dat_library.h"
#include "dat/load_dat_sources.h"

namespace kestrix::cli {

int WorseExit(int a, int b) {
  // For the statuses 0 to 2 std::max alone would give the same result. The test keeps a refusal on
  // top should a larger status ever be added: WorseExit(2, 3) gives 2, not 3.
  if (a == kExitRefused || b == kExitRefused) return kExitRefused;
  return std::max(a, b);
}

// text is written unchanged, so a caller that puts a name from an argument or a file into it makes
// that part TerminalSafe first, as LoadDats does with the name of a DAT.
void PrintProblem(std::ostream& err, std::string_view text) {
  err << kProgramName << ": " << text << '\n';
}

// Only path is made fit for a terminal here; text goes out as given.
void PrintFileProblem(std::ostream& err, std::string_view path, std::string_view text) {
  err << kProgramName << ": " << TerminalSafe(path) << ": " << text << '\n';
}

void PrintFailure(std::ostream& err, const Failure& failure) {
  if (failure.kind == FailureKind::kOutOfMemory && failure.path.empty()) {
    err << kProgramName << ": Out of memory.\n";
    return;
  }
  PrintProblem(err, TerminalSafe(CommandLineMessage(failure)));
}

int UnreadExit(const Failure& failure) {
  const bool not_the_files =
      failure.kind == FailureKind::kOutOfMemory || failure.kind == FailureKind::kCannotLoadLibrary;
  return not_the_files ? kExitError : kExitRefused;
}

void PrintUsage(std::ostream& out) {
  out << "Usage:\n"
         "  kestrix-cli list [--json] PATH...\n"
         "      List the games of each pack in PATH: Name, No, Offset and Title. A\n"
         "      single iNES file is one game; folders are walked and archives read.\n"
         "      --json prints one JSON object per row, one per line.\n"
         "  kestrix-cli info [--json] [--dat FILE]... [--hash LIST] PATH...\n"
         "      List the games of PACK with what each image is: the facts of its\n"
         "      header, the checksums of its ROM and its warnings, and with --dat\n"
         "      what a DAT (Logiqx XML or clrmamepro; a file, a .zip of them or a\n"
         "      folder of both) calls it.\n"
         "      --hash adds checksums: md5, sha256, sha1_headered (comma-separated).\n"
         "      Several PATHs, iNES files, folders and archives give one line per\n"
         "      image found.\n"
         "  kestrix-cli info --image [--json] [--dat FILE]... [--hash LIST] FILE...\n"
         "      The same for single iNES files (and headerless *.unh ROMs).\n"
         "  kestrix-cli title FILE\n"
         "      Print the title stored in the iNES file FILE.\n"
         "  kestrix-cli extract PACK FOLDER [--all | ROW...] [--names RULE]\n"
         "                     [--no-clobber] [--clean] [--header dat|own|none]\n"
         "                     [--dat PATH]...\n"
         "      Write the games in rows ROW (numbered from 1 in the list), or in every\n"
         "      row with --all, of PACK into FOLDER, which is made when missing (its\n"
         "      parent must exist): one iNES file per row, named by RULE:\n"
         "        pack  the row's Name; an extension other than .nes becomes .NES\n"
         "              (the default, as the window names them)\n"
         "        full  the whole Name plus .nes; a row without a Name is named after\n"
         "              its Title, else \"row N\"; a repeated name gets \" (2)\", \" (3)\"\n"
         "        dat   the ROM name the DATs given with --dat know the image by;\n"
         "              other rows as with full; implies --clean\n"
         "      --no-clobber leaves a file already in FOLDER as it is, and says so.\n"
         "      --clean writes each image as its header declares it, without the pack's\n"
         "      title block; with --dat every file is then read back and checked\n"
         "      against the DAT entry of its image.\n"
         "      --header dat writes each clean file with the header the DATs give its\n"
         "      image (else its own), none writes the headerless ROM; own (the\n"
         "      default) keeps the image's header. dat and none imply --clean.\n"
         "      PACK may be a folder or an archive: with --all, every pack and iNES\n"
         "      file found in it, as list finds them, is written into FOLDER.\n"
         "  kestrix-cli audit [--json] [--image] --dat PATH... [--fixdat FILE] PATH...\n"
         "      For every game of the DATs: whether the packs, ROMs, folders and\n"
         "      archives PATH (or the files PATH with --image) hold it: have, partial,\n"
         "      missing, or unavailable (never dumped). --fixdat writes a DAT of the\n"
         "      ROMs still missing to FILE; with several DATs, FILE is a folder that\n"
         "      gets one fixdat per DAT, named after it.\n"
         "  kestrix-cli collect --dat PATH... [--header dat|own|none] [--zip]\n"
         "                     [--unknown FOLDER2] [--fixdat FILE] [--json] INPUT... FOLDER\n"
         "      Write every image of the packs, ROMs, folders and archives INPUT that\n"
         "      the DATs name into FOLDER (made when missing), once, named as the DAT\n"
         "      names it, each read back and checked before it takes its name. The\n"
         "      header is the one the DAT gives (dat, the default; else the image's\n"
         "      own), the image's own, or none. A file already there as it would be\n"
         "      written is left alone. --zip writes one zip per game instead,\n"
         "      FOLDER/GAME.zip in the TorrentZip form. Images no DAT names are told,\n"
         "      and written under their own names into FOLDER2 with --unknown.\n"
         "      --fixdat writes the ROMs still missing, as audit does.\n"
         "  kestrix-cli dat [--name NAME] PACK...\n"
         "      Write a Logiqx XML DAT of every image of the packs to standard output;\n"
         "      single iNES files, folders and archives are read as list reads them.\n"
         "  kestrix-cli split --dat PATH... [--header dat|own|none] [--chips FILE]\n"
         "                   [--json] INPUT... FOLDER\n"
         "      Search every iNES image of INPUT (files, folders, archives) for the games\n"
         "      of NROM shape the DATs know: each 8, 16 or 32 KiB PRG window with each\n"
         "      8 KiB CHR bank or none. Each game found is written once into FOLDER,\n"
         "      named by the DAT and read back; --header dat (the default) gives it\n"
         "      the DAT's header, else one made for mapper 0; own always that one;\n"
         "      none writes the headerless ROM. PRG windows whose RESET vector points\n"
         "      into them and that no DAT names are listed as unknown. --chips reads\n"
         "      a software list (MAME's hash/nes.xml, say) whose CHR ROMs tell the\n"
         "      banks no game found uses: \"CHR of GAME; PRG differs\".\n"
         "  kestrix-cli --version\n"
         "  kestrix-cli --help\n"
         "\n"
         "Exit status: 0 done; 1 a command ended with an error, or left out a row\n"
         "(no image in the pack, a file left alone by --no-clobber, a clean image cut\n"
         "short, a file that does not match its DAT entry) or a FILE that\n"
         "is not an iNES image; 2 a wrong call or a file that could not be opened\n"
         "or created (2 when both apply).\n";
}

void PrintFolderFailure(std::ostream& err, const std::string& folder, const Failure& failure) {
  if (os::MeansNotAFolder(failure)) {
    PrintFileProblem(err, folder, "not a folder");
  } else if (failure.kind == FailureKind::kFileNotFound) {
    PrintFileProblem(err, folder, "the folder cannot be made: its parent folder does not exist");
  } else {
    PrintFileProblem(err, folder, "the folder cannot be made: " + ReasonSentence(failure));
  }
}

void PrintVersion(std::ostream& out) { out << kProgramName << ' ' << KESTRIX_VERSION << '\n'; }

// Checks no names: an unknown option is passed on in options for the command to refuse. Options
// and operands may be mixed, and each list keeps the order of the words.
SplitArgs SplitOptions(const Args& args, std::initializer_list<std::string_view> with_value) {
  SplitArgs split;
  const auto takes_value = [&](std::string_view name) {
    return std::find(with_value.begin(), with_value.end(), name) != with_value.end();
  };
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      // The word is also stored as an option below, so a command must test help before it looks
      // through options, or it would refuse "--help" as unknown.
      if (arg == "--help" || arg == "-h") split.help = true;
      const std::size_t equals = arg.find('=');
      // The first "=" splits the word, so with "--dat" in with_value, "--dat=a=b" gives the value
      // "a=b", and "--dat=" an empty one. For a name that takes no value the test fails and the
      // whole word, such as "--json=x", becomes the option's name, which matches no known option.
      if (equals != std::string::npos && takes_value(std::string_view(arg).substr(0, equals))) {
        split.options.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
      } else if (takes_value(arg)) {
        if (i + 1 == args.size()) {
          split.problem = arg + " needs a value";
        } else {
          // The increment skips the value in the outer loop. The next word is taken whatever it
          // looks like: in "--name -- x" the value is "--", and options have not ended.
          split.options.push_back({arg, args[++i]});
        }
      } else {
        split.options.push_back({arg, {}});
      }
    } else {
      split.operands.push_back(arg);
    }
  }
  return split;
}

int UsageError(std::ostream& err, std::string_view problem) {
  PrintProblem(err, problem);
  err << "Try '" << kProgramName << " --help' for more information.\n";
  return kExitRefused;
}

bool ReadHeaderChoice(std::string_view word, HeaderChoice& header, std::ostream& err) {
  const std::optional<HeaderChoice> choice = ParseHeaderChoice(word);
  if (!choice) {
    UsageError(err, "--header takes dat, own or none, not " + TerminalSafe(word));
    return false;
  }
  header = *choice;
  return true;
}

int ListExit(const Result<PackListing>& listing) {
  if (!listing.ok()) return kExitRefused;
  return listing->completion.ok() ? kExitOk : kExitError;
}

int ReadCommandInputs(const std::vector<std::string>& paths, std::ostream& err,
                      const InputReader& read, const InputWalkOptions& options,
                      const InputFlush& flush) {
  int code = kExitOk;
  int passed_over = 0;
  const auto flushed = [&] {
    if (flush) passed_over += flush();
  };
  const Status walked = WalkInputs(paths, options, [&](const InputFile& input) -> Status {
    if (input.failure) {
      flushed();
      PrintFailure(err, *input.failure);
      code = WorseExit(code, UnreadExit(*input.failure));
    } else if (const std::optional<int> read_code = read(input)) {
      code = WorseExit(code, *read_code);
    } else {
      ++passed_over;
    }
    return Status();
  });
  flushed();
  // The visits never end the walk; were one to, it is an error.
  if (!walked.ok()) {
    PrintFailure(err, walked.failure());
    code = WorseExit(code, kExitError);
  }
  if (passed_over > 0) PrintProblem(err, PassedOverText(passed_over));
  return code;
}

int LoadDats(const std::vector<std::string>& paths, DatLibrary& dats, std::ostream& err) {
  const DatSourcesLoaded load = LoadDatSources(paths, dats);
  int code = kExitOk;
  for (std::size_t s = 0; s < load.sources.size(); ++s) {
    const DatSourceLoaded& source = load.sources[s];
    for (const Failure& failure : source.failures) {
      PrintFailure(err, failure);
      code = WorseExit(code, UnreadExit(failure));
    }
    // Memory that ran out is an error as everywhere, not a bad DAT.
    if (!load.completion.ok() && s + 1 == load.sources.size()) break;
    for (std::size_t i = source.first_dat; i < source.end_dat; ++i) {
      const DatFile& dat = dats.Dats()[i];
      if (dat.PassedOver() == 0) continue;
      PrintProblem(err, TerminalSafe(dat.Name()) + ": passed over " +
                            std::to_string(dat.PassedOver()) +
                            (dat.PassedOver() == 1 ? " entry" : " entries") +
                            " with a CRC-32 but neither a size nor another checksum");
    }
  }
  if (!load.completion.ok()) {
    PrintFailure(err, load.completion.failure());
    return kExitError;
  }
  return code;
}

}  // namespace kestrix::cli

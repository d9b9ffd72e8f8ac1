// Writes the seed corpus of the fuzz targets into the folder given: packs,
// single images, extractor inputs and texts that reach the interesting paths
// (end records, gaps, cut headers, titles in both places, blocks of the copy,
// names that try to leave the folder), one file each under a folder per
// target.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_cache_format.h"
#include "pack/pack_layout.h"
#include "pack_builder/pack_builder.h"

namespace kestrix::fuzz {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ImageRecipe;
using testing::MakeImage;
using testing::PackBuilder;

namespace fs = std::filesystem;

// The root that Seed writes under. main sets it before it calls the first seed function, and
// nothing changes it after that.
fs::path out_folder;

// Target and name alone make the path, so a name must be unique within its target or two seeds
// would land on the same file. Creating a folder that already exists is no error, so each call may
// ask for it again. A folder that can't be created throws, and since main catches nothing, that
// ends the run.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(out_folder / target);
  testing::WriteFile((out_folder / target / name).string(), bytes);
}

// Works on its own copy, so the caller's pack can be cut again at another place. The size must not
// exceed the length of the bytes, as resize would then append zeros instead of cutting.
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A small image of 2048 bytes or more, so that the scan can see the next one.
ImageRecipe Small(const std::string& title) {
  // The one CHR unit of 8192 bytes is what takes the image past 2048. With no PRG unit the ROM is
  // 16 + 8192 = 8208 bytes.
  return {.prg_count = 0, .chr_count = 1, .title_block = title};
}

void ScanSeeds() {
  // A \x escape takes in every hex digit after it, so the title may follow the last \xFF directly
  // only because H is not one. A title starting with A to F would need the literal split in two.
  const std::string internal = "\xFF\xFF\xFF\xFF\xFF\xFF\xFFHIDDEN ONE"s + '\0';
  Seed("catalogue_scan", "empty", {});
  Seed("catalogue_scan", "three_names_gap_three_images",
       PackBuilder()
           .Name("alpha")
           .Name("  bravo  ")
           .Name("charlie\xE9", '\0')
           .EndRecord()
           .Gap(40)
           .Image(Small("FIRST GAME"))
           .Image({.prg_count = 1, .chr_count = 0, .title_block = ""s, .internal_title = internal})
           .Image(Small("THIRD"))
           .Data());
  Seed("catalogue_scan", "names_without_end_record",
       PackBuilder().Name("one").Name("two").Name("three").Data());
  // Keeps the first record of 32 bytes and 20 bytes of the second, 52 bytes in all.
  Seed("catalogue_scan", "last_record_short",
       Cut(PackBuilder().Name("one").Name("two").Data(), 32 + 20));
  Seed("catalogue_scan", "last_record_29_bytes",
       Cut(PackBuilder().Name("one").Name("two").Data(), 32 + 29));
  Seed("catalogue_scan", "short_end_record_then_image",
       PackBuilder().Name("solo").EndRecord(28).Image(Small("AT ONCE")).Data());
  Seed("catalogue_scan", "more_images_than_names",
       PackBuilder()
           .Name("only")
           .EndRecord()
           .Image(Small("ONE"))
           .Image(Small("TWO"))
           .Image(Small("THREE"))
           .Data());
  Seed("catalogue_scan", "more_names_than_images",
       PackBuilder().Name("a").Name("b").Name("c").Name("d").EndRecord().Image(Small("X1")).Data());
  Seed("catalogue_scan", "one_and_two_character_titles",
       PackBuilder().EndRecord().Image(Small("Z")).Image(Small("ZZ")).Data());
  // The image starts at 32, right after the end record, so the second signature lies 500 bytes
  // into it, well within its first 2048 bytes.
  Seed("catalogue_scan", "second_signature_inside_first_block",
       PackBuilder().EndRecord().Image(Small("OUTER")).Patch(32 + 500, "NES\x1A").Data());
  // Counted from the image at 32, the second block of 2048 bytes ends at 4127. The patch starts at
  // 4126, so "NE" closes that block and "S\x1A" opens the next, and a search that looks at each
  // block alone would miss it.
  Seed("catalogue_scan", "signature_across_scan_blocks",
       PackBuilder().EndRecord().Image(Small("A")).Patch(32 + 2048 * 2 - 2, "NES\x1A").Data());
  // The second scan block ends the file with a signature whose counts are cut.
  Seed("catalogue_scan", "header_cut_after_signature",
       PackBuilder()
           .EndRecord()
           .Raw("NES\x1A\0\0"s)
           .Gap(2048 - 6 + 2044, 'g')
           .Raw("NES\x1A"s)
           .Data());
  // With no PRG or CHR units the image is little more than a header and a title block, so fewer
  // than 2048 bytes follow its start.
  Seed("catalogue_scan", "no_whole_block_after_first_image",
       PackBuilder()
           .Name("n")
           .EndRecord()
           .Image({.prg_count = 0, .chr_count = 0, .title_block = "T"})
           .Data());
  // The raw bytes break off a signature after three bytes, after two, and after three again. The
  // last N of the gap stands right before the N of the real signature, so a matcher that fails on
  // the second N must try that same byte as a new start, or it loses the image.
  Seed("catalogue_scan", "gap_with_false_starts",
       PackBuilder()
           .Name("x")
           .EndRecord()
           .Raw("NES\x1BNE\x1ANES"s)
           .Gap(30, 'N')
           .Image(Small("G"))
           .Data());
}

void TitleSeeds() {
  const std::string internal = "\xFF\xFF\xFF\xFF\xFF\xFF\xFFMARIOLAND"s + '\0';
  Seed("title_reader", "title_block", MakeImage({.title_block = "  MARIOLAND"}));
  Seed("title_reader", "internal_title",
       MakeImage({.prg_count = 1, .chr_count = 0, .title_block = ""s, .internal_title = internal}));
  Seed("title_reader", "no_title_block_chr",
       MakeImage({.chr_count = 1, .title_block = std::nullopt, .internal_title = internal}));
  Seed("title_reader", "no_prg_empty_title_block",
       MakeImage({.prg_count = 0, .chr_count = 1, .title_block = ""s}));
  Seed("title_reader", "no_prg_with_title",
       MakeImage({.prg_count = 0, .chr_count = 0, .title_block = "TINY"}));
  // The 40 bytes are counted from the title block of an image with one PRG and one CHR unit. The
  // recipe leaves both counts at their defaults, so a change of those defaults would move the cut
  // away from the title block.
  Seed("title_reader", "title_block_cut_to_40",
       Cut(MakeImage({.title_block = "CUT SHORT"}),
           static_cast<std::size_t>(TitleBlockOffset(1, 1)) + 40));
  // Five bytes hold the signature and the PRG count, while the CHR count in byte 5 is gone.
  Seed("title_reader", "header_cut", Cut(MakeImage({.title_block = "NEVER"}), 5));
  Seed("title_reader", "all_ff_title_block",
       MakeImage({.prg_count = 0, .chr_count = 0, .title_block = std::string(128, '\xFF')}));
  Seed("title_reader", "control_byte_then_text",
       MakeImage({.prg_count = 0, .chr_count = 0, .title_block = "\x01TITLE"}));
  Seed("title_reader", "high_bytes",
       MakeImage({.prg_count = 0, .chr_count = 0, .title_block = " Caf\xE9\x07z  "}));
  Seed("title_reader", "full_printable_block",
       MakeImage({.prg_count = 0, .chr_count = 0, .title_block = std::string(128, 'Y')}));
}

// Flags of the extract input's first byte. Bits 2 and 3 are left free because ExtractInput puts
// the number of holes there, so a new flag of 4 or 8 would change that number.
constexpr unsigned kTextCell = 1;
constexpr unsigned kRawOffset = 2;
constexpr unsigned kScanFirst = 16;

// A run of length bytes of one value, which keeps a seed small although its pack is large. The
// place counts bytes of the body as stored, without the holes before it: a hole after the 16-byte
// header has place 16, and one after a 4-byte signature that follows the header has place 20,
// however long the first hole is.
struct Hole {
  std::uint16_t place;
  std::uint32_t length;
  unsigned char fill;
};

// The holes, then the body: what InputReader::TakePackWithHoles reads.
void AppendPackWithHoles(Bytes& input, const std::vector<Hole>& holes, const Bytes& body) {
  // Each hole takes six bytes: two of place, three of length and one of fill, numbers low byte
  // first. A length of 393216 (0x060000) becomes 00 00 06. Three bytes carry lengths up to
  // 16,777,215, and higher bits would be lost.
  for (const Hole& hole : holes) {
    input.push_back(static_cast<unsigned char>(hole.place));
    input.push_back(static_cast<unsigned char>(hole.place >> 8));
    for (int i = 0; i < 3; ++i) input.push_back(static_cast<unsigned char>(hole.length >> (8 * i)));
    input.push_back(hole.fill);
  }
  input.insert(input.end(), body.begin(), body.end());
}

// flags, offset, name, [cell], holes, body: the extract target's input.
Bytes ExtractInput(unsigned flags, std::int32_t offset, const std::string& name,
                   const std::vector<Hole>& holes, const Bytes& body,
                   const std::string& cell = "") {
  Bytes input;
  // The two bits hold at most three holes; a fourth would set bit 4, which is kScanFirst. With
  // kRawOffset and two holes the byte is 2 | 8 = 10.
  flags |= static_cast<unsigned>(holes.size()) << 2;
  input.push_back(static_cast<unsigned char>(flags));
  // Four bytes, low byte first, written even when a text cell gives the offset. The cast makes a
  // negative offset its two's complement, so -1 is written as FF four times.
  for (int i = 0; i < 4; ++i)
    input.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(offset) >> (8 * i)));
  // The length has one byte, so a name may have up to 255 bytes. With a longer one the length
  // would wrap and the rest of the name would be read as the fields after it.
  input.push_back(static_cast<unsigned char>(name.size()));
  input.insert(input.end(), name.begin(), name.end());
  // The cell is written only when its flag is set. Without the flag a given cell is dropped, since
  // a reader that expects none would take its bytes for holes or body.
  if ((flags & kTextCell) != 0) {
    input.push_back(static_cast<unsigned char>(cell.size()));
    input.insert(input.end(), cell.begin(), cell.end());
  }
  AppendPackWithHoles(input, holes, body);
  return input;
}

// Bytes 6 to 15 are zero, so the header tells of no trainer, no battery and mapper 0. The counts
// are in units of 16384 bytes for PRG and 8192 for CHR, and each must fit in a byte.
Bytes Header(int prg, int chr) {
  return {'N',
          'E',
          'S',
          0x1A,
          static_cast<unsigned char>(prg),
          static_cast<unsigned char>(chr),
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0,
          0};
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void ExtractSeeds() {
  PackBuilder small;
  // The same name stands twice in the list, so a run that extracts all images meets two that ask
  // for one file name.
  small.Name("game.bin").Name("road racer").Name("game.bin").EndRecord().Gap(8);
  small.Image(Small("ONE")).Image({.prg_count = 0, .chr_count = 0, .title_block = "TWO"});
  // The second image has no PRG or CHR units, so its 16 + 128 bytes and this gap put the third
  // signature 2144 bytes after the second, more than one scan block of 2048.
  small.Gap(2000).Image(Small("THREE"));
  const Bytes& pack = small.Data();
  const auto first = static_cast<std::int32_t>(small.ImageOffsets()[0]);
  const auto second = static_cast<std::int32_t>(small.ImageOffsets()[1]);

  // Each pair is a seed's file name and the output name put into its input. The s suffix on the
  // name with a zero byte is needed: as a plain literal it would end at "a/b".
  const std::pair<const char*, std::string> names[] = {
      {"bin_becomes_nes", "GAME.BIN"},
      {"lower_nes_kept", "GAME.nes"},
      {"no_extension", "ROAD RACER"},
      {"dot_in_name", "DR. ROBO"},
      {"climbs_out", "../../escape.bin"},
      {"names_the_pack", "PACK.NES"},
      {"becomes_the_pack", "PACK.bin"},
      {"empty_name", ""},
      {"zero_and_slash", "a/b\0c"s},
      {"dot", "."},
      {"dot_dot", ".."},
      {"long_latin1", std::string(200, '\xE9')},
  };
  for (const auto& [seed, name] : names) {
    Seed("extract", seed, ExtractInput(kRawOffset, first, name, {}, pack));
  }
  // No signature lies in the 2000 filler bytes after this image, so the copy has to end by the
  // image's length and not at a next header.
  Seed("extract", "second_image_stops_at_length",
       ExtractInput(kRawOffset, second, "TWO", {}, pack));
  Seed("extract", "list_then_extract_all",
       ExtractInput(kRawOffset | kScanFirst, first, "OWN", {}, pack));
  // In the seeds with a text cell the raw offset stays 0 and the cell holds the offset being
  // tried.
  Seed("extract", "empty_cell", ExtractInput(kTextCell, 0, "X", {}, pack, ""));
  Seed("extract", "negative_offset", ExtractInput(kTextCell, 0, "X", {}, pack, "FFFFFFFF"));
  Seed("extract", "offset_past_end", ExtractInput(kTextCell, 0, "X", {}, pack, "7FFFFFFF"));
  // Three bytes are left at this offset, too few even for the signature.
  Seed("extract", "offset_3_before_end",
       ExtractInput(kRawOffset, static_cast<std::int32_t>(pack.size()) - 3, "X", {}, pack));

  // Images of many blocks, stood for by holes of filler.
  const Bytes title(128, 'T');
  // The header alone is enough to stand for the image that follows.
  const Bytes next = Header(0, 0);
  const Bytes signature = {'N', 'E', 'S', 0x1A};
  // The hole is the whole ROM after the header: 16 × 16384 + 16 × 8192 = 393216 bytes. The title
  // block follows, and the next signature starts at 16 + 393216 + 128 = 393360, exactly where this
  // image ends. The seed itself is only 175 bytes long.
  Seed("extract", "prg16_chr16_then_next",
       ExtractInput(kRawOffset, 0, "BIG", {{16, 393216, 0x11}},
                    Join({Header(16, 16), title, next})));
  // Here PRG alone fills the ROM, 32 × 16384 = 524288 bytes, and the next signature starts at
  // 524432.
  Seed("extract", "prg32_then_next",
       ExtractInput(kRawOffset, 0, "BIGGER", {{16, 524288, 0x22}},
                    Join({Header(32, 0), title, next})));
  // The first hole ends at 300000, where the signature takes four bytes. The second runs from
  // 300004 for 93228 bytes to 393232, the end of the ROM, so the title block stands in its right
  // place.
  Seed("extract", "signature_at_300000",
       ExtractInput(kRawOffset, 0, "CUT", {{16, 300000 - 16, 0x33}, {20, 93228, 0x33}},
                    Join({Header(16, 16), signature, title})));
  // Signatures at the block edges of the copy, and just before the end of
  // the image (589,968 bytes with 36 PRG units), where a signature still cuts
  // the copy only while it starts before the end.
  for (std::uint32_t at :
       {264188u, 264189u, 264191u, 264192u, 528376u, 589963u, 589964u, 589965u, 589967u}) {
    // The second hole shrinks as the first grows, so each of these packs has 600132 bytes and only
    // the place of the signature differs. At 264188 the signature ends with the last byte of the
    // first 264,192-byte block, at 264189 its last byte falls into the second, and at 264192 it
    // opens the second. At 589964 it ends exactly with the image.
    Seed("extract", "signature_at_" + std::to_string(at),
         ExtractInput(kRawOffset, 0, "EDGE", {{16, at - 16, 0x44}, {20, 600000 - at, 0x44}},
                      Join({Header(36, 0), signature, title})));
  }
  // The pack ends at 16 + 393116 + 128 = 393260, while the image with its title block would end at
  // 393360. The ROM is therefore whole, and only 28 bytes remain where the title block belongs.
  Seed("extract", "pack_ends_100_early",
       ExtractInput(kRawOffset, 0, "SHORT", {{16, 393216 - 100, 0x55}},
                    Join({Header(16, 16), title})));
}

void TextSeeds() {
  // Numbers come first, on both sides of the limits of 32 bits: 2147483648 is one more than a
  // signed value holds, $100000000 needs a 33rd bit, and $000000001 has nine digits but a small
  // value. Paths follow, with dots in folders as well as in names.
  const char* texts[] = {
      "$00000CA0",
      "123",
      "-2147483648",
      "2147483648",
      "$FFFFFFFF",
      "$100000000",
      "$000000001",
      "  $10",
      "+7",
      "12 ",
      "$",
      "",
      "-",
      "$-1",
      "/out/GAME.BIN",
      "/out/DR. ROBO",
      "/out.v1/GAME",
      "/out/GAME.nes",
      "/out/ROAD RACER. 2",
      "relative.bin",
      "/",
      "a/b.c/d",
      ".",
      "..",
      "x.NeS",
      "\xE9t\xE9/\xFF.bin",
  };
  // The number in a seed's name is its place in the table, so a text put in the middle renames all
  // seeds after it, while one added at the end leaves them alone.
  int i = 0;
  for (const char* text : texts) {
    const std::string s(text);
    Seed("text_helpers", "text_" + std::to_string(i++), Bytes(s.begin(), s.end()));
  }
  // Given byte by byte because the table's texts pass through a const char*, which would end this
  // one after the "a".
  Seed("text_helpers", "zero_inside", {'a', 0, '/', 'b', '.', 'b', 'i', 'n'});
}

// Copies the view's bytes as they are, with no conversion, so texts that are not valid UTF-8 reach
// the file unchanged.
void SeedText(const std::string& target, const std::string& name, std::string_view text) {
  Seed(target, name, Bytes(text.begin(), text.end()));
}

void LogiqxSeeds() {
  // Pairs of seed name and text. Well-formed files stand beside ones broken in a single way, such
  // as a size with a letter in it or a text that ends inside an element. The text with a byte
  // order mark starts as UTF-8 but declares windows-1252, and its bytes E9, 93 and 94 are valid
  // only in the latter.
  const std::string_view texts[][2] = {
      {"two_games",
       "<?xml version=\"1.0\"?>\n"
       "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
       "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
       "<datafile>\n"
       "  <header>\n    <name>Nintendo - NES</name>\n    <version>20240101</version>\n"
       "  </header>\n"
       "  <game name=\"Road Racer (USA)\">\n    <description>Road Racer</description>\n"
       "    <rom name=\"Road Racer (USA).nes\" size=\"40960\" crc=\"3D564757\" "
       "md5=\"00112233445566778899aabbccddeeff\" "
       "sha1=\"0123456789ABCDEF0123456789abcdef01234567\"/>\n  </game>\n"
       "  <game name=\"Dump &amp; Co\">\n"
       "    <rom name=\"a.nes\" size=\"24576\" crc=\"0000beef\" status=\"baddump\"/>\n"
       "    <rom name=\"b.nes\" size=\"\" crc=\"\" status=\"nodump\"/>\n  </game>\n"
       "</datafile>\n"},
      {"machine_and_short_crc",
       "<datafile><header><name>  Set  </name></header>"
       "<machine name=\"m\"><rom name=\"m.nes\" size=\"16\" crc=\"beef\"/></machine>"
       "</datafile>"},
      {"bom_windows_1252",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
       "<datafile><header><name>Caf\xE9</name></header>"
       "<game name=\"\x93quoted\x94\"><rom name=\"x.nes\" size=\"8\" crc=\"0x12345678\"/></game>"
       "</datafile>"},
      {"entities_and_cdata",
       "<?xml version=\"1.0\"?><!DOCTYPE datafile [<!ENTITY e \"Ent\">]>"
       "<datafile><header><name>&e;<![CDATA[ <raw> ]]>&#233;</name></header></datafile>"},
      {"wrong_root", "<?xml version=\"1.0\"?>\n<notadat>\n</notadat>\n"},
      {"bad_size", "<datafile>\n<game name=\"g\">\n<rom name=\"r\" size=\"12x\"/>\n</game>\n"},
      {"bad_sha1", "<datafile><game name=\"g\"><rom sha1=\"xyz\"/></game></datafile>"},
      {"unclosed", "<datafile>\n<header>\n<name>cut"},
      {"long_root_name",
       "<aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
       "aaaaaaaaaaaaaaaaaaaaaaaa/>"},
      {"empty", ""},
      {"nested_too_deeply",
       "<datafile>\n<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
       "<a><a><a><a><a><a><a><a><a><a>"},
  };
  for (const auto& [name, text] : texts) SeedText("dat_logiqx", std::string(name), text);
}

void ClrmameproSeeds() {
  const std::string_view texts[][2] = {
      {"two_games",
       "clrmamepro (\n\tname \"Nintendo - NES\"\n\tversion 20240101\n)\n\n"
       "game (\n\tname \"Road Racer (USA)\"\n\tdescription \"Road Racer\"\n"
       "\trom ( name \"Road Racer (USA).nes\" size 40960 crc 3D564757 "
       "sha1 0123456789ABCDEF0123456789abcdef01234567 )\n)\n\n"
       "game ( name \"Dump\" rom ( name a.nes size 24576 crc beef flags baddump ) "
       "rom ( name b.nes flags nodump ) )\n"},
      {"machine_resource_other",
       "emulator ( name x ( nested ( deeper ) ) )\r\n"
       "machine ( name m rom ( name m.nes size 16 crc 0x0000BEEF ) )\r\n"
       "resource ( name r rom ( name r.bin size 1 crc 1 status verified ) )\r\n"},
      {"escaped_quotes",
       "clrmamepro ( name \"A \\\"quoted\\\" set\" )\n"
       "game ( name \"back\\\\slash\" rom ( name \"x.nes\" size 8 crc 12345678 ) )\n"},
      {"unclosed_string", "game (\n name \"never closed\n)\n"},
      {"cut_inside_group", "game ( name g rom ( name r.nes size 1"},
      {"no_open", "game name g"},
      {"bad_crc", "game ( rom ( crc 123456789 ) )"},
      {"key_without_value", "game ( name )"},
      {"empty", ""},
      {"nested_too_deeply",
       "game ( name g\n a ( b ( c ( d ( e ( f ( g ( h ( i ( ) ) ) ) ) ) ) ) )"},
  };
  for (const auto& [name, text] : texts) SeedText("dat_clrmamepro", std::string(name), text);
}

// These values must match the bits that ParseInput of the header facts target tests. Bits 5 and 6
// are missing here because FactsInput puts the number of holes there.
constexpr unsigned kMd5 = 1;
constexpr unsigned kSha256 = 2;
constexpr unsigned kSha1Headered = 4;
constexpr unsigned kNextImage = 8;
constexpr unsigned kIdentify = 16;
// With three holes and the next offset's top bit: a pack larger than the
// first copy block.
constexpr unsigned kLargePack = 128;
// Seeds that use this leave kNextImage out, so the value only asks for the large pack and is not
// taken as the offset of a next image.
constexpr std::uint32_t kLargePackNext = 0x80000000;

// flags, image offset, next offset, holes, body: the header facts target's
// input.
Bytes FactsInput(unsigned flags, std::uint32_t offset, std::uint32_t next,
                 const std::vector<Hole>& holes, const Bytes& body) {
  Bytes input;
  // Three holes give 3 << 5 = 0x60, which with kLargePack makes the 0xE0 that the target wants for
  // a large pack. A fourth hole would set kLargePack's own bit.
  input.push_back(static_cast<unsigned char>(flags | static_cast<unsigned>(holes.size()) << 5));
  // Both offsets are always written, so the holes start at byte 9 whatever the flags say.
  for (int i = 0; i < 4; ++i) input.push_back(static_cast<unsigned char>(offset >> (8 * i)));
  for (int i = 0; i < 4; ++i) input.push_back(static_cast<unsigned char>(next >> (8 * i)));
  AppendPackWithHoles(input, holes, body);
  return input;
}

// An image whose header bytes 6 to 15 are given.
Bytes WithHeaderTail(Bytes image, std::initializer_list<unsigned char> tail) {
  // Header bytes beyond the end of the tail keep the values the image had. Nothing checks the
  // length: more than ten bytes would run on into the ROM, and the image must be long enough for
  // them all.
  std::size_t at = 6;
  for (unsigned char byte : tail) image[at++] = byte;
  return image;
}

void FactsSeeds() {
  const Bytes ines = MakeImage({.prg_count = 1, .chr_count = 1, .title_block = "ONE"});
  Seed("header_facts", "ines", FactsInput(0, 0, 0, {}, ines));
  Seed("header_facts", "ines_all_hashes_identified",
       FactsInput(kMd5 | kSha256 | kSha1Headered | kIdentify, 0, 0, {}, ines));
  // 0x1E sets bits 1, 2 and 3 (battery, trainer, four-screen) and a low mapper nibble of 1. No
  // trainer bytes are added, so the ROM that this header tells of is 512 bytes longer than the one
  // built.
  Seed("header_facts", "ines_trainer_battery_four_screen",
       FactsInput(0, 0, 0, {}, WithHeaderTail(ines, {0x1E})));
  // NES 2.0: mapper 0x123 with submapper 5, sizes with high nibbles, RAM
  // sizes, PAL, Vs. System.
  Seed("header_facts", "nes20",
       FactsInput(0, 0, 0, {},
                  WithHeaderTail(ines, {0x31, 0x29, 0x51, 0x00, 0x77, 0x07, 0x01, 0x00})));
  // Byte 9 is 0xFF, and a nibble of F turns a count into an exponent and a multiplier. The counts
  // of 1 then mean 2^0 × 3 = 3 bytes each for PRG and CHR.
  Seed("header_facts", "nes20_exponent_sizes",
       FactsInput(0, 0, 0, {}, WithHeaderTail(ines, {0x00, 0x08, 0x00, 0xFF})));
  // The text fills bytes 7 to 14. Its "D" is 0x44, so a reader that trusted byte 7 would take 4 as
  // the mapper's high nibble and get 65 instead of 1.
  Seed("header_facts", "archaic_garbage",
       FactsInput(0, 0, 0, {},
                  WithHeaderTail(ines, {0x10, 'D', 'i', 's', 'k', 'D', 'u', 'd', 'e'})));
  Seed("header_facts", "playchoice", FactsInput(0, 0, 0, {}, WithHeaderTail(ines, {0x00, 0x02})));

  PackBuilder pack;
  pack.Name("one").Name("two").EndRecord();
  pack.Image(Small("FIRST")).Gap(100).Image(Small("SECOND"));
  const auto first = static_cast<std::uint32_t>(pack.ImageOffsets()[0]);
  const auto second = static_cast<std::uint32_t>(pack.ImageOffsets()[1]);
  // The next image is listed 2000 bytes on, where no signature stands, so the listed offset alone
  // cuts the ROM of 8208 bytes.
  Seed("header_facts", "cut_by_next_image",
       FactsInput(kNextImage, first, first + 2000, {}, pack.Data()));
  // The true next image lies behind the title block and the gap of 100 bytes, past the end of the
  // ROM, so this one must not be told as cut.
  Seed("header_facts", "next_image_listed", FactsInput(kNextImage, first, second, {}, pack.Data()));
  // Leaves 5000 of the second ROM's 8208 bytes.
  Seed("header_facts", "cut_by_end_of_pack",
       FactsInput(0, second, 0, {}, Cut(pack.Data(), second + 5000)));
  // Ten bytes hold the counts but not the whole header. CheckDescription accepts a read beyond the
  // end here, which it does not from 16 bytes on.
  Seed("header_facts", "header_cut_to_10",
       FactsInput(0, second, 0, {}, Cut(pack.Data(), second + 10)));
  Seed("header_facts", "offset_past_end", FactsInput(0, 0xFFFFFFFF, 0, {}, pack.Data()));

  // An image of 36 PRG units with a signature after the copy's first block,
  // and one cut by the end of the pack between blocks.
  const Bytes title(128, 'T');
  const Bytes signature = {'N', 'E', 'S', 0x1A};
  // The signature starts at 300000, in the second copy block, and the pack has 600132 bytes. The
  // empty third hole adds nothing to it and is there to bring the count to the three that a large
  // pack needs.
  Seed("header_facts", "late_signature",
       FactsInput(kSha1Headered | kLargePack, 0, kLargePackNext,
                  {{16, 300000 - 16, 0x44}, {20, 300000, 0x44}, {0, 0, 0}},
                  Join({Header(36, 0), signature, title})));
  // The pack ends at 16 + 530000 + 128 = 530144, which is 1760 bytes past two copy blocks and
  // short of the ROM's 589840. Two empty holes again make up the count.
  Seed("header_facts", "two_blocks_cut_by_end",
       FactsInput(kMd5 | kLargePack, 0, kLargePackNext, {{16, 530000, 0x55}, {0, 0, 0}, {0, 0, 0}},
                  Join({Header(36, 0), title})));
}

// The DATs' payload of a cache entry, as its writer makes it
// (dat/dat_cache_format.h): a DAT with every kind of array filled, and none.
void DatCacheSeeds() {
  kestrix::DatFile dat("Set");
  const std::string sha1(40, 'a');
  const std::string header(32, '4');
  dat.Add({.game = "Game A", .name = "a.nes", .size = 16, .crc32 = "12345678", .sha1 = sha1});
  dat.Add(
      {.game = "Game A", .name = "b.nes", .size = 40976, .crc32 = "9abcdef0", .header = header});
  dat.Add({.game = "Game B", .name = "c.nes", .md5 = std::string(32, 'c'), .status = "baddump"});
  dat.Add({.game = "Game B", .name = "d.nes", .crc32 = "01234567"});
  dat.AddGame("Empty");
  dat.Add({.game = "Lost", .name = "e.nes", .size = 8, .crc32 = "00000000", .status = "nodump"});
  dat.Finish();
  const std::optional<std::vector<unsigned char>> one = kestrix::EncodeCachedDats({dat});
  const std::optional<std::vector<unsigned char>> none = kestrix::EncodeCachedDats({});
  if (!one || !none) throw std::runtime_error("the DAT seeds could not be made");
  Seed("dat_cache", "one_dat", Bytes(one->begin(), one->end()));
  Seed("dat_cache", "no_dat", Bytes(none->begin(), none->end()));
  Seed("dat_cache", "empty", {});
}

}  // namespace
}  // namespace kestrix::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  kestrix::fuzz::out_folder = argv[1];
  kestrix::fuzz::ScanSeeds();
  kestrix::fuzz::TitleSeeds();
  kestrix::fuzz::ExtractSeeds();
  kestrix::fuzz::TextSeeds();
  kestrix::fuzz::LogiqxSeeds();
  kestrix::fuzz::ClrmameproSeeds();
  kestrix::fuzz::FactsSeeds();
  kestrix::fuzz::DatCacheSeeds();
  return 0;
}

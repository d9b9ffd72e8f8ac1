#include "dat/logiqx_reader.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/failure.h"
#include "dat/dat_error.h"
#include "dat/dat_piece_parser.h"
#include "dat/rom_fields.h"

namespace kestrix {
namespace {

// Expat's memory is asked of operator new, as the rest of the reader's is:
// memory that runs out is then met the same way wherever the read needs it,
// and whatever bounds or counts the program's allocations reaches expat's
// too. Each block carries its size ahead of it, for a realloc.
constexpr std::size_t kBlockHead = alignof(std::max_align_t);

void* ExpatMalloc(std::size_t size) {
  if (size > SIZE_MAX - kBlockHead) return nullptr;
  auto* block = static_cast<unsigned char*>(::operator new(size + kBlockHead, std::nothrow));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kBlockHead;
}

void ExpatFree(void* memory) {
  if (memory != nullptr) ::operator delete(static_cast<unsigned char*>(memory) - kBlockHead);
}

void* ExpatRealloc(void* memory, std::size_t size) {
  if (memory == nullptr) return ExpatMalloc(size);
  void* moved = ExpatMalloc(size);
  if (moved == nullptr) return nullptr;
  std::size_t held = 0;
  std::memcpy(&held, static_cast<unsigned char*>(memory) - kBlockHead, sizeof held);
  std::memcpy(moved, memory, std::min(held, size));
  ExpatFree(memory);
  return moved;
}

constexpr XML_Memory_Handling_Suite kExpatMemory = {ExpatMalloc, ExpatRealloc, ExpatFree};

struct FreeParser {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, FreeParser>;

// Where the walk through the document stands. Depth 1 is <datafile>.
struct ReadState {
  XML_Parser parser = nullptr;
  DatFile dat;
  int depth = 0;
  bool in_header = false;
  bool in_header_name = false;
  bool in_game = false;
  std::string game;
  std::string header_name;
  // The first fault a handler met, and its line.
  std::string fault;
  int fault_line = 0;
  // How many tags and pieces of text the handlers were handed.
  std::uint64_t events = 0;
};

// A set's name is a line of text; more of it is never kept.
constexpr std::size_t kLongestHeaderName = 4096;

bool Is(const XML_Char* name, std::string_view expected) { return expected == name; }

void Fail(ReadState& state, std::string fault) {
  if (!state.fault.empty()) return;
  state.fault = std::move(fault);
  state.fault_line = static_cast<int>(XML_GetCurrentLineNumber(state.parser));
  XML_StopParser(state.parser, XML_FALSE);
}

void ReadRom(ReadState& state, const XML_Char** attributes) {
  OwnedDatRom rom;
  for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2) {
    const std::string fault = SetRomField(rom, pair[0], pair[1]);
    if (!fault.empty()) return Fail(state, fault);
  }
  DatRom listed = rom.View();
  listed.game = state.game;
  state.dat.Add(listed);
}

std::string AttributeValue(const XML_Char** attributes, std::string_view name) {
  for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2) {
    if (name == pair[0]) return pair[1];
  }
  return {};
}

void XMLCALL StartElement(void* user_data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ReadState*>(user_data);
  ++state.events;
  ++state.depth;
  if (state.depth > kDeepestElement) {
    Fail(state, "nested too deeply");
  } else if (state.depth == 1) {
    if (!Is(name, "datafile")) {
      Fail(state, "the root element is <" + EchoedValue(name) + ">, not <datafile>");
    }
  } else if (state.depth == 2) {
    state.in_header = Is(name, "header");
    state.in_game = Is(name, "game") || Is(name, "machine");
    if (state.in_game) {
      state.game = AttributeValue(attributes, "name");
      state.dat.AddGame(state.game);
    }
  } else if (state.depth == 3 && state.in_header) {
    state.in_header_name = Is(name, "name");
  } else if (state.depth == 3 && state.in_game && Is(name, "rom")) {
    ReadRom(state, attributes);
  }
}

void XMLCALL EndElement(void* user_data, const XML_Char* /*name*/) {
  auto& state = *static_cast<ReadState*>(user_data);
  ++state.events;
  if (state.depth == 3) state.in_header_name = false;
  if (state.depth == 2) state.in_header = state.in_game = false;
  --state.depth;
}

void XMLCALL CharacterData(void* user_data, const XML_Char* text, int length) {
  auto& state = *static_cast<ReadState*>(user_data);
  ++state.events;
  if (state.in_header_name && state.header_name.size() < kLongestHeaderName) {
    state.header_name.append(
        text, std::min<std::size_t>(static_cast<std::size_t>(length), kLongestHeaderName));
  }
}

// The characters windows-1252 puts at 0x80 to 0x9F, where ISO-8859-1 has
// its C1 controls; the five it leaves unassigned keep those.
constexpr int kWindows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

bool IsWindows1252(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "windows-1252" || lower == "cp1252" || lower == "x-cp1252";
}

// Expat reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; DATs written
// on Windows also declare windows-1252, a single-byte code it is told here.
int XMLCALL UnknownEncoding(void* /*data*/, const XML_Char* name, XML_Encoding* info) {
  if (!IsWindows1252(name)) return XML_STATUS_ERROR;
  for (int byte = 0; byte < 256; ++byte) {
    info->map[byte] = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

class LogiqxParser : public DatPieceParser {
 public:
  explicit LogiqxParser(const std::string& path)
      : parser_(XML_ParserCreate_MM(nullptr, &kExpatMemory, nullptr)), path_(path) {
    if (!parser_) throw std::bad_alloc();
    state_.parser = parser_.get();
    XML_SetUserData(parser_.get(), &state_);
    XML_SetElementHandler(parser_.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser_.get(), CharacterData);
    XML_SetUnknownEncodingHandler(parser_.get(), UnknownEncoding, nullptr);
  }

  void Feed(std::string_view text) override {
    // Expat copies each piece into a buffer of its own before parsing it: in
    // small pieces that buffer stays small and warm, where one large piece
    // would cost a copy of the whole text into fresh memory.
    constexpr std::size_t kPiece = 64 * 1024;
    while (!text.empty()) {
      const std::size_t piece = std::min(text.size(), kPiece);
      const std::uint64_t events = state_.events;
      Parse(text.substr(0, piece), false);
      text.remove_prefix(piece);
      // Expat holds a tag until its end and scans it again with each piece:
      // one without end would take memory and time without bound.
      fed_without_event_ = state_.events == events ? fed_without_event_ + piece : 0;
      if (fed_without_event_ > kLongestTag) {
        RaiseBadDat(path_, static_cast<int>(XML_GetCurrentLineNumber(parser_.get())),
                    "a tag longer than " + std::to_string(kLongestTag >> 20) + " MiB; refused");
      }
    }
  }

  DatFile Finish() override {
    Parse({}, true);
    state_.dat.SetName(state_.header_name);
    state_.dat.Finish();
    return std::move(state_.dat);
  }

  std::size_t GameCount() const override { return state_.dat.Games().size(); }

 private:
  void Parse(std::string_view piece, bool last) {
    if (XML_Parse(parser_.get(), piece.data(), static_cast<int>(piece.size()), last) ==
        XML_STATUS_OK) {
      return;
    }
    if (!state_.fault.empty()) RaiseBadDat(path_, state_.fault_line, state_.fault);
    // Memory that ran out inside expat is a failure like any other.
    if (XML_GetErrorCode(parser_.get()) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
    RaiseBadDat(path_, static_cast<int>(XML_GetCurrentLineNumber(parser_.get())),
                XML_ErrorString(XML_GetErrorCode(parser_.get())));
  }

  // No DAT has a tag (a game's or a ROM's, with its attributes) anywhere
  // near this long.
  static constexpr std::size_t kLongestTag = std::size_t{8} << 20;

  ParserHandle parser_;
  std::string path_;
  ReadState state_;
  std::size_t fed_without_event_ = 0;
};

}  // namespace

std::unique_ptr<DatPieceParser> NewLogiqxParser(const std::string& path) {
  return std::make_unique<LogiqxParser>(path);
}

DatFile ParseLogiqxDat(std::string_view text, const std::string& path) {
  LogiqxParser parser(path);
  parser.Feed(text);
  return parser.Finish();
}

}  // namespace kestrix

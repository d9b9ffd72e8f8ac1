#include "split/chip_list.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "common/file_record.h"
#include "split/split_index.h"

namespace kestrix {
namespace {

struct FreeParser {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, FreeParser>;

// Where the walk through the list stands.
struct ReadState {
  std::vector<ChipEntry> entries;
  std::string software;     // its name
  std::string description;  // its description, as read so far
  bool in_description = false;
  bool in_chr = false;
  // The CHR ROMs of the software: told once its description is known.
  std::vector<ChipEntry> pending;
};

std::string Attribute(const XML_Char** attributes, std::string_view name) {
  for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2) {
    if (name == pair[0]) return pair[1];
  }
  return {};
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsHex(const std::string& text, std::size_t digits) {
  return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ReadState*>(data);
  const std::string_view element = name;
  if (element == "software") {
    state.software = Attribute(attributes, "name");
    state.description.clear();
    state.pending.clear();
  } else if (element == "description") {
    state.in_description = true;
  } else if (element == "dataarea") {
    state.in_chr = Attribute(attributes, "name") == "chr";
  } else if (element == "rom" && state.in_chr) {
    const std::string crc = Lower(Attribute(attributes, "crc"));
    const std::string sha1 = Lower(Attribute(attributes, "sha1"));
    if (Attribute(attributes, "size") != std::to_string(kChrBank) || !IsHex(crc, 8) ||
        !IsHex(sha1, 40)) {
      return;
    }
    state.pending.push_back(
        {static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16)), sha1, std::string()});
  }
}

void XMLCALL EndElement(void* data, const XML_Char* name) {
  auto& state = *static_cast<ReadState*>(data);
  const std::string_view element = name;
  if (element == "description") {
    state.in_description = false;
  } else if (element == "dataarea") {
    state.in_chr = false;
  } else if (element == "software") {
    for (ChipEntry& entry : state.pending) {
      entry.game = state.description.empty() ? state.software : state.description;
      state.entries.push_back(std::move(entry));
    }
    state.pending.clear();
  }
}

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ReadState*>(data);
  if (state.in_description) state.description.append(text, static_cast<std::size_t>(length));
}

}  // namespace

Result<ChipList> ChipList::Parse(std::string_view text, const std::string& path) {
  return Capture([&]() -> Result<ChipList> {
    ParserHandle parser(XML_ParserCreate(nullptr));
    if (!parser) return MakeFailure(FailureKind::kOutOfMemory);
    ReadState state;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    XML_SetCharacterDataHandler(parser.get(), CharacterData);
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) !=
        XML_STATUS_OK) {
      Failure failure = MakeFailure(FailureKind::kBadDat, path);
      failure.line = static_cast<int>(XML_GetCurrentLineNumber(parser.get()));
      failure.detail = XML_ErrorString(XML_GetErrorCode(parser.get()));
      return failure;
    }
    ChipList list;
    list.entries_ = std::move(state.entries);
    std::sort(list.entries_.begin(), list.entries_.end());
    return list;
  });
}

Result<ChipList> ChipList::Read(const std::string& path) {
  Result<std::string> text = Capture([&]() -> Result<std::string> {
    FileRecord file;
    file.Bind(path);
    if (std::optional<Failure> failure = file.OpenForReading()) return *failure;
    ScopedClose closer(file);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadFull(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    closer.Close();
    return bytes;
  });
  if (!text) return text.failure();
  return Parse(*text, path);
}

std::span<const ChipEntry> ChipList::Find(std::uint32_t crc) const {
  const auto first =
      std::lower_bound(entries_.begin(), entries_.end(), crc,
                       [](const ChipEntry& entry, std::uint32_t key) { return entry.crc < key; });
  const auto last =
      std::upper_bound(first, entries_.end(), crc,
                       [](std::uint32_t key, const ChipEntry& entry) { return key < entry.crc; });
  return {first, last};
}

}  // namespace kestrix

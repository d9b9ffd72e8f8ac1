// Arbitrary text through the number reading and the path helpers. Numbers
// are held against a reading of the rules written out again here; the path
// helpers against what their results must satisfy.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/text.h"
#include "extract/image_extractor.h"
#include "extract/output_names.h"
#include "fuzz_support.h"
#include "hostile/pack_model.h"

namespace kestrix::fuzz {
namespace {

// Holds both readers to the model: TryStrToInt must agree on acceptance and on value, and StrToInt
// must give the same value or throw EConvertError where the model refuses.
void CheckNumber(const std::string& text) {
  const std::optional<std::int32_t> want = testing::ModelReadNumber(text);
  const std::optional<std::int32_t> value = TryStrToInt(text);
  const bool ok = value.has_value();
  Require(ok == want.has_value(), "TryStrToInt accepts or refuses against the rules");
  if (ok) Require(*value == *want, "TryStrToInt reads the wrong value");
  try {
    const std::int32_t read = StrToInt(text);
    // The test of ok comes first so that an empty want is never dereferenced when StrToInt returns
    // for a text that TryStrToInt refused.
    Require(ok && read == *want, "StrToInt differs from TryStrToInt");
  } catch (const EConvertError& e) {
    Require(!ok, "StrToInt refused a number");
    // what() is a C string: a zero byte in the text ends the message there.
    const std::string want_message = "'" + text + "' is not a valid integer value";
    // Without a zero byte find gives npos and substr keeps the whole message. A text of "1", a
    // zero byte and "x" must end as "'1", without the closing quote.
    Require(e.what() == want_message.substr(0, want_message.find('\0')),
            "the conversion error's message is not the whole text in the table's words");
  }
}

// The "$" marks the digits as hexadecimal for TryStrToInt. A negative value must come back
// negative from its eight digits, so the reader has to accept the full 32-bit pattern.
void CheckHexRoundTrip(std::int32_t value) {
  const std::string hex = IntToHex8(value);
  Require(hex.size() == 8, "IntToHex8 is not eight digits");
  for (char c : hex) {
    Require((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), "IntToHex8 is not upper-case hex");
  }
  Require(TryStrToInt("$" + hex) == value, "an Offset cell does not read back");
}

// The checks pin the folder to the text up to and including the last "/". For "a/b.c.nes" the
// folder is "a/", the tail "b.c.nes" and the extension ".nes".
void CheckPathParts(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  Require(path.starts_with(folder), "the folder part is not a prefix");
  Require(folder.empty() || folder.back() == '/', "the folder part does not end in a delimiter");
  const std::string_view tail = std::string_view(path).substr(folder.size());
  Require(tail.find('/') == std::string_view::npos, "a delimiter after the folder part");

  const std::string extension = ExtractFileExt(path);
  Require(path.ends_with(extension), "the extension is not a suffix");
  if (extension.empty()) {
    // Only the tail is searched, because a dot in a folder name starts no extension: "a.b/c" has
    // none.
    Require(tail.find('.') == std::string_view::npos, "a dot in the name but no extension");
  } else {
    Require(extension.front() == '.' && extension.find('.', 1) == std::string::npos &&
                extension.find('/') == std::string::npos,
            "the extension does not run from the name's last dot");
  }

  // Folded here by hand, so the expected name does not rest on UpperCase, which is itself under
  // test.
  std::string upper = extension;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  // "a/b.unf" loses its four last characters and becomes "a/b.NES"; "a/b.nes" keeps its own case,
  // and "a/b" gains no extension.
  const std::string want = (extension.empty() || upper == ".NES")
                               ? path
                               : path.substr(0, path.size() - extension.size()) + ".NES";
  const std::string output = OutputFileName(path);
  Require(output == want, "OutputFileName breaks the .NES rule");
  Require(ExtractFilePath(output) == folder, "OutputFileName changed the folder");
}

// The safe name holds no delimiter, no zero byte and no control byte (0x01
// to 0x1F, 0x7F), is valid UTF-8, and decodes to the name with exactly those
// bytes made "_".
void CheckSafeName(const std::string& name) {
  const std::string safe = SafeFileName(name);
  std::string decoded;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const auto c = static_cast<unsigned char>(safe[i]);
    Require(c != '/' && c >= 0x20 && c != 0x7F,
            "a delimiter, zero or control byte in a safe file name");
    if (c < 0x80) {
      decoded += static_cast<char>(c);
      continue;
    }
    // In UTF-8 the lead bytes C2 and C3 cover exactly 0x80 to 0xFF. The size test must come before
    // the step to the second byte.
    Require((c == 0xC2 || c == 0xC3) && i + 1 < safe.size(), "not Latin-1 as UTF-8");
    const auto next = static_cast<unsigned char>(safe[++i]);
    Require((next & 0xC0) == 0x80, "not Latin-1 as UTF-8");
    // Two bits come from the lead byte and six from the next: C3 A9 gives 0xC0 | 0x29, which is
    // 0xE9.
    decoded += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
  }
  std::string want = name;
  for (char& c : want) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  Require(decoded == want, "a safe file name changed more than delimiters, zero and control bytes");
}

void CheckTrimAndCase(const std::string& text) {
  const std::string trimmed = Trim(text);
  // An empty result is found at position 0, so a text that is all fill passes here and skips the
  // look at its ends.
  Require(text.find(trimmed) != std::string::npos, "Trim made up text");
  Require(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 0x20 &&
                              static_cast<unsigned char>(trimmed.back()) > 0x20),
          "Trim left fill at an end");
  const std::string upper = UpperCase(text);
  // Equal lengths are what let the loop index upper with positions of text.
  Require(upper.size() == text.size(), "UpperCase changed the length");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char want = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    Require(upper[i] == want, "UpperCase changed more than a to z");
  }
}

}  // namespace
}  // namespace kestrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrix::fuzz;
  // Built with its size, so zero bytes in the input stay in the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckNumber(text);
  InputReader reader(data, size);
  CheckHexRoundTrip(static_cast<std::int32_t>(reader.Take(4)));
  CheckPathParts(text);
  CheckSafeName(text);
  CheckTrimAndCase(text);
  return 0;
}

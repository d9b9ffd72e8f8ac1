/*
 * Picks a DAT's parser by the first character of its text that is not a blank, then passes the
 * text on to it. Until that character arrives, DatStream gathers the text in lead_; once parser_
 * is set, later pieces go straight through. Finish comes once, after the last piece, and settles
 * the name. A whole file takes the same path as a single piece.
 */
#include "dat/dat_loader.h"

#include <optional>
#include <utility>

#include "common/errors.h"
#include "common/file_record.h"
#include "common/text.h"
#include "dat/clrmamepro_reader.h"
#include "dat/logiqx_reader.h"

namespace kestrix {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kBlanks = " \t\r\n";

// Leading blanks held longer than this tell that the text is no XML.
constexpr std::size_t kLongestLead = 64 * 1024;

std::string ReadWholeFile(const std::string& path) {
  FileRecord file;
  file.Bind(path);
  if (std::optional<Failure> failure = file.OpenForReading()) Raise(std::move(*failure));
  ScopedClose closer(file);
  std::string text(static_cast<std::size_t>(file.Size()), '\0');
  file.ReadFull(text.data(), file.Size());
  closer.Close();
  return text;
}

}  // namespace

DatStream::DatStream(std::string path) : path_(std::move(path)) {}

DatStream::~DatStream() = default;

void DatStream::Start() {
  std::string_view text = lead_;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(kBlanks);
  const bool xml = first != std::string_view::npos && text[first] == '<';
  parser_ = xml ? NewLogiqxParser(path_) : NewClrmameproParser(path_);
  // The parser gets the held text whole, byte order mark and blanks included, so that no line is
  // lost from its count.
  const std::string lead = std::move(lead_);
  lead_.clear();
  parser_->Feed(lead);
}

void DatStream::Feed(std::string_view piece) {
  if (parser_) return parser_->Feed(piece);
  // The text is held until its first character that is not a blank shows
  // its format.
  lead_.append(piece);
  std::string_view text = lead_;
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  } else if (kByteOrderMark.starts_with(text)) {
    // A piece may end inside the mark: after EF BB alone the format is still open. Empty text
    // returns here too.
    return;
  }
  if (text.find_first_not_of(kBlanks) == std::string_view::npos && lead_.size() <= kLongestLead) {
    return;
  }
  Start();
}

DatFile DatStream::Finish() {
  // Text that ended before it showed a format goes to the clrmamepro parser here.
  if (!parser_) Start();
  DatFile dat = parser_->Finish();
  const std::string name = Trim(dat.Name());
  dat.SetName(name.empty() ? ExtractFileName(path_) : name);
  return dat;
}

std::size_t DatStream::GameCount() const { return parser_ ? parser_->GameCount() : 0; }

DatFile ParseDat(std::string_view text, const std::string& path) {
  DatStream stream(path);
  stream.Feed(text);
  return stream.Finish();
}

DatFile LoadDat(const std::string& path) { return ParseDat(ReadWholeFile(path), path); }

}  // namespace kestrix

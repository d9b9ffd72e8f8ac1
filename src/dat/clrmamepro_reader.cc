#include "dat/clrmamepro_reader.h"

#include <memory>
#include <vector>

#include "common/failure.h"
#include "dat/dat_error.h"
#include "dat/dat_piece_parser.h"
#include "dat/rom_fields.h"

namespace kestrix {
namespace {

struct Token {
  enum Kind { kEnd, kOpen, kClose, kWord, kText } kind = kEnd;
  std::string_view value;
  int line = 1;
};

// Splits the text into "(", ")", quoted texts (without their quotes) and
// words, counting lines.
class Tokenizer {
 public:
  Tokenizer(std::string_view text, const std::string& path, int first_line)
      : text_(text), path_(path), line_(first_line) {}

  Token Next() {
    SkipBlanks();
    Token token;
    token.line = line_;
    if (at_ >= text_.size()) return token;
    const char c = text_[at_];
    if (c == '(' || c == ')') {
      token.kind = c == '(' ? Token::kOpen : Token::kClose;
      token.value = text_.substr(at_++, 1);
    } else if (c == '"') {
      token.kind = Token::kText;
      token.value = QuotedText();
    } else {
      const std::size_t end = text_.find_first_of(" \t\r\n\f\v()\"", at_);
      token.kind = Token::kWord;
      token.value = text_.substr(at_, end == std::string_view::npos ? end : end - at_);
      at_ = end == std::string_view::npos ? text_.size() : end;
    }
    return token;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') return;
      ++at_;
    }
  }

  // The quoted text at at_, without its quotes; \" and \\ inside it stand
  // for " and \. Moves at_ behind the closing quote.
  std::string_view QuotedText() {
    bool escaped = false;
    std::size_t close = at_ + 1;
    for (; close < text_.size() && text_[close] != '"' && text_[close] != '\n'; ++close) {
      if (text_[close] == '\\' && close + 1 < text_.size() &&
          (text_[close + 1] == '"' || text_[close + 1] == '\\')) {
        escaped = true;
        ++close;
      }
    }
    if (close >= text_.size() || text_[close] != '"') {
      RaiseBadDat(path_, line_, "a quoted text is not closed on its line");
    }
    const std::string_view quoted = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    if (!escaped) return quoted;
    unescaped_.clear();
    for (std::size_t i = 0; i < quoted.size(); ++i) {
      if (quoted[i] == '\\' && i + 1 < quoted.size() &&
          (quoted[i + 1] == '"' || quoted[i + 1] == '\\')) {
        ++i;
      }
      unescaped_ += quoted[i];
    }
    return unescaped_;
  }

  std::string_view text_;
  const std::string& path_;
  std::size_t at_ = 0;
  int line_;
  // The last quoted text that held an escape, as it reads; a token's value
  // lasts until the next token is read.
  std::string unescaped_;
};

class ClrmameproParser {
 public:
  // Adds the games of text, which starts on line first_line, to dat.
  ClrmameproParser(std::string_view text, const std::string& path, int first_line, DatFile& dat)
      : tokens_(text, path, first_line), path_(path), dat_(dat) {}

  void Parse() {
    for (Token token = tokens_.Next(); token.kind != Token::kEnd; token = tokens_.Next()) {
      if (token.kind != Token::kWord) Fail(token, "expected the name of a group");
      const std::string_view group = token.value;
      ExpectOpen(group);
      if (group == "game" || group == "machine" || group == "resource") {
        ReadGame(token.line);
      } else if (group == "clrmamepro") {
        ReadHeader(token.line);
      } else {
        SkipGroup(group, token.line);
      }
    }
  }

 private:
  // A key inside a group: a word, or ")" that ends the group.
  Token NextKey(std::string_view group, int group_line) {
    const Token token = tokens_.Next();
    if (token.kind == Token::kEnd) {
      Fail(token, "the text ends inside the " + EchoedValue(group) + " group of line " +
                      std::to_string(group_line));
    }
    if (token.kind != Token::kWord && token.kind != Token::kClose) {
      Fail(token, "expected a key in the " + EchoedValue(group) + " group");
    }
    return token;
  }

  // A value: a word or a quoted text; nested groups are read by the caller.
  Token NextValue(std::string_view key) {
    const Token token = tokens_.Next();
    if (token.kind != Token::kWord && token.kind != Token::kText && token.kind != Token::kOpen) {
      Fail(token, "the key " + EchoedValue(key) + " has no value");
    }
    return token;
  }

  void ExpectOpen(std::string_view group) {
    const Token token = tokens_.Next();
    if (token.kind != Token::kOpen) Fail(token, "expected \"(\" after " + EchoedValue(group));
  }

  void ReadHeader(int line) {
    for (Token key = NextKey("clrmamepro", line); key.kind != Token::kClose;
         key = NextKey("clrmamepro", line)) {
      const Token value = NextValue(key.value);
      if (value.kind == Token::kOpen) {
        SkipGroup(key.value, value.line);
      } else if (key.value == "name") {
        dat_.SetName(std::string(value.value));
      }
    }
  }

  // The game's name may come after its ROMs, so they are added at its end.
  void ReadGame(int line) {
    std::string game;
    std::vector<OwnedDatRom> roms;
    for (Token key = NextKey("game", line); key.kind != Token::kClose;
         key = NextKey("game", line)) {
      const Token value = NextValue(key.value);
      if (value.kind != Token::kOpen) {
        if (key.value == "name") game = std::string(value.value);
      } else if (key.value == "rom") {
        roms.push_back(ReadRom(value.line));
      } else {
        SkipGroup(key.value, value.line);
      }
    }
    dat_.AddGame(game);
    for (const OwnedDatRom& rom : roms) {
      DatRom listed = rom.View();
      listed.game = game;
      dat_.Add(listed);
    }
  }

  OwnedDatRom ReadRom(int line) {
    OwnedDatRom rom;
    for (Token key = NextKey("rom", line); key.kind != Token::kClose; key = NextKey("rom", line)) {
      const Token value = NextValue(key.value);
      if (value.kind == Token::kOpen) {
        SkipGroup(key.value, value.line);
        continue;
      }
      const std::string_view field = key.value == "flags" ? "status" : key.value;
      const std::string fault = SetRomField(rom, field, value.value);
      if (!fault.empty()) Fail(value, fault);
    }
    return rom;
  }

  // Passes over a group whose "(" has been read, nested groups included.
  void SkipGroup(std::string_view group, int line) {
    for (int depth = 1; depth > 0;) {
      const Token token = tokens_.Next();
      if (token.kind == Token::kEnd) {
        Fail(token, "the text ends inside the " + EchoedValue(group) + " group of line " +
                        std::to_string(line));
      }
      if (token.kind == Token::kOpen) ++depth;
      if (token.kind == Token::kClose) --depth;
    }
  }

  [[noreturn]] void Fail(const Token& token, const std::string& fault) {
    RaiseBadDat(path_, token.line, fault);
  }

  Tokenizer tokens_;
  const std::string& path_;
  DatFile& dat_;
};

// Cuts the text, as it comes, into its top-level groups, each parsed once it
// is whole: only the group being read is held.
class ClrmameproPieceParser : public DatPieceParser {
 public:
  explicit ClrmameproPieceParser(const std::string& path) : path_(path) {}

  void Feed(std::string_view piece) override {
    std::size_t taken = 0;  // the bytes of piece moved to pending_
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const char c = piece[i];
      if (c == '\n') {
        // A quoted text ends on its line; the parser tells the fault.
        ++line_;
        in_quote_ = escaped_ = false;
      } else if (in_quote_) {
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          in_quote_ = false;
        }
      } else if (c == '"') {
        in_quote_ = true;
      } else if (c == '(') {
        if (++depth_ > kDeepestGroup) RaiseBadDat(path_, line_, "nested too deeply");
      } else if (c == ')' && (depth_ == 0 || --depth_ == 0)) {
        pending_.append(piece.substr(taken, i + 1 - taken));
        taken = i + 1;
        ParsePending();
      }
    }
    pending_.append(piece.substr(taken));
    if (pending_.size() > kLongestGroup) {
      RaiseBadDat(path_, pending_line_, "a group longer than 16 MiB; refused");
    }
  }

  DatFile Finish() override {
    ParsePending();
    dat_.Finish();
    return std::move(dat_);
  }

  std::size_t GameCount() const override { return dat_.Games().size(); }

 private:
  // No game takes this much text.
  static constexpr std::size_t kLongestGroup = std::size_t{16} << 20;

  void ParsePending() {
    ClrmameproParser(pending_, path_, pending_line_, dat_).Parse();
    pending_.clear();
    pending_line_ = line_;
  }

  std::string path_;
  DatFile dat_;
  std::string pending_;
  int pending_line_ = 1;
  int line_ = 1;
  int depth_ = 0;
  bool in_quote_ = false;
  bool escaped_ = false;
};

}  // namespace

std::unique_ptr<DatPieceParser> NewClrmameproParser(const std::string& path) {
  return std::make_unique<ClrmameproPieceParser>(path);
}

DatFile ParseClrmameproDat(std::string_view text, const std::string& path) {
  ClrmameproPieceParser parser(path);
  parser.Feed(text);
  return parser.Finish();
}

}  // namespace kestrix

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

bool LooksLikeXml(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

DatFile ParseDat(std::string_view text, const std::string& path) {
  DatFile dat = LooksLikeXml(text) ? ParseLogiqxDat(text, path) : ParseClrmameproDat(text, path);
  const std::string name = Trim(dat.Name());
  dat.SetName(name.empty() ? FileNamePart(path) : name);
  return dat;
}

DatFile LoadDat(const std::string& path) { return ParseDat(ReadWholeFile(path), path); }

}  // namespace kestrix

#include "dat/logiqx_writer.h"

#include <memory>
#include <new>

#include "common/text.h"
#include "dat/libxml2_functions.h"

namespace kestrix {
namespace {

struct FreeBuffer {
  void operator()(xmlBuffer* buffer) const { Libxml2().xmlBufferFree(buffer); }
};
struct FreeWriter {
  void operator()(xmlTextWriter* writer) const { Libxml2().xmlFreeTextWriter(writer); }
};

// Changes the pointer's type only; the bytes must already be UTF-8, which libxml2 expects.
const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Raises std::bad_alloc when the writer failed: it fails only for memory,
// since it writes into a buffer of its own.
void Check(int result) {
  if (result < 0) throw std::bad_alloc();
}

class Writer {
 public:
  Writer() : buffer_(Libxml2().xmlBufferCreate()) {
    if (!buffer_) throw std::bad_alloc();
    writer_.reset(Libxml2().xmlNewTextWriterMemory(buffer_.get(), 0));
    if (!writer_) throw std::bad_alloc();
    // Has an effect only while Indent is on.
    Check(Libxml2().xmlTextWriterSetIndentString(writer_.get(), Xml("\t")));
  }

  void Indent(bool on) { Check(Libxml2().xmlTextWriterSetIndent(writer_.get(), on ? 1 : 0)); }

  xmlTextWriter* get() { return writer_.get(); }

  // The string from XmlSafeText lives until the whole call ends, so its c_str() stays valid
  // throughout. A NUL in the text has become U+FFFD by then and cannot cut it short.
  void Element(const char* name, std::string_view text) {
    Check(Libxml2().xmlTextWriterWriteElement(writer_.get(), Xml(name),
                                              Xml(XmlSafeText(text).c_str())));
  }

  void Attribute(const char* name, std::string_view value) {
    Check(Libxml2().xmlTextWriterWriteAttribute(writer_.get(), Xml(name),
                                                Xml(XmlSafeText(value).c_str())));
  }

  void Start(const char* name) {
    Check(Libxml2().xmlTextWriterStartElement(writer_.get(), Xml(name)));
  }
  void End() { Check(Libxml2().xmlTextWriterEndElement(writer_.get())); }

  // Works once: the writer is gone afterwards, while the buffer lives as long as this object.
  std::string Finish() {
    Check(Libxml2().xmlTextWriterEndDocument(writer_.get()));
    writer_.reset();  // flushes into the buffer
    return std::string(reinterpret_cast<const char*>(Libxml2().xmlBufferContent(buffer_.get())),
                       static_cast<std::size_t>(Libxml2().xmlBufferLength(buffer_.get())));
  }

 private:
  // Declared before writer_ so that it is destroyed after it: freeing the writer still flushes
  // into this buffer.
  std::unique_ptr<xmlBuffer, FreeBuffer> buffer_;
  std::unique_ptr<xmlTextWriter, FreeWriter> writer_;
};

void WriteRom(Writer& out, const LogiqxRom& rom) {
  out.Start("rom");
  out.Attribute("name", rom.name);
  // A negative size means none is known and leaves the attribute out; 0 is a real size and is
  // written.
  if (rom.size >= 0) out.Attribute("size", std::to_string(rom.size));
  if (!rom.crc32.empty()) out.Attribute("crc", rom.crc32);
  if (!rom.md5.empty()) out.Attribute("md5", rom.md5);
  if (!rom.sha1.empty()) out.Attribute("sha1", rom.sha1);
  if (!rom.sha256.empty()) out.Attribute("sha256", rom.sha256);
  // The format takes a ROM without a status as good, so that value is left out.
  if (!rom.status.empty() && rom.status != "good") out.Attribute("status", rom.status);
  if (!rom.header.empty()) out.Attribute("header", rom.header);
  out.End();
}

}  // namespace

std::string XmlSafeText(std::string_view text) {
  std::string safe;
  // A lower bound only: a replaced control character grows from one byte to three, a converted
  // byte to two.
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        // XML 1.0 allows no other character below 0x20, not even as an escape, so a byte such as
        // 0x07 is replaced.
        safe += "\xEF\xBF\xBD";  // U+FFFD
      } else {
        safe += static_cast<char>(c);
      }
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0) {
      safe.append(text.substr(i, length));
      i += length;
    } else {
      // A Latin-1 byte, as an older DAT or a pack means it.
      safe += static_cast<char>(0xC0 | (c >> 6));
      // For 0xE9 the two bytes are 0xC3 and 0xA9, the UTF-8 form of U+00E9.
      safe += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return safe;
}

namespace {

std::string WriteDat(const LogiqxHeader& header, const std::vector<LogiqxGame>& games) {
  Writer out;
  Check(Libxml2().xmlTextWriterStartDocument(out.get(), "1.0", "UTF-8", nullptr));
  // The DOCTYPE on one line, as ROM managers write it; the indentation
  // would break it in three.
  Check(Libxml2().xmlTextWriterWriteDTD(out.get(), Xml("datafile"),
                                        Xml("-//Logiqx//DTD ROM Management Datafile//EN"),
                                        Xml("http://www.logiqx.com/Dats/datafile.dtd"), nullptr));
  Check(Libxml2().xmlTextWriterWriteRaw(out.get(), Xml("\n")));
  out.Indent(true);
  out.Start("datafile");
  out.Start("header");
  out.Element("name", header.name);
  out.Element("description", header.description);
  out.Element("version", header.version);
  out.Element("author", header.author);
  out.End();
  for (const LogiqxGame& game : games) {
    out.Start("game");
    out.Attribute("name", game.name);
    out.Element("description", game.name);
    for (const LogiqxRom& rom : game.roms) WriteRom(out, rom);
    out.End();
  }
  out.End();
  return out.Finish();
}

}  // namespace

Result<std::string> WriteLogiqxDat(const LogiqxHeader& header,
                                   const std::vector<LogiqxGame>& games) {
  return Capture([&] { return WriteDat(header, games); });
}

}  // namespace kestrix

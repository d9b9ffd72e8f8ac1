// Libxml2's writer of Logiqx DATs, loaded at the first call that needs them
// (LoadedLibrary): the commands that never use them start without them.
#ifndef KESTRIX_DAT_LIBXML2_FUNCTIONS_H_
#define KESTRIX_DAT_LIBXML2_FUNCTIONS_H_

#include <libxml/xmlwriter.h>

namespace kestrix {

// Each function as the library's header declares it, under its own name.
struct Libxml2Functions {
  decltype(&::xmlBufferCreate) xmlBufferCreate;
  decltype(&::xmlBufferFree) xmlBufferFree;
  decltype(&::xmlBufferContent) xmlBufferContent;
  decltype(&::xmlBufferLength) xmlBufferLength;
  decltype(&::xmlNewTextWriterMemory) xmlNewTextWriterMemory;
  decltype(&::xmlFreeTextWriter) xmlFreeTextWriter;
  decltype(&::xmlTextWriterSetIndent) xmlTextWriterSetIndent;
  decltype(&::xmlTextWriterSetIndentString) xmlTextWriterSetIndentString;
  decltype(&::xmlTextWriterStartDocument) xmlTextWriterStartDocument;
  decltype(&::xmlTextWriterEndDocument) xmlTextWriterEndDocument;
  decltype(&::xmlTextWriterWriteDTD) xmlTextWriterWriteDTD;
  decltype(&::xmlTextWriterWriteRaw) xmlTextWriterWriteRaw;
  decltype(&::xmlTextWriterStartElement) xmlTextWriterStartElement;
  decltype(&::xmlTextWriterEndElement) xmlTextWriterEndElement;
  decltype(&::xmlTextWriterWriteElement) xmlTextWriterWriteElement;
  decltype(&::xmlTextWriterWriteAttribute) xmlTextWriterWriteAttribute;
};

// Loads libxml2.so.2 at the first call; raises EInOutError naming it when it or
// one of its functions is missing.
const Libxml2Functions& Libxml2();

}  // namespace kestrix

#endif  // KESTRIX_DAT_LIBXML2_FUNCTIONS_H_

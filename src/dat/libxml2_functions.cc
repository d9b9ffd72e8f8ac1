/*
 * Looks up libxml2's writer functions in the shared library once and gives every caller the same
 * table of pointers.
 */
#include "dat/libxml2_functions.h"

#include "common/loaded_library.h"

namespace kestrix {

const Libxml2Functions& Libxml2() {
  // C++ runs this initialiser once, even if several threads make the first call together. If it
  // raises, the table stays unset and the next call tries again.
  static const Libxml2Functions functions = [] {
    // The pointers outlive this local, so they rely on the library staying loaded after it is
    // destroyed.
    const LoadedLibrary library("libxml2.so.2");
    // The entries must follow the order of the struct's fields. A field left out would be a null
    // pointer, so a function added to the header needs its entry here.
    return Libxml2Functions{
        .xmlBufferCreate = KESTRIX_LOADED_FUNCTION(library, xmlBufferCreate),
        .xmlBufferFree = KESTRIX_LOADED_FUNCTION(library, xmlBufferFree),
        .xmlBufferContent = KESTRIX_LOADED_FUNCTION(library, xmlBufferContent),
        .xmlBufferLength = KESTRIX_LOADED_FUNCTION(library, xmlBufferLength),
        .xmlNewTextWriterMemory = KESTRIX_LOADED_FUNCTION(library, xmlNewTextWriterMemory),
        .xmlFreeTextWriter = KESTRIX_LOADED_FUNCTION(library, xmlFreeTextWriter),
        .xmlTextWriterSetIndent = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterSetIndent),
        .xmlTextWriterSetIndentString =
            KESTRIX_LOADED_FUNCTION(library, xmlTextWriterSetIndentString),
        .xmlTextWriterStartDocument = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterStartDocument),
        .xmlTextWriterEndDocument = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterEndDocument),
        .xmlTextWriterWriteDTD = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterWriteDTD),
        .xmlTextWriterWriteRaw = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterWriteRaw),
        .xmlTextWriterStartElement = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterStartElement),
        .xmlTextWriterEndElement = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterEndElement),
        .xmlTextWriterWriteElement = KESTRIX_LOADED_FUNCTION(library, xmlTextWriterWriteElement),
        .xmlTextWriterWriteAttribute =
            KESTRIX_LOADED_FUNCTION(library, xmlTextWriterWriteAttribute),
    };
  }();
  return functions;
}

}  // namespace kestrix

// Libarchive's reader of zipped DATs, loaded at the first call that needs them
// (LoadedLibrary): the commands that never use them start without them.
#ifndef KESTRIX_DAT_LIBARCHIVE_FUNCTIONS_H_
#define KESTRIX_DAT_LIBARCHIVE_FUNCTIONS_H_

#include <archive.h>
#include <archive_entry.h>

namespace kestrix {

// Each function as the library's header declares it, under its own name.
struct LibarchiveFunctions {
  decltype(&::archive_read_new) archive_read_new;
  decltype(&::archive_read_free) archive_read_free;
  decltype(&::archive_read_support_format_zip) archive_read_support_format_zip;
  decltype(&::archive_read_open_memory) archive_read_open_memory;
  decltype(&::archive_read_next_header) archive_read_next_header;
  decltype(&::archive_read_data) archive_read_data;
  decltype(&::archive_error_string) archive_error_string;
  decltype(&::archive_entry_pathname) archive_entry_pathname;
  decltype(&::archive_entry_filetype) archive_entry_filetype;
  decltype(&::archive_entry_size_is_set) archive_entry_size_is_set;
  decltype(&::archive_entry_size) archive_entry_size;
};

// Loads libarchive.so.13 at the first call; raises EInOutError naming it when it or
// one of its functions is missing.
const LibarchiveFunctions& Libarchive();

}  // namespace kestrix

#endif  // KESTRIX_DAT_LIBARCHIVE_FUNCTIONS_H_

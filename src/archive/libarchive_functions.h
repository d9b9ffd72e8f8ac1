// Libarchive's reader, loaded at the first call that needs it
// (LoadedLibrary): the commands that never read an archive start without it.
#ifndef KESTRIX_ARCHIVE_LIBARCHIVE_FUNCTIONS_H_
#define KESTRIX_ARCHIVE_LIBARCHIVE_FUNCTIONS_H_

#include <archive.h>
#include <archive_entry.h>

namespace kestrix {

// Each function as the library's header declares it, under its own name.
struct LibarchiveFunctions {
  decltype(&::archive_read_new) archive_read_new;
  decltype(&::archive_read_free) archive_read_free;
  decltype(&::archive_read_support_filter_all) archive_read_support_filter_all;
  decltype(&::archive_read_support_format_all) archive_read_support_format_all;
  decltype(&::archive_read_support_format_raw) archive_read_support_format_raw;
  decltype(&::archive_read_support_format_zip) archive_read_support_format_zip;
  decltype(&::archive_read_set_callback_data) archive_read_set_callback_data;
  decltype(&::archive_read_set_read_callback) archive_read_set_read_callback;
  decltype(&::archive_read_set_seek_callback) archive_read_set_seek_callback;
  decltype(&::archive_read_set_skip_callback) archive_read_set_skip_callback;
  decltype(&::archive_read_open1) archive_read_open1;
  decltype(&::archive_read_next_header) archive_read_next_header;
  decltype(&::archive_read_data) archive_read_data;
  decltype(&::archive_error_string) archive_error_string;
  decltype(&::archive_errno) archive_errno;
  decltype(&::archive_format) archive_format;
  decltype(&::archive_filter_code) archive_filter_code;
  decltype(&::archive_entry_pathname) archive_entry_pathname;
  decltype(&::archive_entry_filetype) archive_entry_filetype;
  decltype(&::archive_entry_size_is_set) archive_entry_size_is_set;
  decltype(&::archive_entry_size) archive_entry_size;
};

// Loads libarchive.so.13 at the first call; raises EInOutError naming it when
// it or one of its functions is missing.
const LibarchiveFunctions& Libarchive();

}  // namespace kestrix

#endif  // KESTRIX_ARCHIVE_LIBARCHIVE_FUNCTIONS_H_

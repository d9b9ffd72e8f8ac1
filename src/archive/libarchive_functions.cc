#include "archive/libarchive_functions.h"

#include "common/loaded_library.h"

namespace kestrix {

const LibarchiveFunctions& Libarchive() {
  static const LibarchiveFunctions functions = [] {
    const LoadedLibrary library("libarchive.so.13");
    return LibarchiveFunctions{
        .archive_read_new = KESTRIX_LOADED_FUNCTION(library, archive_read_new),
        .archive_read_free = KESTRIX_LOADED_FUNCTION(library, archive_read_free),
        .archive_read_support_filter_all =
            KESTRIX_LOADED_FUNCTION(library, archive_read_support_filter_all),
        .archive_read_support_format_all =
            KESTRIX_LOADED_FUNCTION(library, archive_read_support_format_all),
        .archive_read_support_format_raw =
            KESTRIX_LOADED_FUNCTION(library, archive_read_support_format_raw),
        .archive_read_support_format_zip =
            KESTRIX_LOADED_FUNCTION(library, archive_read_support_format_zip),
        .archive_read_set_callback_data =
            KESTRIX_LOADED_FUNCTION(library, archive_read_set_callback_data),
        .archive_read_set_read_callback =
            KESTRIX_LOADED_FUNCTION(library, archive_read_set_read_callback),
        .archive_read_set_seek_callback =
            KESTRIX_LOADED_FUNCTION(library, archive_read_set_seek_callback),
        .archive_read_set_skip_callback =
            KESTRIX_LOADED_FUNCTION(library, archive_read_set_skip_callback),
        .archive_read_open1 = KESTRIX_LOADED_FUNCTION(library, archive_read_open1),
        .archive_read_next_header = KESTRIX_LOADED_FUNCTION(library, archive_read_next_header),
        .archive_read_data = KESTRIX_LOADED_FUNCTION(library, archive_read_data),
        .archive_error_string = KESTRIX_LOADED_FUNCTION(library, archive_error_string),
        .archive_errno = KESTRIX_LOADED_FUNCTION(library, archive_errno),
        .archive_format = KESTRIX_LOADED_FUNCTION(library, archive_format),
        .archive_filter_code = KESTRIX_LOADED_FUNCTION(library, archive_filter_code),
        .archive_entry_pathname = KESTRIX_LOADED_FUNCTION(library, archive_entry_pathname),
        .archive_entry_filetype = KESTRIX_LOADED_FUNCTION(library, archive_entry_filetype),
        .archive_entry_size_is_set = KESTRIX_LOADED_FUNCTION(library, archive_entry_size_is_set),
        .archive_entry_size = KESTRIX_LOADED_FUNCTION(library, archive_entry_size),
    };
  }();
  return functions;
}

}  // namespace kestrix

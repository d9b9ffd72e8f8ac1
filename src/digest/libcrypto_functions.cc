/*
 * Resolves eight OpenSSL digest functions from the shared library at run time into one table that
 * all callers share.
 */
#include "digest/libcrypto_functions.h"

#include "common/loaded_library.h"

namespace kestrix {

const LibcryptoFunctions& Libcrypto() {
  // A function-local static is initialized once, even when several threads arrive together; if the
  // load throws, nothing is stored and the next call tries again.
  static const LibcryptoFunctions functions = [] {
    const LoadedLibrary library("libcrypto.so.3");
    return LibcryptoFunctions{
        .EVP_MD_CTX_new = KESTRIX_LOADED_FUNCTION(library, EVP_MD_CTX_new),
        .EVP_MD_CTX_free = KESTRIX_LOADED_FUNCTION(library, EVP_MD_CTX_free),
        .EVP_DigestInit_ex = KESTRIX_LOADED_FUNCTION(library, EVP_DigestInit_ex),
        .EVP_DigestUpdate = KESTRIX_LOADED_FUNCTION(library, EVP_DigestUpdate),
        .EVP_DigestFinal_ex = KESTRIX_LOADED_FUNCTION(library, EVP_DigestFinal_ex),
        .EVP_md5 = KESTRIX_LOADED_FUNCTION(library, EVP_md5),
        .EVP_sha1 = KESTRIX_LOADED_FUNCTION(library, EVP_sha1),
        .EVP_sha256 = KESTRIX_LOADED_FUNCTION(library, EVP_sha256),
    };
  }();
  return functions;
}

}  // namespace kestrix

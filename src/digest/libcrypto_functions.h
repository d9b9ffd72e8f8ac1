// Libcrypto's digests, loaded at the first call that needs them
// (LoadedLibrary): the commands that never use them start without them.
#ifndef KESTRIX_DIGEST_LIBCRYPTO_FUNCTIONS_H_
#define KESTRIX_DIGEST_LIBCRYPTO_FUNCTIONS_H_

#include <openssl/evp.h>

namespace kestrix {

// Each function as the library's header declares it, under its own name.
struct LibcryptoFunctions {
  decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
  decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
  decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex;
  decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
  decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
  decltype(&::EVP_md5) EVP_md5;
  decltype(&::EVP_sha1) EVP_sha1;
  decltype(&::EVP_sha256) EVP_sha256;
};

// Loads libcrypto.so.3 at the first call; raises EInOutError naming it when it or
// one of its functions is missing.
const LibcryptoFunctions& Libcrypto();

}  // namespace kestrix

#endif  // KESTRIX_DIGEST_LIBCRYPTO_FUNCTIONS_H_

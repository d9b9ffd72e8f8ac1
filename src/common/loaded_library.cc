/*
 * Loads a shared library on construction and looks up functions through the handle kept from it,
 * turning failures returned as values into exceptions. Construction throws without a handle, so
 * lookups need no check for null.
 */
#include "common/loaded_library.h"

#include <new>
#include <string>

#include "common/errors.h"
#include "common/operating_system.h"

namespace kestrix {

// Only the pointer is kept, for later failures to name, so the string must outlive the object.
LoadedLibrary::LoadedLibrary(const char* soname) : soname_(soname) {
  const os::SharedLibrary loaded = os::LoadSharedLibrary(soname);
  // Memory that ran out is told as everywhere else.
  if (loaded.out_of_memory) throw std::bad_alloc();
  if (loaded.handle == nullptr) {
    throw EInOutError(
        Failure{.kind = FailureKind::kUnexpected, .path = soname, .detail = loaded.error});
  }
  handle_ = loaded.handle;
}

void* LoadedLibrary::Address(const char* name) const {
  void* const address = os::SharedLibraryFunction(handle_, name);
  if (address == nullptr) {
    throw EInOutError(Failure{.kind = FailureKind::kUnexpected,
                              .path = soname_,
                              .detail = std::string("no function ") + name});
  }
  return address;
}

}  // namespace kestrix

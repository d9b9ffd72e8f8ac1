#include "common/loaded_library.h"

#include <new>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/operating_system.h"

namespace kestrix {
namespace {

// The loader's words for why soname did not load, less the name it starts
// them with, which the failure gives already.
std::string LoaderReason(std::string_view soname, std::string_view words) {
  if (words.size() > soname.size() + 2 && words.starts_with(soname) &&
      words.substr(soname.size(), 2) == ": ") {
    words.remove_prefix(soname.size() + 2);
  }
  return std::string(words);
}

}  // namespace

LoadedLibrary::LoadedLibrary(const char* soname) : soname_(soname) {
  const os::SharedLibrary loaded = os::LoadSharedLibrary(soname);
  // Memory that ran out is told as everywhere else.
  if (loaded.out_of_memory) throw std::bad_alloc();
  if (loaded.handle == nullptr) {
    Raise({.kind = FailureKind::kCannotLoadLibrary,
           .path = soname,
           .detail = LoaderReason(soname, loaded.error)});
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

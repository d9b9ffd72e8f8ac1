// A library that only some commands need, loaded at the first call that
// needs it: a program that links it is mapped and bound with it at every
// start, which costs a listing a good part of its time.
#ifndef KESTRIX_COMMON_LOADED_LIBRARY_H_
#define KESTRIX_COMMON_LOADED_LIBRARY_H_

namespace kestrix {

class LoadedLibrary {
 public:
  // Loads the library called soname (it stays loaded); raises a
  // kCannotLoadLibrary failure naming it, with the loader's reason, when it
  // cannot be loaded, and std::bad_alloc when that was for want of memory.
  explicit LoadedLibrary(const char* soname);

  // Its function called name, as a pointer of the type F
  // (decltype(&function) of the library's header); raises EInOutError when
  // the library has none.
  template <typename F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(Address(name));
  }

 private:
  void* Address(const char* name) const;

  const char* soname_;
  void* handle_;
};

}  // namespace kestrix

// The function name of the LoadedLibrary library, typed as the library's
// header declares it.
#define KESTRIX_LOADED_FUNCTION(library, name) (library).Function<decltype(&name)>(#name)

#endif  // KESTRIX_COMMON_LOADED_LIBRARY_H_

#pragma once
// A library of the system that only some pictures need, opened when the
// first of them is read. Linked into the program, it and the decoders it
// links in turn would be loaded and initialised at every start, a few
// milliseconds of every run, most of which never read such a picture.
#include <dlfcn.h>

#include <string>

namespace retroview {

// The library by its file name (its soname, "libheif.so.1"); null where it
// is not installed, with dlerror's reason in `why_not`.
void* OpenSystemLibrary(const char* soname, std::string& why_not);

// The library's function `name` into `function`, of the type the library's
// header declares; false where it has none.
template <typename Function>
bool FindFunction(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The library's functions, looked up once for the whole process: `find`
// fills a `Calls` from the open library with FindFunction and says whether
// it found them all. Null where the library or one of them is missing,
// `why_not` saying which.
template <typename Calls, typename Find>
const Calls* FindLibraryCalls(const char* soname, Find find, std::string& why_not) {
  struct Found {
    Calls calls{};
    bool complete = false;
    std::string why_not;
  };
  static const Found found = [&] {
    Found result;
    void* library = OpenSystemLibrary(soname, result.why_not);
    if (library == nullptr) return result;
    result.complete = find(library, result.calls);
    if (!result.complete) result.why_not = std::string(soname) + " lacks functions this program calls";
    return result;
  }();
  why_not = found.why_not;
  return found.complete ? &found.calls : nullptr;
}

}  // namespace retroview

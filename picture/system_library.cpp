#include "picture/system_library.h"

namespace retroview {

void* OpenSystemLibrary(const char* soname, std::string& why_not) {
  // Opened once and kept: dlopen hands back the same library on every later
  // call, and nothing is gained by closing it.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    why_not = error != nullptr ? error : soname;
  }
  return library;
}

}  // namespace retroview

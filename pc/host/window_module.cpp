#include "pc/host/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace retroview {
namespace {

// The running program's own file, as the kernel knows it (symbolic links
// followed, so an installed program found through a link still finds its
// module).
std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return "";
  return std::string(path, static_cast<size_t>(n));
}

}  // namespace

std::vector<std::string> WindowModulePlaces(const std::string& program_path) {
  const size_t slash = program_path.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string folder = program_path.substr(0, slash + 1);
  return {folder + kWindowModuleName, folder + "../libexec/retroview/" + kWindowModuleName};
}

const RetroviewWindowApi* LoadWindowModule(std::string& why_not) {
  for (const std::string& place : WindowModulePlaces(ProgramPath())) {
    if (access(place.c_str(), F_OK) != 0) continue;
    // dlopen hands back the same library on every later call.
    void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = dlerror();
      why_not = std::string("the window module cannot be loaded: ") + (error != nullptr ? error : place);
      return nullptr;
    }
    const auto entry = reinterpret_cast<RetroviewWindowEntry>(dlsym(library, RETROVIEW_WINDOW_ENTRY));
    const RetroviewWindowApi* api = entry != nullptr ? entry() : nullptr;
    if (api == nullptr || api->abi_version != RETROVIEW_WINDOW_ABI_VERSION) {
      why_not = "the window module " + place + " belongs to another version of retroview";
      return nullptr;
    }
    return api;
  }
  why_not = std::string("the window module ") + kWindowModuleName + " is missing";
  return nullptr;
}

}  // namespace retroview

/*
 * Chooses where a saved screen goes and a name not in use there. SaveFolder gives the folder and
 * FreeSaveName builds a path in it; neither writes the picture. Failures to read the settings or
 * create the folder are not reported here, so they show only when the caller writes.
 */
#include "control/cli/studio_save.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace retroview {
namespace {

// XDG_PICTURES_DIR="$HOME/Pictures" as user-dirs.dirs writes it.
std::string PicturesFolderOf(const std::string& home, const std::string& config_home) {
  // A file that cannot be opened yields no lines, which leads to the default below.
  std::ifstream dirs(config_home + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The prefix test comes first, so back() is not called on an empty line.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // Only a leading $HOME is replaced: with home /home/u, $HOME/Pictures becomes
    // /home/u/Pictures. A value that is still not absolute is passed over.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return home + "/Pictures";
}

}  // namespace

std::string SaveFolder(const EnvironmentGet& getenv) {
  if (access(".", W_OK) == 0) return ".";
  const char* home = getenv("HOME");
  if (home == nullptr || *home == '\0') return ".";
  const char* config = getenv("XDG_CONFIG_HOME");
  const std::string config_home = config != nullptr && *config != '\0' ? config : std::string(home) + "/.config";
  const std::string folder = PicturesFolderOf(home, config_home);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string FreeSaveName(const std::string& folder, const std::string& picture, const ModeFacts& mode) {
  std::string name = picture == "-" ? "stdin" : std::filesystem::path(picture).stem().string();
  // A path ending in a slash has no file name and so an empty stem.
  if (name.empty()) name = "picture";
  const std::string base = (std::filesystem::path(folder) / (name + "." + std::string(mode.name))).string();
  std::error_code ignored;
  std::string candidate = base + ".png";
  // symlink_status looks at the link itself, so even a link whose target is gone counts as taken.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)); ++n)
    candidate = base + "-" + std::to_string(n) + ".png";
  return candidate;
}

}  // namespace retroview

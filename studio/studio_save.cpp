/*
 * Chooses where a screen goes, finds an unused numbered name there and writes the screen as a PNG
 * without replacing what already has that name. SaveUnderFreeName encodes the screen first and
 * hands the bytes to SavePngUnderFreeName, which also takes a PNG made elsewhere. The names looked
 * up and the names written come from one builder, so they follow the same numbering. Nothing is
 * remembered between calls: the folder is searched anew each time, and a name found free is not
 * reserved.
 */
#include "studio/studio_save.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "io/output_file.h"
#include "show/export_screen.h"
#include "show/output_name.h"

namespace retroview {
namespace {

// XDG_PICTURES_DIR="$HOME/Pictures" as user-dirs.dirs writes it.
std::string PicturesFolderOf(const std::string& home, const std::string& config_home) {
  std::ifstream dirs(config_home + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The prefix test comes first, so back() is never called on an empty line.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With home "/home/u", "$HOME/Pictures" drops its first five characters and becomes
    // "/home/u/Pictures".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // An empty or relative value is passed over and the reading goes on; the first absolute path
    // wins.
    if (!value.empty() && value[0] == '/') return value;
  }
  return home + "/Pictures";
}

// NAME.WHAT.png for the first, NAME.WHAT-N.png for the Nth.
std::string SaveName(const std::string& folder, const std::string& picture, std::string_view what, int number) {
  const std::string base = (std::filesystem::path(folder) / (OutputNameOf(picture) + "." + std::string(what))).string();
  return number < 2 ? base + ".png" : base + "-" + std::to_string(number) + ".png";
}

// Far more than anyone saves of one picture in one mode; past it the folder
// is full of names, not of saves.
constexpr int kMaxSaveNumber = 100000;

// The number of the first name that no file or link has.
int FirstFreeNumber(const std::string& folder, const std::string& picture, std::string_view what) {
  std::error_code ignored;
  int number = 1;
  // symlink_status does not follow links, so a dangling link counts as taken too. With the first
  // name and -2 there, the result is 3. A status that cannot be read counts as free, which leaves
  // the error to the opening of the file.
  while (number < kMaxSaveNumber &&
         std::filesystem::exists(std::filesystem::symlink_status(SaveName(folder, picture, what, number), ignored)))
    ++number;
  return number;
}

}  // namespace

SaveFolderChoice SaveFolder(const EnvironmentGet& getenv) {
  if (access(".", W_OK) == 0) return {".", ""};
  const char* home = getenv("HOME");
  // Without a home there is nowhere else to go, so the unwritable current folder is returned and
  // the save itself meets the error.
  if (home == nullptr || *home == '\0') return {".", ""};
  const char* config = getenv("XDG_CONFIG_HOME");
  const std::string config_home = config != nullptr && *config != '\0' ? config : std::string(home) + "/.config";
  const std::string folder = PicturesFolderOf(home, config_home);
  std::error_code error;
  // Makes missing parents as well; a folder already there is no error. With the error code passed,
  // a failure is returned beside the folder's name instead of thrown.
  std::filesystem::create_directories(folder, error);
  return {folder, error ? error.message() : ""};
}

std::string FreeSaveName(const std::string& folder, const std::string& picture, std::string_view what) {
  return SaveName(folder, picture, what, FirstFreeNumber(folder, picture, what));
}

std::string FreeSaveName(const std::string& folder, const std::string& picture, const ModeFacts& mode) {
  return FreeSaveName(folder, picture, mode.name);
}

Result<std::vector<uint8_t>> SavedScreenPng(const VideoAdapter& screen) {
  Result<std::vector<ExportFile>> files = ExportScreen(screen, ExportFormat::png, kSavedScale, {}, "");
  if (!files) return Failure{files.why()};
  return std::move(files->front().bytes);
}

Result<std::string> SaveUnderFreeName(const VideoAdapter& screen, const std::string& folder, const std::string& picture,
                                      const ModeFacts& mode, int interrupt_fd,
                                      const std::function<void(const std::string& name)>& before_final_step) {
  const Result<std::vector<uint8_t>> png = SavedScreenPng(screen);
  if (!png) return Failure{png.why()};
  return SavePngUnderFreeName(*png, folder, picture, mode.name, interrupt_fd, before_final_step);
}

Result<std::string> SavePngUnderFreeName(const std::vector<uint8_t>& png, const std::string& folder,
                                         const std::string& picture, std::string_view what, int interrupt_fd,
                                         const std::function<void(const std::string& name)>& before_final_step) {
  OutputRules rules;
  rules.no_overwrite = true;
  rules.interrupt_fd = interrupt_fd;
  OutputFile file;
  int number = FirstFreeNumber(folder, picture, what);
  while (!OpenOutputFile(SaveName(folder, picture, what, number), rules, file)) {
    // Only a taken name is worth another number; any other failure would end the save here.
    if (!file.failure.exists || number >= kMaxSaveNumber) return Failure{DescribeFailure(file.failure)};
    ++number;
  }
  if (!WriteOutputFile(file, png.data(), png.size())) return Failure{DescribeFailure(file.failure)};
  // The temporary lies in the folder already: each try gives it a name, and
  // a name taken by then has been taken by someone else.
  for (; number <= kMaxSaveNumber; ++number) {
    file.final_path = SaveName(folder, picture, what, number);
    // Called once per try, so possibly with several names; the last one is the name returned on
    // success.
    if (before_final_step) before_final_step(file.final_path);
    if (CommitOutputFile(file)) return file.final_path;
    // If -2 was free at the search but is taken now, the same written temporary is tried as -3.
    if (!file.failure.exists) return Failure{DescribeFailure(file.failure)};
  }
  return Failure{"no free name for it"};
}

}  // namespace retroview

#include "cli/picture_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "format/picture_kinds.h"
#include "io/same_file.h"
#include "io/shown_text.h"
#include "show/output_name.h"

namespace retroview {
namespace {

namespace fs = std::filesystem;

bool IsHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

std::string Lowered(std::string text) {
  for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// Whether the file is a picture the command line opens, by its first bytes;
// an RGB file, which has no signature, by its name.
bool IsPicture(const fs::path& path) {
  if (Lowered(path.extension().string()) == ".rgb") return true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  uint8_t start[kPictureKindBytes];
  const ssize_t got = read(fd, start, sizeof start);
  close(fd);
  std::error_code ignored;
  const auto size = fs::file_size(path, ignored);
  return got > 0 &&
         CommandLineOpens(PictureKindOf(std::span<const uint8_t>(start, static_cast<size_t>(got)), uint64_t(size)));
}

// The pictures of the folder, in name order, depth first.
std::vector<std::string> PicturesIn(const fs::path& folder, bool recursive, bool& has_subfolders) {
  std::vector<fs::path> found;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end; it.increment(error)) {
      if (IsHidden(it->path())) {
        if (it->is_directory(error)) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file(error) && IsPicture(it->path())) found.push_back(it->path());
    }
  } else {
    for (fs::directory_iterator it(folder, options, error), end; !error && it != end; it.increment(error)) {
      if (IsHidden(it->path())) continue;
      if (it->is_directory(error)) has_subfolders = true;
      if (it->is_regular_file(error) && IsPicture(it->path())) found.push_back(it->path());
    }
  }
  // Path order compares name by name, so a folder's pictures stay together.
  std::sort(found.begin(), found.end());
  std::vector<std::string> pictures;
  for (const fs::path& path : found) pictures.push_back(path.string());
  return pictures;
}

}  // namespace

PictureArguments ExpandPictureArguments(const std::vector<std::string>& arguments, bool recursive,
                                        const std::function<void(const std::string&)>& say) {
  PictureArguments result;
  std::map<std::pair<unsigned long long, unsigned long long>, std::string> seen;  // device, inode: first name
  const auto add = [&](const std::string& picture) {
    if (picture != "-") {
      const FileIdentity identity = IdentityOf(picture);
      if (identity.exists) {
        const auto [first, inserted] = seen.emplace(std::pair(identity.device, identity.inode), picture);
        if (!inserted) {
          say(ShownText(picture) + ": the same file as " + ShownText(first->second) + ", given again; taken once");
          return;
        }
      }
    }
    result.pictures.push_back(picture);
  };
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument == "-" || !fs::is_directory(argument, error)) {
      add(argument);
      continue;
    }
    bool has_subfolders = false;
    const std::vector<std::string> pictures = PicturesIn(argument, recursive, has_subfolders);
    if (pictures.empty()) {
      say(ShownText(argument) + ": a folder with no pictures in it" +
          (has_subfolders ? " (-r takes those of its subfolders too)" : ""));
      result.any_failed = true;
    }
    for (const std::string& picture : pictures) add(picture);
  }
  return result;
}

std::vector<std::string> OutputNames(const std::vector<std::string>& pictures) {
  std::set<std::string> taken;
  std::vector<std::string> names;
  for (const std::string& picture : pictures) {
    const fs::path path(picture);
    std::string name = OutputNameOf(picture);
    const std::string file_name = picture == "-" || path.filename().empty() ? name : path.filename().string();
    if (taken.count(name)) name = file_name;
    for (int number = 2; taken.count(name); ++number) name = file_name + "-" + std::to_string(number);
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

}  // namespace retroview

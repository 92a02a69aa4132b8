#include "cli/picture_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "format/picture_formats.h"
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

// Whether the file is a picture the command line opens, by its first bytes,
// or is named as one (an RGB file has no signature; a file whose name
// promises a picture is taken, and said to be none if it is none). A file
// that cannot be read is taken too, so that it is named with the reason.
bool IsPicture(const fs::path& path) {
  if (PictureKindOfName(path.filename().string())) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == EACCES || errno == EPERM;
  uint8_t start[kPictureKindBytes];
  const ssize_t got = read(fd, start, sizeof start);
  close(fd);
  std::error_code ignored;
  const auto size = fs::file_size(path, ignored);
  return got > 0 &&
         CommandLineOpens(PictureKindOf(std::span<const uint8_t>(start, static_cast<size_t>(got)), uint64_t(size)));
}

struct FolderWalk {
  bool recursive = false;
  bool has_subfolders = false;
  std::vector<fs::path> found;
  std::vector<std::string> unreadable;  // "NAME: why", said by the caller
};

// The folder's pictures into `walk.found`, its subfolders' too where the walk
// is recursive. A link to a folder is not entered: a link back up would
// never end, and the tree is the one under the folder given.
void Walk(const fs::path& folder, FolderWalk& walk) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    walk.unreadable.push_back(ShownText(folder.string()) + ": cannot read the folder: " + error.message());
    return;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (IsHidden(path)) continue;
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      walk.has_subfolders = true;
      if (walk.recursive) Walk(path, walk);
    } else if (it->is_regular_file(ignored) && IsPicture(path)) {
      walk.found.push_back(path);
    }
  }
  if (error) walk.unreadable.push_back(ShownText(folder.string()) + ": cannot read the folder: " + error.message());
}

// The subfolder of `folder` that `picture` is in: "" at the top, "a/b" below.
std::string SubfolderOf(const fs::path& folder, const fs::path& picture) {
  const std::string relative = picture.parent_path().lexically_relative(folder).lexically_normal().string();
  return relative == "." ? "" : relative;
}

}  // namespace

PictureArguments ExpandPictureArguments(const std::vector<std::string>& arguments, bool recursive,
                                        const std::function<void(const std::string&)>& say) {
  PictureArguments result;
  std::map<std::pair<unsigned long long, unsigned long long>, std::string> seen;  // device, inode: first name
  const auto add = [&](const std::string& picture, const std::string& subfolder) {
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
    result.subfolders.push_back(subfolder);
  };
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument == "-" || !fs::is_directory(argument, error)) {
      add(argument, "");
      continue;
    }
    FolderWalk walk;
    walk.recursive = recursive;
    Walk(argument, walk);
    for (const std::string& line : walk.unreadable) say(line);
    result.any_failed = result.any_failed || !walk.unreadable.empty();
    if (walk.found.empty() && walk.unreadable.empty()) {
      say(ShownText(argument) + ": a folder with no pictures in it" +
          (walk.has_subfolders && !recursive ? " (-r takes those of its subfolders too)" : ""));
      result.any_failed = true;
    }
    // Path order compares name by name, so a folder's pictures stay together.
    std::sort(walk.found.begin(), walk.found.end());
    for (const fs::path& picture : walk.found) add(picture.string(), SubfolderOf(argument, picture));
  }
  return result;
}

std::vector<std::string> OutputNames(const std::vector<std::string>& pictures,
                                     const std::vector<std::string>& subfolders) {
  std::set<std::pair<std::string, std::string>> taken;  // subfolder, name
  std::vector<std::string> names;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string& picture = pictures[i];
    const std::string subfolder = i < subfolders.size() ? subfolders[i] : "";
    const fs::path path(picture);
    std::string name = OutputNameOf(picture);
    const std::string file_name = picture == "-" || path.filename().empty() ? name : path.filename().string();
    if (taken.count({subfolder, name})) name = file_name;
    for (int number = 2; taken.count({subfolder, name}); ++number) name = file_name + "-" + std::to_string(number);
    taken.insert({subfolder, name});
    names.push_back(name);
  }
  return names;
}

}  // namespace retroview

/*
 * Walks a relative path down from a root by descriptor, one open folder at a time, and names files
 * through the last one reached. Such a path works only while its OpenFolder lives, since the
 * destructor closes the descriptor it goes through.
 */
#include "io/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace retroview {

OpenFolder::~OpenFolder() {
  if (fd >= 0) close(fd);
}

bool OpenOutputSubfolder(const std::string& root, const std::string& relative, OpenFolder& folder,
                         std::string& why_not) {
  folder.fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd < 0) {
    why_not = std::string("cannot open the folder: ") + std::strerror(errno);
    return false;
  }
  std::string walked = root;
  for (size_t start = 0; start < relative.size();) {
    const size_t slash = relative.find('/', start);
    // "a//b/" gives the steps "a", "" and "b"; the empty one is skipped.
    const std::string step = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? relative.size() : slash + 1;
    if (step.empty() || step == ".") continue;
    walked += (walked.empty() || walked.back() == '/' ? "" : "/") + step;
    // EEXIST passes whatever holds the name, even a file or a link; the openat below turns those
    // away.
    if (mkdirat(folder.fd, step.c_str(), 0777) != 0 && errno != EEXIST) {
      why_not = "cannot make the folder " + walked + ": " + std::strerror(errno);
      return false;
    }
    const int next = openat(folder.fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // Saved first, as fstatat may overwrite errno.
      const int error = errno;
      struct stat there {};
      const bool link = fstatat(folder.fd, step.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(there.st_mode);
      why_not = link ? "the folder " + walked + " is a link; not followed"
                     : "cannot enter the folder " + walked + ": " + std::strerror(error);
      return false;
    }
    // The parent is closed only once the child is open, so after a failed step folder.fd is still
    // the destructor's to close.
    close(folder.fd);
    folder.fd = next;
  }
  return true;
}

std::string PathInOpenFolder(const OpenFolder& folder, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folder.fd) + "/" + name;
}

}  // namespace retroview

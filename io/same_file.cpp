/*
 * Fills a FileIdentity from stat or fstat, then compares two of them by device and inode, or by
 * path text when either file is missing.
 */
#include "io/same_file.h"

#include <sys/stat.h>

#include <filesystem>

namespace retroview {

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
  }
  std::error_code error;
  // Made absolute first, since weakly_canonical can leave a relative name relative when nothing in
  // it exists.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::filesystem::path resolved = error ? std::filesystem::path(path) : absolute;
  identity.resolved = std::filesystem::weakly_canonical(resolved, error).lexically_normal().string();
  // A failed weakly_canonical gives an empty path, and two such names would compare equal.
  if (error) identity.resolved = resolved.lexically_normal().string();
  return identity;
}

std::optional<FileIdentity> IdentityOfOpenFile(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileIdentity identity;
  identity.exists = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  // `resolved` stays empty, so this cannot match a missing file with a non-empty path.
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.resolved == b.resolved;
}

}  // namespace retroview

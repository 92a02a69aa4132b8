#pragma once
// Whether writing one file would write over another, as cp tells "are the
// same file": the same device and inode where both exist (through links,
// hard links and bind mounts alike), or the same path once every link and
// "." or ".." in it is resolved where the output does not exist yet.
#include <optional>
#include <string>

namespace retroview {

// The identity of one file name, taken once.
struct FileIdentity {
  bool exists = false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string resolved;  // absolute, links resolved as far as they exist
};

FileIdentity IdentityOf(const std::string& path);

// The file an open descriptor reads, where it is a regular file (standard
// input redirected from one); nothing for a pipe, a terminal or a device.
std::optional<FileIdentity> IdentityOfOpenFile(int fd);

bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace retroview

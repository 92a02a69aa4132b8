#include "pc/host/sample_folder.h"

#include <filesystem>
#include <system_error>

namespace retroview {

std::string SampleFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  // Without /proc the binary's place is unknown; the packaged place is the
  // likeliest one.
  if (error) return "/usr/share/retroview/samples";
  const fs::path beside = binary.parent_path() / "samples";
  if (fs::is_directory(beside, error)) return beside.string();
  return (binary.parent_path().parent_path() / "share" / "retroview" / "samples").string();
}

}  // namespace retroview

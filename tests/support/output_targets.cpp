#include "support/output_targets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/full_device.h"
#include "support/rgb_fixture.h"

namespace retroview::testing {
namespace {

std::function<void(const std::string&)> StillA(mode_t kind) {
  return [kind](const std::string& path) {
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & S_IFMT, kind) << path;
  };
}

}  // namespace

std::vector<FailingTarget> FailingTargets() {
  return {
      // As root too: a device is written in place, never replaced by a file.
      {"full device", FullDevice, "cannot write", "No space left on device", false, StillA(S_IFCHR)},
      {"FIFO no one reads",
       [](const std::string& dir) {
         EXPECT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
         return dir + "/pipe";
       },
       "cannot open", "the FIFO has no reader", false, StillA(S_IFIFO)},
      // Root may write any file, but one that no one may write is kept all the same.
      {"read-only file",
       [](const std::string& dir) {
         WriteFile(dir + "/kept", "older");
         chmod((dir + "/kept").c_str(), 0444);
         return dir + "/kept";
       },
       "cannot write", "the file is read-only", true,
       [](const std::string& path) {
         EXPECT_EQ(ReadFile(path), "older");
         struct stat info {};
         ASSERT_EQ(stat(path.c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0444u);
       }},
  };
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace retroview::testing

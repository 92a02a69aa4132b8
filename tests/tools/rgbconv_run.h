#pragma once
// Running the built converter in a test's scratch directory.
#include <filesystem>
#include <string>
#include <vector>

#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace rgbconv_testing {

inline retroview::testing::RunResult RunRgbconv(const std::string& dir, const std::vector<std::string>& args,
                                                const std::string& stdin_data = {}) {
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  options.stdin_data = stdin_data;
  return retroview::testing::RunProgram(RGBCONV_BINARY, args, options);
}

// The names in a directory, for checking that nothing was left behind.
inline std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace rgbconv_testing

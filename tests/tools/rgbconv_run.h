/*
 * Runs the converter binary with a test's arguments and standard input from inside the given
 * directory, so relative names resolve there, and returns the run's result for checking alongside
 * the directory's listing.
 */
#pragma once
// Running the built converter in a test's scratch directory.
#include <string>
#include <vector>

#include "support/output_targets.h"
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

using retroview::testing::Listing;

}  // namespace rgbconv_testing

#pragma once
// Whole-screen comparison: reports the first differing pixel and writes the
// actual screen beside the test's scratch files for a person to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/png_file.h"

namespace retroview::testing {

using ExpectedColorNumber = std::function<int(int x, int y)>;

::testing::AssertionResult ScreenMatches(const IndexedPng& shot, const ExpectedColorNumber& expected,
                                         const std::string& dir);

}  // namespace retroview::testing

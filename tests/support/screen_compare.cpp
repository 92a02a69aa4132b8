/*
 * Checks every pixel of a screenshot against a rule for the expected colour number, counting all
 * differences but keeping only the first in row order; a picture without pixels matches.
 */
#include "support/screen_compare.h"

namespace retroview::testing {

::testing::AssertionResult ScreenMatches(const IndexedPng& shot, const ExpectedColorNumber& expected,
                                         const std::string& dir) {
  int mismatches = 0;
  int first_x = -1, first_y = -1, first_expected = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const int want = expected(x, y);
      if (shot.at(x, y) == want) continue;
      // The count was still 0 before this increment only at the first mismatch, so later ones
      // leave the recorded place alone.
      if (mismatches++ == 0) {
        first_x = x;
        first_y = y;
        first_expected = want;
      }
    }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  WriteIndexedPng(dir + "/actual.png", shot);
  return ::testing::AssertionFailure() << mismatches << " pixels differ; first at (" << first_x << ", " << first_y
                                       << "): colour " << int{shot.at(first_x, first_y)} << ", expected "
                                       << first_expected << " (actual screen in " << dir << "/actual.png)";
}

}  // namespace retroview::testing

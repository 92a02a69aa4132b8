/*
 * Holds the dither table against Bayer entries worked out by the support code, then pins which way
 * round the threshold lookup reads it.
 */
#include "render/dither_matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "support/screen_rules.h"

namespace retroview {
namespace {

using testing::BayerMatrixEntry;

TEST(DitherMatrix, IsTheRecursiveBayerMatrixRowByRow) {
  std::set<int> seen;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      EXPECT_EQ(DitherMatrix[row * 8 + column], BayerMatrixEntry(row, column)) << row << "," << column;
      seen.insert(DitherMatrix[row * 8 + column]);
    }
  EXPECT_EQ(seen.size(), 64u);
  // Its first row as the rules print it.
  constexpr std::array<int, 8> kFirstRow = {0, 32, 8, 40, 2, 34, 10, 42};
  for (int column = 0; column < 8; ++column) EXPECT_EQ(BayerMatrixEntry(0, column), kFirstRow[column]) << column;
}

// The first argument picks the table row: (0, 1) gives 32, the second entry of row 0. Both wrap at
// 8, so (9, 8) gives the same 48 as (1, 0).
TEST(DitherMatrix, TableRowFollowsTheScreenColumn) {
  EXPECT_EQ(DitherThreshold(1, 0), 48);
  EXPECT_EQ(DitherThreshold(0, 1), 32);
  EXPECT_EQ(DitherThreshold(7, 0), 63);
  EXPECT_EQ(DitherThreshold(9, 8), 48);
}

}  // namespace
}  // namespace retroview

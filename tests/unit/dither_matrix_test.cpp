#include "render/dither_matrix.h"

#include <gtest/gtest.h>

#include <set>

namespace retroview {
namespace {

// The recursive Bayer construction, as bit interleaving: the bits of
// row XOR column and of row, most significant pair from the lowest bit.
int BayerValue(int row, int column) {
  int value = 0;
  for (int k = 0; k < 3; ++k) {
    value |= (((row ^ column) >> k) & 1) << (2 * (2 - k) + 1);
    value |= ((row >> k) & 1) << (2 * (2 - k));
  }
  return value;
}

TEST(DitherMatrix, IsTheRecursiveBayerMatrixRowByRow) {
  std::set<int> seen;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      EXPECT_EQ(DitherMatrix[row * 8 + column], BayerValue(row, column)) << row << "," << column;
      seen.insert(DitherMatrix[row * 8 + column]);
    }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(DitherMatrix, TableRowFollowsTheScreenColumn) {
  EXPECT_EQ(DitherThreshold(1, 0), 48);
  EXPECT_EQ(DitherThreshold(0, 1), 32);
  EXPECT_EQ(DitherThreshold(7, 0), 63);
  EXPECT_EQ(DitherThreshold(9, 8), 48);
}

}  // namespace
}  // namespace retroview

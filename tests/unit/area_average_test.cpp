// The area average's plan, which the picture's fitting and the studio's
// sheet share, against weights worked out by hand, and the nearest screen
// colour, which the exact-colour screens and the terminal's palette share.
#include <gtest/gtest.h>

#include <numeric>

#include "render/area_average.h"
#include "render/palette/nearest_rgb.h"

namespace retroview::testing {
namespace {

TEST(PlanAreaAverage, WeighsEachSourcePixelByTheLengthItCovers) {
  struct Taps {
    int first;
    std::vector<uint32_t> weights;
  };
  struct Case {
    int in, out;
    std::vector<Taps> taps;
  };
  const Case cases[] = {
      {3, 2, {{0, {2, 1}}, {1, {1, 2}}}},  // each output pixel 1.5 source pixels
      {4, 2, {{0, {2, 2}}, {2, {2, 2}}}},  // whole pixels, no sharing
      {5, 5, {{0, {5}}, {1, {5}}, {2, {5}}, {3, {5}}, {4, {5}}}},
      {2, 3, {{0, {2}}, {0, {1, 1}}, {1, {2}}}},  // enlarging: the middle one straddles
      {7, 1, {{0, {1, 1, 1, 1, 1, 1, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " to " + std::to_string(c.out));
    const std::vector<AreaTaps> plan = PlanAreaAverage(c.in, c.out);
    ASSERT_EQ(plan.size(), c.taps.size());
    for (size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].first, c.taps[i].first);
      EXPECT_EQ(plan[i].weights, c.taps[i].weights);
      ASSERT_EQ(plan[i].shares.size(), plan[i].weights.size());
      for (size_t k = 0; k < plan[i].shares.size(); ++k)
        EXPECT_NEAR(plan[i].shares[k], double(plan[i].weights[k]) / c.in, 1e-15);
    }
  }
  // At the screens' sizes every output pixel's weights add up to the source.
  for (const auto& [in, out] : {std::pair{720, 640}, {640, 213}, {348, 480}, {200, 1200}}) {
    for (const AreaTaps& taps : PlanAreaAverage(in, out))
      EXPECT_EQ(std::accumulate(taps.weights.begin(), taps.weights.end(), 0u), uint32_t(in)) << in << " to " << out;
  }
}

TEST(NearestRgbEntry, TakesTheNearestByStoredBytesAndTheLowerIndexOnATie) {
  const std::vector<uint32_t> colors = {0x000000, 0x808080, 0xFF0000, 0x7F7F7F, 0x808080};
  struct Case {
    uint32_t color;
    int entry;
  } cases[] = {
      {0x101010, 0},                 // black is nearest
      {0x808080, 1},                 // exact, before its repeat at 4
      {0x7F7F7F, 3},                 // exact
      {0xFF2020, 2}, {0x80807F, 1},  // as near 1 (1) as 3 (2)? 1 is nearer: 0+0+1 against 1+1+0
      {0x7F8080, 1},                 // 1 away from entry 1, 2 from entry 3
  };
  for (const Case& c : cases) EXPECT_EQ(NearestRgbEntry(c.color, colors), c.entry) << std::hex << c.color;
  // A colour exactly between two entries takes the lower.
  EXPECT_EQ(NearestRgbEntry(0x000040, std::vector<uint32_t>{0x000080, 0x000000}), 0);
  EXPECT_EQ(NearestRgbEntry(0x123456, std::vector<uint32_t>{}), 0);
}

}  // namespace
}  // namespace retroview::testing

// The channel-stripe rule alone: its worked examples, and every component at
// every position of the 24 x 8 block in which channels and thresholds repeat,
// against the rule worked out another way.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "render/direct/channel_stripes.h"
#include "support/screen_rules.h"

namespace retroview {
namespace {

int Entry(int x, int y, int v) {
  return StripeIndex(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(v));
}

TEST(StripeIndex, WorkedExamples) {
  EXPECT_EQ(Entry(0, 0, 1), 1);  // threshold 0: dark red
  EXPECT_EQ(Entry(3, 0, 1), 0);  // threshold 60: black
  constexpr std::array<int, 3> kMedium = {2, 7, 12};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) {
      // 104 is two whole steps: medium red, green or blue, undithered.
      EXPECT_EQ(Entry(x, y, 104), kMedium[x % 3]) << x << "," << y;
      EXPECT_EQ(Entry(x, y, 0), 0) << x << "," << y;
    }
  // White: in each channel's 64 pixels the pale entry at 57, the one below at 7.
  const std::array<std::map<int, int>, 3> white = {{{{4, 7}, {5, 57}}, {{9, 7}, {10, 57}}, {{14, 7}, {15, 57}}}};
  for (int channel = 0; channel < 3; ++channel) {
    std::map<int, int> entries;
    for (int y = 0; y < 8; ++y)
      for (int x = channel; x < 24; x += 3) ++entries[Entry(x, y, 255)];
    EXPECT_EQ(entries, white[channel]) << "channel " << channel;
  }
}

TEST(StripeIndex, AgreesWithTheRuleWorkedOutFromTheRampAndTheThresholds) {
  for (int v = 0; v < 256; ++v)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 24; ++x) {
        // The other two components differ from the shown one: they take no part.
        std::array<uint8_t, 3> rgb{static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2), static_cast<uint8_t>(7)};
        rgb[x % 3] = static_cast<uint8_t>(v);
        ASSERT_EQ(Entry(x, y, v), testing::StripeEntry(x, y, rgb)) << "component " << v << " at " << x << "," << y;
      }
}

}  // namespace
}  // namespace retroview

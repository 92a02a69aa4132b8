// The adapter's colour tables, each against the rule it comes from.
#include "pc/hardware/video_adapter.h"

#include <gtest/gtest.h>

#include "capture/screenshot.h"

namespace retroview {
namespace {

TEST(VideoAdapter, EgaColorValuesAsRgb) {
  // Bits 5/4/3 are a third of red/green/blue, bits 2/1/0 two thirds.
  for (int value = 0; value < 64; ++value) {
    // For value 20, binary 010100, bit 2 gives red two thirds and bit 4 gives green one third:
    // thirds are 2, 1, 0 and the colour is 0xAA5500.
    const int thirds[3] = {(value >> 5 & 1) + 2 * (value >> 2 & 1), (value >> 4 & 1) + 2 * (value >> 1 & 1),
                           (value >> 3 & 1) + 2 * (value & 1)};
    // 85 is 255 / 3, so three thirds fill a channel without carrying into the next.
    const uint32_t want = static_cast<uint32_t>(85 * thirds[0]) << 16 | static_cast<uint32_t>(85 * thirds[1]) << 8 |
                          static_cast<uint32_t>(85 * thirds[2]);
    EXPECT_EQ(EgaColorRgb(static_cast<uint8_t>(value)), want) << value;
  }
}

TEST(VideoAdapter, DacLevelsSpanTheFullRange) {
  EXPECT_EQ(DacLevelTo8Bit(0), 0);
  EXPECT_EQ(DacLevelTo8Bit(63), 255);
  // 62 * 255 / 63 is 250.95: cutting off the fraction would give 250, a bare shift by two 248.
  EXPECT_EQ(DacLevelTo8Bit(62), 251);
  EXPECT_EQ(DacLevelTo8Bit(32), 130);
  for (int v = 1; v < 64; ++v)
    EXPECT_GT(DacLevelTo8Bit(static_cast<uint8_t>(v)), DacLevelTo8Bit(static_cast<uint8_t>(v - 1)));
}

TEST(VideoAdapter, DacBlockSetsConsecutiveEntries) {
  VideoAdapter adapter;
  SetAdapterMode(adapter, VideoMode::mcga_320x200);
  const uint8_t table[] = {63, 0, 0, 0, 62, 1};
  // The table holds bytes for two entries only, so the write must stop at 255 before it reads a
  // third.
  WriteDacBlock(adapter, 254, 3, table);  // the third entry would be 256: left alone
  EXPECT_EQ(adapter.screen_colors[254], 0xFF0000u);
  EXPECT_EQ(adapter.screen_colors[255], 0x00FB04u);
}

TEST(Screenshot, PixelAspectOfEachScreen) {
  struct Case {
    int width, height;
    uint32_t x, y;
  };
  // x to y is 3 * width to 4 * height in lowest terms: 720x348 gives 2160 to 1392, divided by 48.
  for (const Case& c : {Case{720, 348, 45, 29}, Case{640, 200, 12, 5}, Case{640, 350, 48, 35}, Case{640, 480, 1, 1},
                        Case{320, 200, 6, 5}}) {
    const PixelAspect aspect = ScreenPixelAspect(c.width, c.height);
    EXPECT_EQ(aspect.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(aspect.y, c.y) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace retroview

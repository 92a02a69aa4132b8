// The screen as terminal pictures: the sixel stream decoded by libsixel's own
// reader, the kitty escapes taken apart, their base64 decoded by coreutils
// and inflated by zlib, each compared with the screen enlarged by the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/kitty_graphics.h"
#include "capture/sixel.h"
#include "support/external_reader.h"
#include "support/kitty_stream.h"
#include "support/painted_screen.h"
#include "support/rgb_fixture.h"
#include "support/sixel_colors.h"

namespace retroview {
namespace {

using testing::KittyChunk;
using testing::KittyChunks;
using testing::Rgb;
using testing::RgbPicture;

struct BlockCase {
  VideoMode mode;
  BlockFactors block;
};
// One screen at its own size and each with the blocks that keep it 4:3 on
// square terminal pixels (Hercules 2x3 is within 3 %, as the window's rule
// allows), so that both the repeat of columns and the bands of six rows that
// straddle screen rows are seen.
constexpr BlockCase kCases[] = {
    {VideoMode::vga_640x480, {1, 1}},  {VideoMode::hercules_720x348, {1, 1}}, {VideoMode::hercules_720x348, {2, 3}},
    {VideoMode::cga_640x200, {1, 2}},  {VideoMode::ega_640x350, {3, 4}},      {VideoMode::vga_640x480, {2, 2}},
    {VideoMode::mcga_320x200, {5, 6}},
};

::testing::AssertionResult ShowsEnlarged(const RgbPicture& picture, const VideoAdapter& adapter, BlockFactors block,
                                         bool exact) {
  if (picture.width != adapter.width_px * block.x || picture.height != adapter.height_px * block.y)
    return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const int n = adapter.memory[static_cast<size_t>(y / block.y) * adapter.width_px + x / block.x];
      const Rgb want = testing::ShownColor(adapter, n), got = picture.at(x, y);
      for (int c = 0; c < 3; ++c)
        if (exact ? got[c] != want[c] : !testing::SixelShows(got[c], want[c]))
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " of colour " << n << " channel " << c
                                               << ": " << int{got[c]} << " for " << int{want[c]};
    }
  return ::testing::AssertionSuccess();
}

TEST(SixelScreen, LibsixelDecodesTheEnlargedScreen) {
  const std::string dir = testing::ScratchDir();
  for (const BlockCase& c : kCases) {
    const VideoAdapter adapter = testing::PaintedScreen(c.mode);
    SCOPED_TRACE(std::string(FindScreenOfMode(c.mode)->name) + " in blocks " + std::to_string(c.block.x) + "x" +
                 std::to_string(c.block.y));
    const std::string path = dir + "/screen.six";
    testing::WriteFile(path, SixelScreen(adapter, c.block));
    const RgbPicture shown = testing::ReadPpmFrom("sh", {"-c", "sixel2png < '" + path + "' | pngtopnm"});
    EXPECT_TRUE(ShowsEnlarged(shown, adapter, c.block, false));
  }
}

// Every 8-bit value is given within one level, at the nearest level a
// register can hold; the black, white and the thirds of the sixteen colours
// come through exactly where a percentage holds them.
TEST(SixelScreen, PercentagesAreTheNearestRepresentable) {
  for (int v = 0; v <= 255; ++v) {
    SCOPED_TRACE(v);
    const int p = SixelPercent(static_cast<uint8_t>(v));
    ASSERT_GE(p, 0);
    ASSERT_LE(p, 100);
    EXPECT_TRUE(testing::SixelShows(SixelWidened(p), v));
    EXPECT_LE(std::abs(SixelWidened(p) - v), 1);
  }
  EXPECT_EQ(SixelPercent(0), 0);
  EXPECT_EQ(SixelPercent(255), 100);
  // The thirds of the sixteen colours fall between two percentages:
  // 33 % widens to 84, 34 % to 87; 66 % to 168, 67 % to 171.
  EXPECT_EQ(SixelWidened(SixelPercent(0x55)), 84);
  EXPECT_EQ(SixelWidened(SixelPercent(0xAA)), 171);
}

TEST(SixelScreen, RefusesWhatIsNoPicture) {
  VideoAdapter text;
  EXPECT_THROW(SixelScreen(text, {1, 1}), std::invalid_argument);
  EXPECT_THROW(KittyScreen(text, {1, 1}), std::invalid_argument);
  const VideoAdapter vga = testing::PaintedScreen(VideoMode::vga_640x480);
  EXPECT_THROW(SixelScreen(vga, {0, 1}), std::invalid_argument);
  EXPECT_THROW(KittyScreen(vga, {1, 0}), std::invalid_argument);
}

TEST(KittyScreen, ChunksDecodeToTheEnlargedScreen) {
  const std::string dir = testing::ScratchDir();
  for (const BlockCase& c : kCases) {
    const VideoAdapter adapter = testing::PaintedScreen(c.mode);
    SCOPED_TRACE(std::string(FindScreenOfMode(c.mode)->name) + " in blocks " + std::to_string(c.block.x) + "x" +
                 std::to_string(c.block.y));
    const std::vector<KittyChunk> chunks = KittyChunks(KittyScreen(adapter, c.block));
    ASSERT_GE(chunks.size(), 1u);
    const int width = adapter.width_px * c.block.x, height = adapter.height_px * c.block.y;
    EXPECT_EQ(chunks.front().keys, "a=T,f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                                       ",o=z,q=2,C=1,m=" + (chunks.size() > 1 ? "1" : "0"));
    for (size_t i = 0; i < chunks.size(); ++i) {
      if (i > 0) {
        EXPECT_EQ(chunks[i].keys, i + 1 < chunks.size() ? "m=1" : "m=0") << "chunk " << i;
      }
      if (i + 1 < chunks.size()) {
        EXPECT_EQ(chunks[i].payload.size(), kKittyChunkBytes) << "chunk " << i;
      } else {
        EXPECT_LE(chunks[i].payload.size(), kKittyChunkBytes);
      }
    }
    const RgbPicture shown = testing::KittyPicture(chunks, dir);
    EXPECT_TRUE(ShowsEnlarged(shown, adapter, c.block, true));
  }
}

}  // namespace
}  // namespace retroview

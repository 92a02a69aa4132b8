// The screenshot PNG enlarged for viewers that ignore the pixel aspect:
// every screen pixel a block of N times the screen's block factors, the same
// palette and bit depth, and a pHYs chunk that still makes the picture 4:3.
#include "capture/screenshot.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/painted_screen.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"

namespace retroview {
namespace {

using testing::IndexedPng;

// Goes through a file on disk because the reader takes a path. Two pictures given the same `dir`
// and `name` would share that file, the later overwriting the earlier.
IndexedPng ReadBack(const std::vector<uint8_t>& png, const std::string& dir, const std::string& name) {
  const std::string path = dir + "/" + name + ".png";
  testing::WriteFile(path, std::string(png.begin(), png.end()));
  return testing::ReadIndexedPng(path);
}

// The expected values are written out rather than computed. For the Hercules row, blocks of 2 by 3
// turn 720x348 into 1440x1044; 3 x 1440 : 4 x 1044 is 4320:4176, and dividing both by 144 gives
// 30:29.
struct EnlargedCase {
  VideoMode mode;
  int enlargement;
  int block_x, block_y;  // the block factor pair, times the enlargement
  int bit_depth;
  uint32_t phys_x, phys_y;  // 3 x width : 4 x height of the enlarged picture, reduced
};

TEST(ScreenPng, EnlargedScreenIsBlocksOfOneSize) {
  const std::string dir = testing::ScratchDir();
  for (const EnlargedCase& c : {EnlargedCase{VideoMode::hercules_720x348, 1, 2, 3, 1, 30, 29},  // 4320:4176
                                EnlargedCase{VideoMode::cga_640x200, 1, 2, 5, 1, 24, 25},       // 3840:4000
                                EnlargedCase{VideoMode::cga_640x200, 2, 4, 10, 1, 24, 25},
                                EnlargedCase{VideoMode::ega_640x350, 1, 3, 4, 4, 36, 35},  // 5760:5600
                                EnlargedCase{VideoMode::vga_640x480, 3, 3, 3, 4, 1, 1},
                                EnlargedCase{VideoMode::mcga_320x200, 1, 5, 6, 8, 1, 1}}) {  // 4800:4800
    const VideoAdapter adapter = testing::PaintedScreen(c.mode);
    // The enlargement is part of the name because cga_640x200 appears twice, and each case needs
    // its own file and trace.
    const std::string name = std::string(FindScreenOfMode(c.mode)->name) + "x" + std::to_string(c.enlargement);
    SCOPED_TRACE(name);
    const IndexedPng png = ReadBack(ScreenPng(adapter, c.enlargement), dir, name);
    // Fatal on a mismatch: the pixel loop below derives its index into the adapter's memory from
    // the picture's size, so a larger picture would read past the end.
    ASSERT_EQ(png.width, adapter.width_px * c.block_x);
    ASSERT_EQ(png.height, adapter.height_px * c.block_y);
    EXPECT_EQ(png.bit_depth, c.bit_depth);
    ASSERT_EQ(png.palette.size(), static_cast<size_t>(adapter.num_colors));
    for (int n = 0; n < adapter.num_colors; ++n) EXPECT_EQ(png.palette[n], testing::ShownColor(adapter, n)) << n;
    EXPECT_TRUE(png.has_phys);
    // Unit 0 in a pHYs chunk means unspecified, so the two numbers give only the pixel's shape,
    // not a density per metre.
    EXPECT_EQ(png.phys_unit, 0);
    EXPECT_EQ(png.phys_x, c.phys_x);
    EXPECT_EQ(png.phys_y, c.phys_y);
    // A viewer honouring pHYs draws each pixel 1/phys_x wide, 1/phys_y tall.
    EXPECT_EQ(3 * uint64_t(png.width) * png.phys_y, 4 * uint64_t(png.height) * png.phys_x);
    EXPECT_EQ(ScreenshotPixelAspect(adapter, c.enlargement), (PixelAspect{c.phys_x, c.phys_y}));
    // Mismatches are reported without ending the test, and both loops stop at five so that a
    // shifted picture does not flood the log.
    int wrong = 0;
    for (int y = 0; y < png.height && wrong < 5; ++y)
      for (int x = 0; x < png.width && wrong < 5; ++x) {
        // Integer division takes every pixel of a block back to one screen pixel. With blocks of 5
        // by 6 on the 320-wide screen, (7, 13) comes from column 1, row 2, which is index 641.
        const int want = adapter.memory[static_cast<size_t>(y / c.block_y) * adapter.width_px + x / c.block_x];
        if (png.at(x, y) != want) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(png.at(x, y)) << ", not " << want;
          ++wrong;
        }
      }
  }
}

// Without enlargement the bytes are the screenshot's, pixel for pixel.
TEST(ScreenPng, OwnResolutionAndTheWrittenFileAgree) {
  const std::string dir = testing::ScratchDir();
  const VideoAdapter adapter = testing::PaintedScreen(VideoMode::ega_640x350);
  for (const int enlargement : {0, 2}) {
    SCOPED_TRACE("enlargement " + std::to_string(enlargement));
    const std::string path = dir + "/shot" + std::to_string(enlargement) + ".png";
    const Result<Done> written = WriteScreenshot(adapter, path, -1, enlargement);
    ASSERT_TRUE(written) << written.why();
    const std::vector<uint8_t> bytes = ScreenPng(adapter, enlargement);
    EXPECT_EQ(testing::ReadFile(path), std::string(bytes.begin(), bytes.end()));
  }
  const IndexedPng own = ReadBack(ScreenPng(adapter), dir, "own");
  EXPECT_EQ(own.width, 640);
  EXPECT_EQ(own.height, 350);
  EXPECT_EQ(own.pixels, adapter.memory);
  // 3 x 640 : 4 x 350 is 1920:1400, reduced to 48:35. Blocks of 3 by 4 turn the same screen's pair
  // into 36:35.
  EXPECT_EQ(own.phys_x, 48u);
  EXPECT_EQ(own.phys_y, 35u);
}

// The two entry points refuse differently: ScreenPng throws, while WriteScreenshot returns a
// failed result that carries a reason.
TEST(ScreenPng, RefusesWhatIsNoScreenOrNoEnlargement) {
  const VideoAdapter adapter = testing::PaintedScreen(VideoMode::vga_640x480);
  EXPECT_THROW(ScreenPng(adapter, -1), std::invalid_argument);
  EXPECT_THROW(ScreenPng(adapter, kMaxScreenshotEnlargement + 1), std::invalid_argument);
  EXPECT_THROW(ScreenPng(VideoAdapter{}), std::invalid_argument);
  const Result<Done> written = WriteScreenshot(VideoAdapter{}, testing::ScratchDir() + "/none.png", -1);
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.why().empty());
}

}  // namespace
}  // namespace retroview

// The PCX file of each screen, read back by two independent readers and
// checked field by field against the format's header.
#include "capture/export_pcx.h"

#include <gtest/gtest.h>

#include <string>

#include "support/external_reader.h"
#include "support/painted_screen.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview {
namespace {

using testing::PaintedScreen;
using testing::ReadPpmFrom;
using testing::RgbPicture;
using testing::ShownColor;

// A pixel's depth is bits_per_pixel times planes, while line_bytes counts one plane's row only.
// EGA's 640 pixels at one bit fill 80 bytes in each of four planes, and MCGA's 320 pixels at eight
// bits fill 320.
struct PcxCase {
  VideoMode mode;
  int bits_per_pixel, planes, line_bytes;
  // For 720x348, 2160:1392 reduces to 45:29. Twice 29 is 58, still below 72, so the factor is 3
  // and the pair is 135 and 87.
  int horizontal_dpi, vertical_dpi;  // 3W:4H reduced, times the least whole number giving both >= 72
};
constexpr PcxCase kCases[] = {
    {VideoMode::hercules_720x348, 1, 1, 90, 135, 87},  // 45:29 x 3
    {VideoMode::cga_640x200, 1, 1, 80, 180, 75},       // 12:5 x 15
    {VideoMode::ega_640x350, 1, 4, 80, 144, 105},      // 48:35 x 3
    {VideoMode::vga_640x480, 1, 4, 80, 72, 72},        // 1:1 x 72
    {VideoMode::mcga_320x200, 8, 1, 320, 90, 75},      // 6:5 x 15
};

// Both bytes widen to int before the shift, so the result runs from 0 to 65535 and is never
// negative. It reads at + 1 without a check, so the caller must have made sure of the size.
int Le16(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// The file is named after the mode's entry in the screen table. The lookup's result is
// dereferenced unchecked, so the mode must be one that has a screen.
std::string WritePcx(const std::vector<uint8_t>& bytes, const std::string& dir, VideoMode mode) {
  const std::string path = dir + "/" + std::string(FindScreenOfMode(mode)->name) + ".pcx";
  testing::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

::testing::AssertionResult ShowsTheScreen(const RgbPicture& picture, const VideoAdapter& adapter) {
  // The size is compared first because the loops below index the picture by the adapter's width
  // and height.
  if (picture.width != adapter.width_px || picture.height != adapter.height_px)
    return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height;
  for (int y = 0; y < adapter.height_px; ++y)
    for (int x = 0; x < adapter.width_px; ++x) {
      // Memory is read as one colour number per pixel, row after row with no padding, and
      // ShownColor turns the number into the RGB value a reader should give.
      const int n = adapter.memory[static_cast<size_t>(y) * adapter.width_px + x];
      if (picture.at(x, y) != ShownColor(adapter, n))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " of colour " << n;
    }
  // Reached only when each pixel matched; the first mismatch returns at once, so a wrong picture
  // gives one message and not thousands.
  return ::testing::AssertionSuccess();
}

TEST(ExportPcx, HeaderOfEachScreen) {
  for (const PcxCase& c : kCases) {
    const VideoAdapter adapter = PaintedScreen(c.mode);
    const std::vector<uint8_t> pcx = ScreenPcx(adapter);
    SCOPED_TRACE(adapter.width_px);
    // An assertion that ends the test, since the checks below index bytes up to 127.
    ASSERT_GE(pcx.size(), 128u);
    EXPECT_EQ(pcx[0], 0x0A);
    EXPECT_EQ(pcx[1], 5);  // version
    EXPECT_EQ(pcx[2], 1);  // run-length encoded
    EXPECT_EQ(pcx[3], c.bits_per_pixel);
    EXPECT_EQ(Le16(pcx, 4), 0);
    EXPECT_EQ(Le16(pcx, 6), 0);
    // The window's corners are inclusive, so the last column and row are stored, not the size: 639
    // and 479 for a 640x480 screen.
    EXPECT_EQ(Le16(pcx, 8), adapter.width_px - 1);
    EXPECT_EQ(Le16(pcx, 10), adapter.height_px - 1);
    // The resolution is checked against the table and then by cross-multiplying in whole numbers,
    // which needs no rounding: for Hercules 3 x 720 x 87 and 4 x 348 x 135 are both 187920.
    EXPECT_EQ(Le16(pcx, 12), c.horizontal_dpi);
    EXPECT_EQ(Le16(pcx, 14), c.vertical_dpi);
    // Shown 4:3: the width in inches over the height in inches.
    EXPECT_EQ(3 * adapter.width_px * c.vertical_dpi, 4 * adapter.height_px * c.horizontal_dpi);
    // The header has room for sixteen colours. A 256-colour screen puts its first sixteen here,
    // and a two-colour screen must leave entries 2 to 15 black.
    const int header_colors = adapter.num_colors < 16 ? adapter.num_colors : 16;
    for (int n = 0; n < 16; ++n) {
      const testing::Rgb want = n < header_colors ? ShownColor(adapter, n) : testing::Rgb{0, 0, 0};
      // Entry n starts at byte 16 + 3n, so entry 15 ends at byte 63, just before the byte checked
      // next.
      EXPECT_EQ((testing::Rgb{pcx[16 + 3 * n], pcx[17 + 3 * n], pcx[18 + 3 * n]}), want) << n;
    }
    EXPECT_EQ(pcx[64], 0);
    EXPECT_EQ(pcx[65], c.planes);
    EXPECT_EQ(Le16(pcx, 66), c.line_bytes);
    EXPECT_EQ(Le16(pcx, 68), 1);  // colours
    EXPECT_EQ(Le16(pcx, 70), adapter.width_px);
    EXPECT_EQ(Le16(pcx, 72), adapter.height_px);
    for (size_t i = 74; i < 128; ++i) EXPECT_EQ(pcx[i], 0) << i;
    if (adapter.num_colors == 256) {
      // The full palette is found from the end of the file, as the run-length encoded pixels
      // before it have no fixed length. It takes 256 x 3 = 768 bytes, and its marker byte stands
      // directly before it.
      const size_t palette = pcx.size() - 768;
      EXPECT_EQ(pcx[palette - 1], 0x0C);
      for (int n = 0; n < 256; ++n)
        EXPECT_EQ((testing::Rgb{pcx[palette + 3 * n], pcx[palette + 3 * n + 1], pcx[palette + 3 * n + 2]}),
                  ShownColor(adapter, n))
            << n;
    }
  }
}

// Calls the calculation directly, without a file, so a failure here points at the arithmetic and
// not at how the header is written.
TEST(ExportPcx, ResolutionKeepsTheScreenAtFourToThree) {
  for (const PcxCase& c : kCases) {
    const ScreenFacts& screen = *FindScreenOfMode(c.mode);
    SCOPED_TRACE(screen.name);
    EXPECT_EQ(PcxResolutionOf(screen.width_px, screen.height_px),
              (PcxResolution{static_cast<uint16_t>(c.horizontal_dpi), static_cast<uint16_t>(c.vertical_dpi)}));
  }
}

// netpbm and ImageMagick each decode the file to the colours the screen
// shows. ImageMagick 6 reads a set bit of a one-bit, one-plane file as black
// whatever the header's palette says, where netpbm and the two-colour screens
// these files hold take it as white; so the two-colour files are netpbm's
// alone.
TEST(ExportPcx, IndependentReadersSeeTheScreen) {
  const std::string dir = testing::ScratchDir();
  for (const PcxCase& c : kCases) {
    const VideoAdapter adapter = PaintedScreen(c.mode);
    const std::string path = WritePcx(ScreenPcx(adapter), dir, c.mode);
    SCOPED_TRACE(FindScreenOfMode(c.mode)->name);
    // An expectation, not an assertion, so that the second reader and the remaining screens are
    // still tried after a mismatch.
    EXPECT_TRUE(ShowsTheScreen(ReadPpmFrom("pcxtoppm", {path}), adapter));
    if (adapter.num_colors > 2) {
      // Eight bits a sample are asked for explicitly, and "ppm:-" sends the picture to standard
      // output.
      EXPECT_TRUE(ShowsTheScreen(ReadPpmFrom("convert", {path, "-depth", "8", "ppm:-"}), adapter));
    }
  }
}

TEST(ExportPcx, ImageMagickReadsTheResolution) {
  const std::string dir = testing::ScratchDir();
  for (const PcxCase& c : kCases) {
    SCOPED_TRACE(FindScreenOfMode(c.mode)->name);
    const std::string path = WritePcx(ScreenPcx(PaintedScreen(c.mode)), dir, c.mode);
    const std::string identify = testing::FindProgram("identify");
    ASSERT_FALSE(identify.empty());
    // The output must match the whole text, such as "135 87" for Hercules, so a decimal point, a
    // unit or a line end would fail it.
    const testing::RunResult run = testing::RunProgram(identify, {"-format", "%x %y", path}, {});
    EXPECT_EQ(run.out, std::to_string(c.horizontal_dpi) + " " + std::to_string(c.vertical_dpi));
  }
}

// A default adapter has no graphics screen to write, which must be reported by an exception and
// not by an empty file.
TEST(ExportPcx, NoScreenInTextMode) { EXPECT_THROW(ScreenPcx(VideoAdapter{}), std::invalid_argument); }

}  // namespace
}  // namespace retroview

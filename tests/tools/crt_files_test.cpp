// The files of -o --crt: the screen through the monitor of its mode, read
// back and measured in linear light. The lines of a flat screen are counted
// down a column, the light compared with the flat screen's, a lit pixel's
// glow followed outward and a flat colour's hue checked once the mask is
// averaged away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "render/palette/color_space.h"
#include "support/rgb_fixture.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

DecodedPng ThroughMonitor(const std::string& dir, const std::string& picture, const std::string& mode,
                          std::vector<std::string> options = {}) {
  std::vector<std::string> args = {"-o", "crt.png", "--crt", "-m", mode, "--dither", "none"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(picture);
  const auto run = RunViewerArgs(dir, args);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return ReadRgbPng(dir + "/crt.png");
}

float LightAt(const DecodedPng& png, int x, int y, int channel) {
  return retroview::LinearOfByte()[png.rgb[(size_t(y) * size_t(png.width) + size_t(x)) * 3 + size_t(channel)]];
}

float MeanLight(const DecodedPng& png) {
  double sum = 0;
  for (const uint8_t byte : png.rgb) sum += retroview::LinearOfByte()[byte];
  return float(sum / double(png.rgb.size()));
}

// The light's peaks down a column: every rise followed by a fall, flat
// stretches between them passed over.
int PeaksDown(const DecodedPng& png, int x) {
  int peaks = 0;
  bool rising = false;
  for (int y = 0; y + 1 < png.height; ++y) {
    const float here = LightAt(png, x, y, 1), next = LightAt(png, x, y + 1, 1);
    if (next > here) rising = true;
    if (next < here) {
      if (rising) ++peaks;
      rising = false;
    }
  }
  return peaks;
}

std::string FlatPicture(const std::string& dir, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 640 * 480; ++i) rgb.insert(rgb.end(), {r, g, b});
  WriteFile(dir + "/flat.png", RgbPngBytes(640, 480, rgb));
  return "flat.png";
}

TEST(CrtFiles, LinesShowWhereTheMonitorHadThem) {
  struct Case {
    const char* mode;
    uint8_t grey;         // the flat picture's
    std::string monitor;  // --monitor
    int lines;            // the peaks down a column; 0: not this many
    int not_lines = 0;
  };
  const Case cases[] = {
      {"hercules", 255, "white", 348},    {"hercules", 255, "green", 348},  {"cga", 255, "white", 200},
      {"cga", 255, "amber", 200},         {"cga4-low", 0xAA, "white", 200}, {"ega320", 0xAA, "white", 200},
      {"ega640x200", 0xAA, "white", 200}, {"ega", 0xAA, "white", 350},      {"vga256", 0xAA, "white", 0, 200},
  };
  const std::string dir = ScratchDir();
  const std::string picture = FlatPicture(dir, 0xAA, 0xAA, 0xAA);
  const std::string white = "white.png";
  std::vector<uint8_t> rgb(size_t(640) * 480 * 3, 255);
  WriteFile(dir + "/" + white, RgbPngBytes(640, 480, rgb));
  for (const Case& c : cases) {
    const DecodedPng png = ThroughMonitor(dir, c.grey == 255 ? white : picture, c.mode, {"--monitor", c.monitor});
    ASSERT_EQ(png.width, 1600) << c.mode;
    ASSERT_EQ(png.height, 1200) << c.mode;
    EXPECT_EQ(png.color_type, 2) << c.mode;  // full colour
    for (const int x : {400, 800, 1203}) {
      if (c.lines != 0) {
        EXPECT_EQ(PeaksDown(png, x), c.lines) << c.mode << " " << c.monitor << " at x " << x;
      } else {
        EXPECT_NE(PeaksDown(png, x), c.not_lines) << c.mode << " at x " << x;
      }
    }
  }
}

TEST(CrtFiles, TheLightIsKept) {
  struct Case {
    const char* mode;
    const char* picture;  // a sample landscape of the mode's screen, or a mid-grey
  };
  const Case cases[] = {{"hercules", "sceneherc.rgb"},
                        {"cga", "scenecga.rgb"},
                        {"cga4", "scene320.rgb"},
                        {"ega", "sceneega.rgb"},
                        {"ega320", "scene320.rgb"},
                        {"vga", "scene640.rgb"},
                        {"vga256", "scene320.rgb"},
                        {"svga", "scene640.rgb"},
                        {"vga256", "grey"},
                        {"ega", "grey"},
                        {"cga4-low", "grey"}};
  const std::string dir = ScratchDir();
  const std::string grey = FlatPicture(dir, 0xBC, 0xBC, 0xBC);  // linear 0.5
  for (const Case& c : cases) {
    const std::string picture = std::string(c.picture) == "grey" ? grey : std::string(SAMPLES_DIR) + "/" + c.picture;
    const DecodedPng crt = ThroughMonitor(dir, picture, c.mode);
    const auto flat_run = RunViewerArgs(dir, {"-o", "flat-screen.png", "-m", c.mode, "--dither", "none", picture});
    ASSERT_EQ(flat_run.exit_status, 0) << flat_run.err;
    const DecodedPng flat = ReadRgbPng(dir + "/flat-screen.png");
    const float expected = MeanLight(flat), got = MeanLight(crt);
    EXPECT_NEAR(got / expected, 1.0f, 0.1f) << c.mode << " " << c.picture << ": " << got << " against " << expected;
  }
}

TEST(CrtFiles, ALitPixelsGlowFallsOffWithinAFewLines) {
  // One white pixel in the middle of EGA 320x200, each screen pixel 5x6 of the file.
  const std::string dir = ScratchDir();
  std::vector<uint8_t> rgb(size_t(320) * 200 * 3, 0);
  for (int c = 0; c < 3; ++c) rgb[(size_t(100) * 320 + 160) * 3 + size_t(c)] = 255;
  WriteFile(dir + "/dot.rgb", RgbFile(320, 200, rgb));
  const DecodedPng png = ThroughMonitor(dir, "dot.rgb", "ega320");
  const int cx = 160 * 5 + 2, cy = 100 * 6 + 3;
  const float far = LightAt(png, cx, cy + 200, 1);
  EXPECT_GT(LightAt(png, cx, cy, 1), 0.5f);
  for (const int dx : {-1, 1})
    for (const int dy : {-1, 1}) {
      // Down and across from the pixel's own light, the glow only falls.
      for (int step = 4; step < 60; ++step) {
        EXPECT_LE(LightAt(png, cx, cy + dy * (step + 1), 1), LightAt(png, cx, cy + dy * step, 1)) << dy << " " << step;
        EXPECT_LE(LightAt(png, cx + dx * (step + 1), cy, 1), LightAt(png, cx + dx * step, cy, 1)) << dx << " " << step;
      }
      // A line away it still glows; seven lines away nothing is left.
      EXPECT_GT(LightAt(png, cx, cy + dy * 6, 1), far + 0.001f);
      EXPECT_NEAR(LightAt(png, cx, cy + dy * 42, 1), far, 0.002f);
      EXPECT_NEAR(LightAt(png, cx + dx * 42, cy, 1), far, 0.002f);
    }
}

float HueDegrees(const retroview::Linear& c) {
  const retroview::Lab lab = retroview::OklabOf(c);
  return float(std::atan2(lab.b, lab.a) * 180.0 / M_PI);
}

TEST(CrtFiles, AFlatColourKeepsItsHue) {
  struct Case {
    const char* mode;
    uint8_t r, g, b;   // an adapter colour of the mode, so that the screen is flat
    const char* size;  // large enough for the mask to be drawn
    int triad_px;      // the mask's triad in the file, about
  };
  const Case cases[] = {{"ega320", 0xAA, 0x55, 0x00, "2400x1800", 4},
                        {"cga4", 0xFF, 0x55, 0xFF, "2400x1800", 4},
                        {"ega", 0x55, 0x55, 0xFF, "2800x2100", 4},
                        {"svga", 0x20, 0xC0, 0x60, "3200x2400", 3}};
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    const std::string picture = FlatPicture(dir, c.r, c.g, c.b);
    const DecodedPng png = ThroughMonitor(dir, picture, c.mode, {"--crt-size", c.size});
    const uint8_t bytes[3] = {c.r, c.g, c.b};
    const float expected = HueDegrees(retroview::LinearOf(bytes));
    // Blurred at the mask's scale: blocks of four triads by a few lines, here and there.
    const int block_w = 4 * c.triad_px, block_h = png.height / 50;
    for (const double fx : {0.3, 0.5, 0.7})
      for (const double fy : {0.3, 0.5, 0.7}) {
        const int x0 = int(fx * png.width), y0 = int(fy * png.height);
        retroview::Linear sum;
        for (int y = y0; y < y0 + block_h; ++y)
          for (int x = x0; x < x0 + block_w; ++x) {
            sum.r += LightAt(png, x, y, 0);
            sum.g += LightAt(png, x, y, 1);
            sum.b += LightAt(png, x, y, 2);
          }
        float off = std::abs(HueDegrees(sum) - expected);
        off = std::min(off, 360 - off);
        EXPECT_LT(off, 4.0f) << c.mode << " at " << fx << ", " << fy;
      }
  }
}

TEST(CrtFiles, SizesAndRefusals) {
  const std::string dir = ScratchDir();
  const std::string picture = FlatPicture(dir, 0x80, 0x80, 0x80);
  // --scale's size: VGA 320x200 in 5x6 blocks twice over.
  EXPECT_EQ(ThroughMonitor(dir, picture, "vga256", {"--scale", "2"}).width, 3200);
  const DecodedPng sized = ThroughMonitor(dir, picture, "ega", {"--crt-size", "800x600"});
  EXPECT_EQ(sized.width, 800);
  EXPECT_EQ(sized.height, 600);
  EXPECT_EQ(ThroughMonitor(dir, picture, "cga", {"--crt-curved"}).width, 1600);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-o", "x.pcx", "--crt", picture},
                                               {"-o", "x.png", "--crt-size", "800x600", picture},
                                               {"-o", "x.png", "--crt", "--crt-size", "800", picture},
                                               {"-o", "x.png", "--crt", "--crt-size", "9x9", picture}}) {
    const auto run = RunViewerArgs(dir, args);
    EXPECT_EQ(run.exit_status, 2) << args[1] << " " << args[2];
    EXPECT_FALSE(run.err.empty());
  }
}

}  // namespace
}  // namespace rgbconv_testing

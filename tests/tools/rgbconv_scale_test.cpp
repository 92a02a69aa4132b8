// rgbconv's --fit and --size: the sizes a picture is given, and how its
// pixels are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/sanitizers.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

struct Screen {
  const char* mode;
  int width, height;
};
const Screen kScreens[] = {
    {"hercules", 720, 348}, {"cga", 640, 200}, {"ega", 640, 350}, {"vga", 640, 480}, {"vga256", 320, 200}};

RgbPicture Convert(const std::string& dir, const std::vector<std::string>& args) {
  const auto run = RunRgbconv(dir, args);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return ParseRgbFile(ReadFile(dir + "/" + args.back()));
}

std::vector<uint8_t> Solid(int width, int height, uint8_t value) {
  return std::vector<uint8_t>(size_t(width) * size_t(height) * 3, value);
}

// Each mode's screen is 4:3, so one of its pixels is 4/W wide and 3/H tall;
// a fitted picture must show the source's shape and touch two opposite edges
// of the screen.
TEST(RgbconvFit, EachModeGivesTheSizeThatKeepsTheShape) {
  struct Case {
    int source_width, source_height;
    const char* mode;
    int width, height;
  };
  const Case cases[] = {
      // A 4:3 picture fills every screen.
      {64, 48, "hercules", 720, 348},
      {64, 48, "cga", 640, 200},
      {64, 48, "ega", 640, 350},
      {64, 48, "vga", 640, 480},
      {64, 48, "vga256", 320, 200},
      // A square one takes the full height and 3/4 of the screen's width.
      {30, 30, "hercules", 540, 348},
      {30, 30, "cga", 480, 200},
      {30, 30, "ega", 480, 350},
      {30, 30, "vga", 480, 480},
      {30, 30, "vga256", 240, 200},
      // 2:1 takes the full width and 2/3 of the height (rounded).
      {100, 50, "hercules", 720, 232},
      {100, 50, "cga", 640, 133},
      {100, 50, "ega", 640, 233},
      {100, 50, "vga", 640, 320},
      {100, 50, "vga256", 320, 133},
      // 1:2 upright takes the full height and 3/8 of the width.
      {30, 60, "hercules", 270, 348},
      {30, 60, "cga", 240, 200},
      {30, 60, "ega", 240, 350},
      {30, 60, "vga", 240, 480},
      {30, 60, "vga256", 120, 200},
  };
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source_width) + "x" + std::to_string(c.source_height) + " --fit " + c.mode);
    WriteFile(dir + "/in.rgb", RgbFile(c.source_width, c.source_height, Solid(c.source_width, c.source_height, 90)));
    const RgbPicture out = Convert(dir, {"--fit", c.mode, "in.rgb", "out.rgb"});
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);

    const Screen& screen = *std::find_if(std::begin(kScreens), std::end(kScreens),
                                         [&c](const Screen& s) { return std::string(s.mode) == c.mode; });
    EXPECT_TRUE(out.width == screen.width || out.height == screen.height);
    EXPECT_LE(out.width, screen.width);
    EXPECT_LE(out.height, screen.height);
    // On the screen, width / height = source width / source height, to
    // within the one pixel lost to rounding.
    const double shown_aspect = double(c.source_width) / c.source_height;
    const double width_for_height = out.height * shown_aspect * 3.0 * screen.width / (4.0 * screen.height);
    const double height_for_width = out.width / shown_aspect * 4.0 * screen.height / (3.0 * screen.width);
    EXPECT_TRUE(std::abs(out.width - width_for_height) <= 1 || std::abs(out.height - height_for_width) <= 1)
        << out.width << "x" << out.height;
    EXPECT_EQ(out.rgb, Solid(out.width, out.height, 90));  // a flat picture stays flat
  }
}

// --pad lays the fitted picture on black at the screen's full size, centred:
// the margin is split in two, an odd pixel going to the right or bottom.
TEST(RgbconvPad, FittedPictureIsCentredOnBlackAtTheScreensSize) {
  struct Case {
    int source_width, source_height;
    const char* mode;
    int left, top;  // of the fitted picture on the screen
  };
  const Case cases[] = {
      {100, 50, "cga", 0, 33},       // 640x133 on 640x200: 67 rows of margin, 34 below
      {100, 50, "vga", 0, 80},       // 640x320 on 640x480
      {5, 7, "ega", 148, 0},         // 343x350 on 640x350: 297 columns of margin, 149 right
      {30, 60, "hercules", 225, 0},  // 270x348 on 720x348
      {30, 60, "vga256", 100, 0},    // 120x200 on 320x200
      {64, 48, "vga", 0, 0},         // 4:3 fills the screen: nothing to pad
  };
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source_width) + "x" + std::to_string(c.source_height) + " --fit " + c.mode);
    std::vector<uint8_t> source;
    for (int i = 0; i < c.source_width * c.source_height * 3; ++i) source.push_back(uint8_t(40 + i % 200));
    WriteFile(dir + "/in.png", RgbPngBytes(c.source_width, c.source_height, source));
    const RgbPicture fitted = Convert(dir, {"--fit", c.mode, "in.png", "fitted.rgb"});
    const RgbPicture padded = Convert(dir, {"--fit", c.mode, "--pad", "in.png", "padded.rgb"});
    const Screen& screen = *std::find_if(std::begin(kScreens), std::end(kScreens),
                                         [&c](const Screen& s) { return std::string(s.mode) == c.mode; });
    ASSERT_EQ(padded.width, screen.width);
    ASSERT_EQ(padded.height, screen.height);
    EXPECT_EQ(screen.width - fitted.width - c.left, c.left + (screen.width - fitted.width) % 2);
    EXPECT_EQ(screen.height - fitted.height - c.top, c.top + (screen.height - fitted.height) % 2);
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        const bool inside = x >= c.left && x < c.left + fitted.width && y >= c.top && y < c.top + fitted.height;
        for (int channel = 0; channel < 3; ++channel) {
          const uint8_t expected =
              inside ? fitted.rgb[size_t(((y - c.top) * fitted.width + (x - c.left)) * 3 + channel)] : 0;
          ASSERT_EQ(padded.rgb[size_t((y * screen.width + x) * 3 + channel)], expected) << x << "," << y;
        }
      }
    }
  }
}

// --cover scales the picture to the least size that covers the screen with
// its shape kept, worked out as --fit's size with the other side held to the
// screen's, and crops it about its centre: the screen is that size's middle,
// as --size makes it, the odd pixel cut on the right or the bottom.
TEST(RgbconvCover, ThePictureCoversTheScreenCroppedAboutItsCentre) {
  struct Case {
    int source_width, source_height;
    const char* mode;
    int cover_width, cover_height;
  };
  const Case cases[] = {
      {100, 50, "vga", 960, 480},      // 3 * 640 * 100 / (4 * 50): 320 columns cut, 160 each side
      {100, 50, "cga", 960, 200},      // the same width: the shape on the tube does not hang on the rows
      {5, 7, "ega", 640, 653},         // 4 * 350 * 7 / (3 * 5) = 653.3: 13 rows cut, 7 below
      {30, 60, "vga256", 320, 533},    // 4 * 200 * 60 / (3 * 30) = 533.3
      {64, 48, "hercules", 720, 348},  // 4:3 fills the screen: nothing to cut
  };
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source_width) + "x" + std::to_string(c.source_height) + " --cover " + c.mode);
    std::vector<uint8_t> source;
    for (int i = 0; i < c.source_width * c.source_height * 3; ++i) source.push_back(uint8_t(40 + i % 200));
    WriteFile(dir + "/in.png", RgbPngBytes(c.source_width, c.source_height, source));
    const std::string size = std::to_string(c.cover_width) + "x" + std::to_string(c.cover_height);
    const RgbPicture whole = Convert(dir, {"--size", size, "in.png", "whole.rgb"});
    const Screen& screen = *std::find_if(std::begin(kScreens), std::end(kScreens),
                                         [&c](const Screen& s) { return std::string(s.mode) == c.mode; });
    const int left = (c.cover_width - screen.width) / 2, top = (c.cover_height - screen.height) / 2;
    for (const bool pad : {false, true}) {
      std::vector<std::string> args = {"--fit", c.mode, "--cover", "in.png", "cover.rgb"};
      if (pad) args.insert(args.begin(), "--pad");
      const RgbPicture cover = Convert(dir, args);
      ASSERT_EQ(cover.width, screen.width);
      ASSERT_EQ(cover.height, screen.height);
      for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
          for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(cover.rgb[size_t((y * screen.width + x) * 3 + channel)],
                      whole.rgb[size_t(((y + top) * c.cover_width + x + left) * 3 + channel)])
                << x << "," << y;
    }
  }
  const auto alone = RunRgbconv(dir, {"--cover", "in.png", "out.rgb"});
  EXPECT_EQ(alone.exit_status, 2);
  EXPECT_EQ(alone.err, "rgbconv: --cover needs --fit (try 'rgbconv --help')\n");
}

TEST(RgbconvScale, APictureWithoutPixelsIsRefusedForFittingAndSizing) {
  const std::string dir = ScratchDir();
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
    WriteFile(dir + "/empty.rgb", RgbFile(width, height, {}));
    for (const std::vector<std::string>& scaling :
         {std::vector<std::string>{"--fit", "vga"}, std::vector<std::string>{"--fit", "cga", "--pad"},
          std::vector<std::string>{"--size", "4x4"}}) {
      std::vector<std::string> args = scaling;
      args.insert(args.end(), {"empty.rgb", "out.rgb"});
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + scaling[0] + " " + scaling[1]);
      const auto run = RunRgbconv(dir, args);
      EXPECT_EQ(run.term_signal, 0);
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(run.err, "rgbconv: empty.rgb: has no pixels to scale (" + std::to_string(width) + "x" +
                             std::to_string(height) + ")\n");
      EXPECT_EQ(Listing(dir), std::vector<std::string>{"empty.rgb"});
    }
  }
}

// Shrinking takes the picture a few rows at a time: a 6000x4000 picture,
// 72 MB decoded, is fitted within 48 MB for the formats that can be read
// row by row. (Not under the sanitizers, whose own book-keeping dwarfs it.)
TEST(RgbconvFit, ShrinkingALargePictureHoldsFarLessThanThePicture) {
  if (retroview::testing::kUnderAddressSanitizer) GTEST_SKIP() << "memory is not measured under AddressSanitizer";
  const std::string dir = ScratchDir();
  {
    // Made and let go before rgbconv runs: the memory a child holds counts
    // from the fork, which shares this process's memory until it starts.
    constexpr int kWidth = 6000, kHeight = 4000;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i % 7919) * 31 + i / 18000);
    std::string ppm = "P6\n6000 4000\n255\n";
    ppm.append(pixels.begin(), pixels.end());
    WriteFile(dir + "/big.ppm", ppm);
    WriteFile(dir + "/big.png", RgbPngBytes(kWidth, kHeight, pixels));
    JpegFixture jpeg;
    jpeg.width = kWidth;
    jpeg.height = kHeight;
    jpeg.samples = std::move(pixels);
    jpeg.quality = 90;
    WriteFile(dir + "/big.jpg", JpegBytes(jpeg));
  }
  for (const char* name : {"big.ppm", "big.png", "big.jpg"}) {
    SCOPED_TRACE(name);
    const auto run = RunRgbconv(dir, {"--fit", "vga", name, "out.rgb"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_LT(run.peak_rss_kib, 48 * 1000) << "KiB";
  }
}

TEST(RgbconvFit, BigPhotoIsShrunkByAveraging) {
  // A one-pixel checkerboard of 0 and 200 shrunk to half size averages to
  // 100 everywhere; picking pixels would give 0 or 200.
  const std::string dir = ScratchDir();
  std::vector<uint8_t> board;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 1280; ++x)
      for (int c = 0; c < 3; ++c) board.push_back((x + y) % 2 ? 200 : 0);
  WriteFile(dir + "/board.png", RgbPngBytes(1280, 960, board));
  const RgbPicture out = Convert(dir, {"--fit-light", "srgb", "--fit", "vga", "board.png", "out.rgb"});
  EXPECT_EQ(out.width, 640);
  EXPECT_EQ(out.height, 480);
  EXPECT_EQ(out.rgb, Solid(640, 480, 100));
}

TEST(RgbconvSize, ShrinkingAveragesTheCoveredPixels) {
  const std::string dir = ScratchDir();
  // 4x4 in 2x2 blocks, each block a different mix of values per channel:
  // each output pixel is the plain average of its block.
  std::vector<uint8_t> blocks(4 * 4 * 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) blocks[size_t((y * 4 + x) * 3 + c)] = uint8_t(10 * (x + 1) + 40 * y + 7 * c);
  WriteFile(dir + "/blocks.rgb", RgbFile(4, 4, blocks));
  const RgbPicture half = Convert(dir, {"--fit-light", "srgb", "--size", "2x2", "blocks.rgb", "half.rgb"});
  ASSERT_EQ(half.rgb.size(), 12u);
  for (int by = 0; by < 2; ++by) {
    for (int bx = 0; bx < 2; ++bx) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int y = 2 * by; y < 2 * by + 2; ++y)
          for (int x = 2 * bx; x < 2 * bx + 2; ++x) sum += blocks[size_t((y * 4 + x) * 3 + c)];
        EXPECT_EQ(half.rgb[size_t((by * 2 + bx) * 3 + c)], sum / 4) << bx << "," << by << " channel " << c;
      }
    }
  }

  // Three pixels into two: each output pixel covers one and a half source
  // pixels, the middle one shared half and half.
  WriteFile(dir + "/three.rgb", RgbFile(3, 1, {30, 30, 30, 60, 60, 60, 90, 90, 90}));
  const RgbPicture two = Convert(dir, {"--fit-light", "srgb", "--size", "2x1", "three.rgb", "two.rgb"});
  const double left = (30 * 1.0 + 60 * 0.5) / 1.5, right = (60 * 0.5 + 90 * 1.0) / 1.5;
  EXPECT_EQ(two.rgb, (std::vector<uint8_t>{uint8_t(left), uint8_t(left), uint8_t(left), uint8_t(right), uint8_t(right),
                                           uint8_t(right)}));

  // Shrinking one way and not the other: 4x1 to 1x1 is the mean of the row.
  WriteFile(dir + "/row.rgb", RgbFile(4, 1, {0, 0, 0, 40, 40, 40, 80, 80, 80, 120, 120, 120}));
  EXPECT_EQ(Convert(dir, {"--fit-light", "srgb", "--size=1x1", "row.rgb", "one.rgb"}).rgb,
            (std::vector<uint8_t>{60, 60, 60}));
}

TEST(RgbconvSize, EnlargingIsBilinearAndTheSameSizeChangesNothing) {
  const std::string dir = ScratchDir();
  // Two pixels, 0 and 200, made four: output pixel centres fall at source
  // positions (i + 0.5) / 2 - 0.5 = -0.25, 0.25, 0.75, 1.25; those outside the
  // source take the edge pixel.
  WriteFile(dir + "/two.rgb", RgbFile(2, 1, {0, 0, 0, 200, 200, 200}));
  const RgbPicture four = Convert(dir, {"--fit-light", "srgb", "--size", "4x1", "two.rgb", "four.rgb"});
  std::vector<uint8_t> expected;
  for (double position : {-0.25, 0.25, 0.75, 1.25}) {
    const double t = std::clamp(position, 0.0, 1.0);
    for (int c = 0; c < 3; ++c) expected.push_back(uint8_t(std::lround(200 * t)));
  }
  EXPECT_EQ(four.rgb, expected);

  // Down as well as across.
  const RgbPicture tall = Convert(dir, {"--fit-light", "srgb", "--size", "2x3", "two.rgb", "tall.rgb"});
  EXPECT_EQ(tall.height, 3);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(tall.rgb[size_t(y * 6)], 0);
    EXPECT_EQ(tall.rgb[size_t(y * 6 + 3)], 200);
  }

  std::vector<uint8_t> pattern;
  for (int i = 0; i < 5 * 3 * 3; ++i) pattern.push_back(uint8_t(i * 41));
  WriteFile(dir + "/same.rgb", RgbFile(5, 3, pattern));
  EXPECT_EQ(Convert(dir, {"--fit-light", "srgb", "--size", "5x3", "same.rgb", "out.rgb"}).rgb, pattern);
}

// Area averages of noise at sizes whose borders fall inside source pixels
// both ways, against the rule worked out here: every output pixel the sum of
// its source pixels' samples, each weighted by the area it covers (in units
// of 1/output of a source pixel, so whole numbers), divided by the total area
// and rounded half up. In linear light a sample is round(65535 * light) of
// the byte, and the average goes back to the byte nearest its light.
TEST(RgbconvSize, ShrinkingIsTheExactAreaAverageAtAnySize) {
  const auto linear_word = [](int byte) {
    const double c = byte / 255.0;
    return std::lround(65535 * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)));
  };
  const auto byte_of_word = [](long long word) {
    const double linear = double(word) / 65535;
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
  };
  // The share of source pixel j in output pixel i, along one axis.
  const auto overlap = [](long long i, long long j, long long source, long long output) {
    return std::max(0LL, std::min((i + 1) * source, (j + 1) * output) - std::max(i * source, j * output));
  };
  struct Case {
    int source_width, source_height, width, height;
  };
  const Case cases[] = {{7, 5, 3, 2},     {5, 5, 5, 4},   {5, 5, 4, 5},     {33, 71, 32, 70},
                        {300, 20, 7, 20}, {97, 3, 96, 1}, {64, 64, 64, 64}, {1, 9, 1, 2}};
  const std::string dir = ScratchDir();
  uint32_t seed = 12345;
  for (const Case& c : cases) {
    std::vector<uint8_t> noise(size_t(c.source_width) * size_t(c.source_height) * 3);
    for (uint8_t& value : noise) value = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
    WriteFile(dir + "/noise.rgb", RgbFile(c.source_width, c.source_height, noise));
    for (const bool linear : {true, false}) {
      SCOPED_TRACE(std::to_string(c.source_width) + "x" + std::to_string(c.source_height) + " to " +
                   std::to_string(c.width) + "x" + std::to_string(c.height) + (linear ? " linear" : " srgb"));
      const RgbPicture out =
          Convert(dir, {"--fit-light", linear ? "linear" : "srgb", "--size",
                        std::to_string(c.width) + "x" + std::to_string(c.height), "noise.rgb", "out.rgb"});
      std::vector<uint8_t> expected;
      const long long area = (long long)c.source_width * c.source_height;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          for (size_t channel = 0; channel < 3; ++channel) {
            long long sum = 0;
            for (int sy = 0; sy < c.source_height; ++sy) {
              const long long down = overlap(y, sy, c.source_height, c.height);
              for (int sx = 0; down != 0 && sx < c.source_width; ++sx) {
                const uint8_t byte = noise[(size_t(sy) * size_t(c.source_width) + size_t(sx)) * 3 + channel];
                sum += overlap(x, sx, c.source_width, c.width) * down * (linear ? linear_word(byte) : byte);
              }
            }
            const long long average = (2 * sum + area) / (2 * area);
            expected.push_back(linear ? byte_of_word(average) : uint8_t(average));
          }
      EXPECT_EQ(out.rgb, expected);
    }
  }
}

// Black and white averaged: as linear light, half of white's light is byte
// 188 (1.055 * 0.5^(1/2.4) - 0.055 = 0.7354); as stored values, 127.5
// rounded up to 128. Linear is the default, of --size and --fit alike.
TEST(RgbconvFitLight, AveragesAsLightUnlessAskedForTheStoredValues) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pair.rgb", RgbFile(2, 1, {0, 0, 0, 255, 255, 255}));
  struct Case {
    std::vector<std::string> light;
    uint8_t average;
  };
  for (const Case& c : {Case{{}, 188}, Case{{"--fit-light", "linear"}, 188}, Case{{"--fit-light", "srgb"}, 128}}) {
    SCOPED_TRACE(c.light.empty() ? "default" : c.light[1]);
    std::vector<std::string> args = {"--size", "1x1"};
    args.insert(args.end(), c.light.begin(), c.light.end());
    args.insert(args.end(), {"pair.rgb", "one.rgb"});
    EXPECT_EQ(Convert(dir, args).rgb, (std::vector<uint8_t>{c.average, c.average, c.average}));
  }
  const auto run = RunRgbconv(dir, {"--fit-light", "dim", "--size", "1x1", "pair.rgb", "one.rgb"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("--fit-light: unknown light 'dim'; use linear or srgb"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace rgbconv_testing

// The sample pictures made at build time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "format/screens.h"
#include "picture_fixtures.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ScratchDir;

struct Sample {
  std::string screen;  // the part of the file name after "card" / "scene"
  retroview::Screen drawn_for;
  int width() const { return retroview::FactsOf(drawn_for).width_px; }
  int height() const { return retroview::FactsOf(drawn_for).height_px; }
};
const Sample kSamples[] = {{"640", retroview::Screen::vga},
                           {"320", retroview::Screen::vga256},
                           {"ega", retroview::Screen::ega},
                           {"cga", retroview::Screen::cga},
                           {"herc", retroview::Screen::hercules}};

std::array<int, 3> PixelAt(const RgbPicture& picture, int x, int y) {
  const size_t i = size_t(y * picture.width + x) * 3;
  return {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
}

RgbPicture LoadSample(const std::string& name) {
  const std::string bytes = ReadFile(std::string(SAMPLES_DIR) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return ParseRgbFile(bytes);
}

// The pixel at a point given in screen units (4 across, 3 down).
std::array<int, 3> AtScreenPoint(const RgbPicture& picture, double x, double y) {
  return PixelAt(picture, int(x / 4 * picture.width), int(y / 3 * picture.height));
}

TEST(Samples, TestCardsShowBarsRampAndARoundCircle) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE("card" + sample.screen);
    const RgbPicture card = LoadSample("card" + sample.screen + ".rgb");
    ASSERT_EQ(card.width, sample.width());
    ASSERT_EQ(card.height, sample.height());

    // Eight bars of full colour across the upper band, away from the circle.
    const std::array<int, 3> bars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                       {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AtScreenPoint(card, 0.25 + 3.5 * (i + 0.5) / 8, 0.4), bars[i]) << i;
    // Sixteen grey steps below them run evenly from black to white: step k
    // is k fifteenths of full, 17 k. Looked at near the band's foot, where
    // the circle's ring passes clear of the steps' middles.
    for (int k = 0; k < 16; ++k) {
      const int grey = 17 * k;
      EXPECT_EQ(AtScreenPoint(card, 0.25 + 3.5 * (k + 0.5) / 16, 0.97), (std::array<int, 3>{grey, grey, grey}))
          << "grey step " << k;
    }

    // The circle's ring crosses the centre row and the centre column at the
    // same distance from the centre, measured on the 4:3 screen.
    // The ring's core is white, which nothing else near those two lines is.
    const auto white = [&card](int x, int y) {
      const auto p = PixelAt(card, x, y);
      return p[0] >= 230 && p[1] >= 230 && p[2] >= 230;
    };
    const int cy = card.height / 2, cx = card.width / 2;
    int top = -1;
    for (int y = 0; y < cy && top < 0; ++y)
      if (white(cx, y)) top = y;
    int left = -1;
    for (int x = int(0.3 / 4 * card.width); x < cx && left < 0; ++x)
      if (white(x, cy)) left = x;
    ASSERT_GE(top, 0);
    ASSERT_GE(left, 0);
    const double radius_down = (cy - top) * 3.0 / card.height;
    const double radius_across = (cx - left) * 4.0 / card.width;
    EXPECT_NEAR(radius_down, radius_across, 2 * 4.0 / card.width + 2 * 3.0 / card.height)
        << "down " << radius_down << ", across " << radius_across;
  }
}

TEST(Samples, ScenesAreSmoothWithManyColors) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE("scene" + sample.screen);
    const RgbPicture scene = LoadSample("scene" + sample.screen + ".rgb");
    ASSERT_EQ(scene.width, sample.width());
    ASSERT_EQ(scene.height, sample.height());
    std::set<uint32_t> colors;
    for (size_t i = 0; i + 2 < scene.rgb.size(); i += 3) {
      colors.insert(uint32_t(scene.rgb[i]) << 16 | uint32_t(scene.rgb[i + 1]) << 8 | scene.rgb[i + 2]);
    }
    EXPECT_GT(colors.size(), 10000u);
    // Smooth: in the sky most neighbours differ by a few steps only (twice
    // as many on the half-width screen, where the same sky has fewer pixels).
    const int small_step = sample.drawn_for == retroview::Screen::vga256 ? 12 : 6;
    int small_steps = 0, pairs = 0;
    for (int y = 0; y < scene.height / 4; ++y) {
      for (int x = 0; x + 1 < scene.width; ++x, ++pairs) {
        const auto a = PixelAt(scene, x, y), b = PixelAt(scene, x + 1, y);
        small_steps += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= small_step;
      }
    }
    EXPECT_GT(small_steps, pairs * 9 / 10);
  }
}

TEST(Samples, TheGeneratorWritesEachScreensPicturesWholeAndAlwaysTheSame) {
  const std::string dir = ScratchDir();
  retroview::testing::RunOptions options;
  options.timeout_ms = 120000;
  const auto run = retroview::testing::RunProgram(MAKE_SAMPLES_BINARY, {dir}, options);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // A card and a scene for each of the five screens, and nothing else (no
  // half-written file left behind).
  std::set<std::string> expected, written;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) written.insert(entry.path().filename());
  for (const Sample& sample : kSamples) {
    for (const char* kind : {"card", "scene"}) {
      const std::string name = kind + sample.screen + ".rgb";
      expected.insert(name);
      SCOPED_TRACE(name);
      // The header gives the screen's size and exactly its pixels follow.
      const RgbPicture picture = ParseRgbFile(ReadFile(dir + "/" + name));
      EXPECT_EQ(picture.width, sample.width());
      EXPECT_EQ(picture.height, sample.height());
      // Nothing random: the pictures checked above, drawn at build time,
      // are these.
      EXPECT_EQ(ReadFile(dir + "/" + name), ReadFile(std::string(SAMPLES_DIR) + "/" + name));
    }
  }
  EXPECT_EQ(written, expected);
}

TEST(Samples, AGeneratorThatCannotWriteLeavesNoHalfPicture) {
  // A directory stands where the first picture should go: its bytes are
  // drawn and written aside, but cannot take the picture's name.
  const std::string dir = ScratchDir();
  std::filesystem::create_directory(dir + "/card640.rgb");
  const auto run = retroview::testing::RunProgram(MAKE_SAMPLES_BINARY, {dir}, {});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "make_samples: cannot write the samples into " + dir + "\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "card640.rgb");
  // Without a directory it says how it is called.
  const auto usage = retroview::testing::RunProgram(MAKE_SAMPLES_BINARY, {}, {});
  EXPECT_EQ(usage.exit_status, 2);
  EXPECT_EQ(usage.err, "usage: make_samples DIRECTORY\n");
}

}  // namespace
}  // namespace rgbconv_testing

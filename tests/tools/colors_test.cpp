// The command line's own looks, run as a user runs it: the palette chosen for
// the picture, the other dithers, the adjustments, and the exports that carry
// the chosen colours.
#include <gtest/gtest.h>

#include <filesystem>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/external_reader.h"
#include "support/png_file.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::IndexedPng;
using retroview::testing::ReadFile;
using retroview::testing::ReadIndexedPng;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

RunResult RunHeadless(const std::string& dir, const std::vector<std::string>& args) {
  return RunViewerArgs(dir, args, {{"RETROVIEW_DISPLAY", "none"}});
}

// A 4:3 field of many muted greens (each pixel its own shade) with a red
// patch of 3 % of it at columns 200..247, rows 100..139.
std::vector<uint8_t> FieldWithRedPatch() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool patch = x >= 200 && x < 248 && y >= 100 && y < 140;
      const int shade = (x * 7 + y * 13) % 50;
      if (patch)
        rgb.insert(rgb.end(), {225, 25, 35});
      else
        rgb.insert(rgb.end(), {uint8_t(70 + shade), uint8_t(100 + shade), uint8_t(60 + shade / 2)});
    }
  return rgb;
}

bool Reddish(const retroview::testing::Rgb& c) { return c[0] >= 150 && c[0] > 2 * c[1] && c[0] > 2 * c[2]; }

TEST(Colors, TheDefaultPaletteKeepsASmallStronglyColouredArea) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/field.png", RgbPngBytes(320, 240, FieldWithRedPatch()));
  for (const char* mode_name : {"vga256", "vga", "ega"}) {
    SCOPED_TRACE(mode_name);
    const auto run = RunHeadless(dir, {"-m", mode_name, "-o", "screen.png", "field.png"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng screen = ReadIndexedPng(dir + "/screen.png");
    // The patch's middle on this screen, which the 4:3 picture fills whole.
    const int x0 = 210 * screen.width / 320, x1 = 238 * screen.width / 320;
    const int y0 = 108 * screen.height / 240, y1 = 132 * screen.height / 240;
    int red = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) red += Reddish(screen.color_at(x, y)) ? 1 : 0;
    // Mostly: on the EGA this red lies between its reds, and the dither mixes
    // it from them and from a darker colour.
    EXPECT_GT(red, all * 3 / 4) << red << " of " << all;
    int red_elsewhere = 0;
    for (int y = 0; y < 80 * screen.height / 240; ++y)
      for (int x = 0; x < screen.width; ++x) red_elsewhere += Reddish(screen.color_at(x, y)) ? 1 : 0;
    EXPECT_EQ(red_elsewhere, 0);
  }
}

// A 6-bit DAC level as the screen shows it: 63 is 255.
uint8_t Widened(uint8_t level) { return uint8_t(level << 2 | level >> 4); }

// The rule of the EGA's colour values: bits 5/4/3 a third of red/green/blue,
// bits 2/1/0 two thirds.
retroview::testing::Rgb EgaRgb(uint8_t value) {
  auto channel = [value](int third, int two_thirds) {
    return uint8_t(0x55 * ((value >> third) & 1) + 0xAA * ((value >> two_thirds) & 1));
  };
  return {channel(5, 2), channel(4, 1), channel(3, 0)};
}

// Every entry lies in the adapter's colour space, and the PNG, the PCX, the
// palette file and the video memory's colour registers all carry it exactly.
TEST(Colors, ChosenColoursLieInTheAdaptersSpaceAndEveryExportCarriesThem) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(96, 72, Pattern(96, 72, 5)));
  for (const char* mode_name : {"vga", "ega", "vga256"}) {
    SCOPED_TRACE(mode_name);
    const std::string mode(mode_name);
    std::filesystem::remove_all(dir + "/out");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"--format", "vram", "--palette", "hex"}, {"--format", "pcx"}}) {
      std::vector<std::string> all = {"-m", mode, "-o", "out/"};
      all.insert(all.end(), args.begin(), args.end());
      all.push_back("pic.png");
      const auto run = RunHeadless(dir, all);
      ASSERT_EQ(run.exit_status, 0) << run.err;
    }
    const std::string base = dir + "/out/pic." + mode;
    const IndexedPng screen = ReadIndexedPng(base + ".png");
    const size_t colours = mode == "vga256" ? 256 : 16;
    ASSERT_EQ(screen.palette.size(), colours);
    if (mode == "ega") {
      const std::string registers = ReadFile(base + ".palette");
      ASSERT_EQ(registers.size(), 16u);
      for (size_t i = 0; i < 16; ++i) {
        const auto value = uint8_t(registers[i]);
        EXPECT_LE(value, 63) << i;
        EXPECT_EQ(screen.palette[i], EgaRgb(value)) << i;
      }
      EXPECT_FALSE(std::filesystem::exists(base + ".dac"));
    } else {
      // The sixteen-colour VGA's registers name the DAC's first sixteen
      // entries, as a program that loads its own colours sets them.
      if (mode == "vga") {
        const std::string registers = ReadFile(base + ".palette");
        ASSERT_EQ(registers.size(), 16u);
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(uint8_t(registers[i]), i);
      }
      const std::string dac = ReadFile(base + ".dac");
      ASSERT_EQ(dac.size(), 768u);
      for (size_t i = 0; i < colours; ++i) {
        const auto r = uint8_t(dac[3 * i]), g = uint8_t(dac[3 * i + 1]), b = uint8_t(dac[3 * i + 2]);
        EXPECT_LE(std::max({r, g, b}), 63) << i;
        EXPECT_EQ(screen.palette[i], (retroview::testing::Rgb{Widened(r), Widened(g), Widened(b)})) << i;
      }
    }
    const std::string hex = ReadFile(base + ".hex");
    std::string expected_hex;
    for (const auto& c : screen.palette) {
      char line[8];
      std::snprintf(line, sizeof line, "%02x%02x%02x", c[0], c[1], c[2]);
      expected_hex += std::string(line) + "\n";
    }
    EXPECT_EQ(hex, expected_hex);
    const retroview::testing::RgbPicture pcx = retroview::testing::ReadPpmFrom("pcxtoppm", {base + ".pcx"});
    ASSERT_EQ(pcx.width, screen.width);
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) ASSERT_EQ(pcx.at(x, y), screen.color_at(x, y)) << x << "," << y;
  }
}

// Byte 128 is linear light 0.2159 and Oklab lightness 0.600: diffused, about
// that share of the CGA's pixels is lit; the nearest of black and white is
// white; ordered, the dialogue's luminance 128 * 1000 / 4000 = 32 lights the
// pixels whose threshold is below 32, half of them. The stripe modes keep
// their stripes whatever is asked.
TEST(Colors, EachDitherOnTheTwoColourAndTheStripeModes) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/grey.rgb", RgbFile(640, 200, std::vector<uint8_t>(640 * 200 * 3, 128)));
  struct Case {
    const char* dither;
    double lit;
  };
  for (const Case& c : {Case{"diffusion", 0.2159}, Case{"none", 1.0}, Case{"ordered", 0.5}}) {
    SCOPED_TRACE(c.dither);
    const auto run = RunHeadless(dir, {"-m", "cga", "--dither", c.dither, "-o", "cga.png", "grey.rgb"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng screen = ReadIndexedPng(dir + "/cga.png");
    int lit = 0;
    for (const uint8_t n : screen.pixels) lit += n;
    EXPECT_NEAR(double(lit) / double(screen.pixels.size()), c.lit, 0.005);
  }
  for (const char* mode : {"ega-stripes", "vga-stripes"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(RunHeadless(dir, {"-m", mode, "-o", "ordered.png", "grey.rgb"}).exit_status, 0);
    ASSERT_EQ(RunHeadless(dir, {"-m", mode, "--dither", "diffusion", "-o", "diffused.png", "grey.rgb"}).exit_status, 0);
    EXPECT_TRUE(ReadFile(dir + "/ordered.png") == ReadFile(dir + "/diffused.png"));
  }
}

// A flat (200, 100, 40) halved by --brightness 50 is (100, 50, 20); the
// popularity palette's one colour is its cell (12, 6, 2) doubled into the
// DAC, (24, 12, 4), shown as (97, 48, 16); unadjusted, cell (25, 12, 5) shows
// as (203, 97, 40).
TEST(Colors, AdjustmentsReachTheScreen) {
  const std::string dir = ScratchDir();
  std::vector<uint8_t> flat;
  for (int i = 0; i < 320 * 200; ++i) flat.insert(flat.end(), {200, 100, 40});
  WriteFile(dir + "/flat.rgb", RgbFile(320, 200, flat));
  std::vector<uint8_t> flat_4_3;
  for (int i = 0; i < 320 * 240; ++i) flat_4_3.insert(flat_4_3.end(), {200, 100, 40});
  WriteFile(dir + "/flat.png", RgbPngBytes(320, 240, flat_4_3));
  struct Case {
    std::vector<std::string> options;
    retroview::testing::Rgb shown;
  };
  for (const char* picture : {"flat.rgb", "flat.png"})
    for (const Case& c : {Case{{}, {203, 97, 40}}, Case{{"--brightness", "50"}, {97, 48, 16}}}) {
      SCOPED_TRACE(std::string(picture) + (c.options.empty() ? "" : " halved"));
      std::vector<std::string> args = {"-m", "vga256", "--colors", "popular", "--dither", "none", "-o", "shown.png"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(picture);
      const auto run = RunHeadless(dir, args);
      ASSERT_EQ(run.exit_status, 0) << run.err;
      const IndexedPng screen = ReadIndexedPng(dir + "/shown.png");
      EXPECT_EQ(screen.color_at(0, 0), c.shown);
      EXPECT_EQ(screen.color_at(319, 199), c.shown);
    }
}

TEST(Colors, BadValuesAreRefusedWithWhatTheOptionTakes) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(4, 3, Pattern(4, 3)));
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"--colors", "many"}, "--colors: unknown value 'many'; use best, popular"},
      {{"--dither", "random"}, "--dither: unknown value 'random'; use ordered, diffusion, none"},
      {{"--fit-light", "gamma"}, "--fit-light: unknown value 'gamma'; use linear, srgb"},
      {{"--brightness", "401"}, "--brightness: '401' is not a number from 0 to 400"},
      {{"--saturation", "-5"}, "--saturation: '-5' is not a number from 0 to 400"},
      {{"--gamma", "0"}, "--gamma: '0' is not a gamma from 0.1 to 4 (1 changes nothing)"},
      {{"--gamma", "1.2.3"}, "--gamma: '1.2.3' is not a gamma from 0.1 to 4 (1 changes nothing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "out.png", "pic.png"});
    const auto run = RunHeadless(dir, args);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.png"));
  }
  for (const char* gamma : {"0.1", "2.2", "4"}) {
    SCOPED_TRACE(gamma);
    EXPECT_EQ(RunHeadless(dir, {"--gamma", gamma, "-o", "out.png", "pic.png"}).exit_status, 0);
  }
}

}  // namespace
}  // namespace rgbconv_testing

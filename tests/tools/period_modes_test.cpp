// The command line's modes beyond the dialogue's menu, drawn by the built
// program: CGA's four colours of modes 4 and 5, EGA's 200-line modes and the
// VESA 640x480 mode. Palettes are worked out here from the RGBI lines of the
// monitor; screens are read back from the files the program writes, and the
// video memory images are decoded the way the adapters scan them out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/external_reader.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::FactsOf;
using retroview::FindMode;
using retroview::ModeFacts;
using retroview::testing::IndexedPng;
using retroview::testing::ReadFile;
using retroview::testing::ReadIndexedPng;
using retroview::testing::Rgb;
using retroview::testing::RgbFileBytes;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// A CGA monitor's colour of the RGBI number c (8 intensity, 4 red, 2 green,
// 1 blue): two thirds of full for a colour line, a third for the intensity,
// and the monitor's own brown for 6.
Rgb Rgbi(int c) {
  const int i = (c >> 3) & 1;
  const auto level = [i](int bit) { return static_cast<uint8_t>(0xAA * bit + 0x55 * i); };
  Rgb rgb = {level((c >> 2) & 1), level((c >> 1) & 1), level(c & 1)};
  if (c == 6) rgb[1] = 0x55;
  return rgb;
}

struct FixedMode {
  const char* name;
  std::vector<int> rgbi;  // the RGBI number of each colour number
};

const FixedMode kFixedModes[] = {
    {"cga4", {0, 11, 13, 15}},
    {"cga4-low", {0, 3, 5, 7}},
    {"cga4-warm", {0, 10, 12, 14}},
    {"cga4-warm-low", {0, 2, 4, 6}},
    {"cga4-alt", {0, 11, 12, 15}},
    {"cga4-alt-low", {0, 3, 4, 7}},
    {"ega320", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"ega640x200", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
};

const retroview::ScreenFacts& ScreenOf(const char* mode) { return FactsOf(FindMode(mode)->screen); }

// The screen of an RGB file of the screen's size (shown as it is, unfitted),
// as the PNG the program writes; `extra` are further options.
IndexedPng Screen(const std::string& dir, const char* mode, const retroview::testing::PixelRule& pixel,
                  const std::vector<std::string>& extra = {}) {
  const auto& screen = ScreenOf(mode);
  WriteFile(dir + "/pic.rgb",
            RgbFileBytes(static_cast<int16_t>(screen.width_px), static_cast<int16_t>(screen.height_px), pixel));
  std::vector<std::string> args = {"-m", mode, "-o", "screen.png"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("pic.rgb");
  const auto run = RunViewerArgs(dir, args);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return ReadIndexedPng(dir + "/screen.png");
}

// The light of an sRGB byte, 0..1.
double LinearLight(double byte) {
  const double c = byte / 255;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The luminance of a colour's light: how bright the eye sees it, and, as
// light adds up, the brightness of a patch of pixels is their average.
double Luminance(const Rgb& c) {
  return 0.2126 * LinearLight(c[0]) + 0.7152 * LinearLight(c[1]) + 0.0722 * LinearLight(c[2]);
}

// A picture of nothing but the palette's colours comes out as it is: each
// pixel its own colour number, no dithering; the PNG's palette is the mode's
// colours in colour-number order, at the smallest depth that holds them,
// with the pixel aspect of a 4:3 tube.
TEST(PeriodModes, APictureOfThePalettesColoursIsShownExactly) {
  const std::string dir = ScratchDir();
  for (const FixedMode& mode : kFixedModes) {
    SCOPED_TRACE(mode.name);
    const int n = static_cast<int>(mode.rgbi.size());
    const auto number = [n](int x, int y) { return (x / 3 + y / 2) % n; };
    const IndexedPng png =
        Screen(dir, mode.name, [&](int x, int y) { return Rgbi(mode.rgbi[static_cast<size_t>(number(x, y))]); });
    ASSERT_EQ(png.palette.size(), mode.rgbi.size());
    for (int i = 0; i < n; ++i) EXPECT_EQ(png.palette[static_cast<size_t>(i)], Rgbi(mode.rgbi[static_cast<size_t>(i)]));
    EXPECT_EQ(png.bit_depth, n == 4 ? 2 : 4);
    const auto& screen = ScreenOf(mode.name);
    ASSERT_EQ(png.width, screen.width_px);
    ASSERT_EQ(png.height, screen.height_px);
    // 3W : 4H reduced: 320x200 6:5, 640x200 12:5.
    EXPECT_EQ(png.phys_x * 5, png.phys_y * (screen.width_px == 320 ? 6u : 12u));
    int wrong = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) wrong += png.at(x, y) != number(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
  }
}

// A flat colour on the line between two palette colours, in light (as the
// eye mixes neighbouring pixels), shows those two only, the brighter in the
// share of its light between them: within one of the 64 threshold steps.
TEST(PeriodModes, AFlatColourBetweenTwoShowsBothInProportion) {
  const std::string dir = ScratchDir();
  const struct {
    const char* mode;
    int dark, bright;  // RGBI numbers
    double share;      // of the way from dark to bright, in light
  } cases[] = {
      {"cga4", 0, 15, 0.5},     {"cga4", 0, 15, 0.2},         {"cga4", 11, 15, 0.7},
      {"cga4-low", 0, 3, 0.35}, {"cga4-warm-low", 0, 4, 0.9}, {"cga4-alt", 0, 12, 0.05},
      {"ega320", 8, 7, 0.5},    {"ega640x200", 1, 9, 0.3},    {"ega320", 0, 8, 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.dark) + "-" + std::to_string(c.bright) + " at " +
                 std::to_string(c.share));
    const Rgb a = Rgbi(c.dark), b = Rgbi(c.bright);
    // The mix in light, back to the nearest sRGB byte on each channel.
    Rgb flat;
    for (int k = 0; k < 3; ++k) {
      const double light = LinearLight(a[k]) + c.share * (LinearLight(b[k]) - LinearLight(a[k]));
      int best = 0;
      for (int v = 1; v < 256; ++v)
        if (std::abs(LinearLight(v) - light) < std::abs(LinearLight(best) - light)) best = v;
      flat[k] = static_cast<uint8_t>(best);
    }
    // A picture of one colour is otherwise shown as the nearest palette
    // colour, undithered: the dialogue's rule keeps the dither for it.
    const IndexedPng png =
        Screen(dir, c.mode, retroview::testing::Solid(flat[0], flat[1], flat[2]), {"--colors", "popular"});
    // The share the flat colour really has, after rounding to whole values,
    // on the channel whose light changes most.
    int k = 0;
    for (int j = 1; j < 3; ++j)
      if (std::abs(LinearLight(b[j]) - LinearLight(a[j])) > std::abs(LinearLight(b[k]) - LinearLight(a[k]))) k = j;
    const double share = (LinearLight(flat[k]) - LinearLight(a[k])) / (LinearLight(b[k]) - LinearLight(a[k]));
    size_t bright = 0, others = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const Rgb shown = png.color_at(x, y);
        bright += shown == b ? 1 : 0;
        others += shown != a && shown != b ? 1 : 0;
      }
    EXPECT_EQ(others, 0u);
    EXPECT_NEAR(static_cast<double>(bright) / static_cast<double>(png.pixels.size()), share, 1.0 / 64);
  }
}

// A grey ramp from black to white across the screen brightens, or stays,
// from each 8-column block to the next (the dither's period across), in
// every fixed-palette mode.
TEST(PeriodModes, AGreyRampNeverDarkensFromLeftToRight) {
  const std::string dir = ScratchDir();
  for (const FixedMode& mode : kFixedModes) {
    SCOPED_TRACE(mode.name);
    const int width = ScreenOf(mode.name).width_px;
    const IndexedPng png = Screen(dir, mode.name, [width](int x, int) {
      const auto v = static_cast<uint8_t>(x * 255 / (width - 1));
      return std::array<uint8_t, 3>{v, v, v};
    });
    double last = -1;
    for (int block = 0; block < png.width / 8; ++block) {
      double sum = 0;
      for (int y = 0; y < png.height; ++y)
        for (int x = 8 * block; x < 8 * block + 8; ++x) sum += Luminance(png.color_at(x, y));
      const double mean = sum / (8.0 * png.height);
      EXPECT_GE(mean, last - 1e-9) << "block " << block;
      last = mean;
    }
  }
}

// Colour 0 of CGA's four colours is the background the colour select
// register's low bits give: any of the sixteen, or the one that suits the
// picture.
TEST(PeriodModes, TheBackgroundIsColourZeroOfTheCgaModes) {
  const std::string dir = ScratchDir();
  for (int background : {1, 6, 14}) {
    SCOPED_TRACE(background);
    const IndexedPng png =
        Screen(dir, "cga4", retroview::testing::Solid(0, 0, 0), {"--background", std::to_string(background)});
    EXPECT_EQ(png.palette.at(0), Rgbi(background));
    EXPECT_EQ(png.palette.at(3), Rgbi(15));
  }
  // A picture all in blue is best on a blue background, and is then that
  // background alone.
  const Rgb blue = Rgbi(1);
  const IndexedPng png =
      Screen(dir, "cga4-warm", retroview::testing::Solid(blue[0], blue[1], blue[2]), {"--background", "auto"});
  EXPECT_EQ(png.palette.at(0), blue);
  EXPECT_EQ(std::count(png.pixels.begin(), png.pixels.end(), 0), static_cast<long>(png.pixels.size()));
  const auto bad = RunViewerArgs(dir, {"--background", "16", "-m", "cga4", "pic.rgb"});
  EXPECT_EQ(bad.exit_status, 2);
}

uint16_t Le16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// A BSAVE file's bytes after its header, which must say where they load.
std::string Bsaved(const std::string& file, uint16_t segment, uint16_t offset) {
  EXPECT_GE(file.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(file[0]), 0xFD);
  EXPECT_EQ(Le16(file, 1), segment);
  EXPECT_EQ(Le16(file, 3), offset);
  EXPECT_EQ(Le16(file, 5), file.size() - 7);
  return file.substr(7);
}

// The video memory images, read as the adapter scans them out: CGA's rows
// alternate between the banks at B800:0000 and B800:2000, four pixels a byte
// from the top bits; EGA's colour numbers are a bit in each of four planes;
// the VESA frame is the bytes of each 64 KB bank in turn.
TEST(PeriodModes, VideoMemoryIsScannedOutAsTheScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(97, 61, Pattern(97, 61, 5)));
  for (const char* mode : {"cga4", "cga4-alt-low", "ega320", "ega640x200", "svga"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", mode, "-o", "png/", "pic.png"}).exit_status, 0);
    const auto run = RunViewerArgs(dir, {"-m", mode, "--format", "vram", "-o", "vram/", "pic.png"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng png = ReadIndexedPng(dir + "/png/pic." + mode + ".png");
    const std::string base = dir + "/vram/pic." + std::string(mode);
    std::vector<uint8_t> colors(png.pixels.size());
    const int w = png.width;
    if (std::string(mode).rfind("cga4", 0) == 0) {
      const std::string memory = Bsaved(ReadFile(base + ".vram.bsv"), 0xB800, 0);
      ASSERT_EQ(memory.size(), 0x4000u);
      for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < w; ++x) {
          const auto byte = static_cast<uint8_t>(memory[0x2000 * (y % 2) + 80 * (y / 2) + x / 4]);
          colors[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>((byte >> (6 - 2 * (x % 4))) & 3);
        }
      const std::string ports = ReadFile(base + ".ports");
      ASSERT_EQ(ports.size(), 2u);
      // Mode control: 320 wide graphics, colour, on; mode 5 with the burst off.
      EXPECT_EQ(static_cast<uint8_t>(ports[0]), std::string(mode) == "cga4" ? 0x2A : 0x2E);
      EXPECT_EQ(static_cast<uint8_t>(ports[1]), std::string(mode) == "cga4" ? 0x30 : 0x20);
    } else if (std::string(mode).rfind("ega", 0) == 0) {
      for (int plane = 0; plane < 4; ++plane) {
        const std::string memory = Bsaved(ReadFile(base + ".plane" + std::to_string(plane) + ".bsv"), 0xA000, 0);
        ASSERT_EQ(memory.size(), static_cast<size_t>(w / 8 * png.height));
        for (int y = 0; y < png.height; ++y)
          for (int x = 0; x < w; ++x)
            if ((static_cast<uint8_t>(memory[static_cast<size_t>(y * (w / 8) + x / 8)]) >> (7 - x % 8)) & 1)
              colors[static_cast<size_t>(y * w + x)] |= static_cast<uint8_t>(1 << plane);
      }
      const std::string registers = ReadFile(base + ".palette");
      ASSERT_EQ(registers.size(), 16u);
      for (int i = 0; i < 16; ++i)  // colour n is RGBI n: bit 4 the intensity
        EXPECT_EQ(static_cast<uint8_t>(registers[static_cast<size_t>(i)]), (i & 7) | (i & 8) << 1);
    } else {
      std::string frame;
      // 307200 bytes: four whole banks and 45056 bytes of the fifth.
      for (int bank = 0; bank < 5; ++bank)
        for (const char half : {'a', 'b'})
          frame +=
              Bsaved(ReadFile(base + ".bank" + std::to_string(bank) + half + ".bsv"), 0xA000, half == 'a' ? 0 : 0x8000);
      EXPECT_FALSE(std::filesystem::exists(base + ".bank5a.bsv"));
      ASSERT_EQ(frame.size(), 640u * 480u);
      std::copy(frame.begin(), frame.end(), colors.begin());
      EXPECT_EQ(ReadFile(base + ".dac").size(), 768u);
    }
    EXPECT_TRUE(colors == png.pixels) << "the memory does not scan out as the screen";
  }
}

// The exports of the four-colour and sixteen-colour screens, read back by
// netpbm and ImageMagick: PNG at 2 and 4 bits, PCX in 2-bit and planar form,
// each the screen's colours.
TEST(PeriodModes, ExportsReadBackAsTheScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(80, 50, Pattern(80, 50, 9)));
  for (const char* mode : {"cga4", "cga4-warm", "ega320", "ega640x200", "svga"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", mode, "-o", "out/", "pic.png"}).exit_status, 0);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", mode, "--format", "pcx", "-o", "out/", "pic.png"}).exit_status, 0);
    const std::string base = dir + "/out/pic." + std::string(mode);
    const IndexedPng png = ReadIndexedPng(base + ".png");
    const auto same = [&png](const retroview::testing::RgbPicture& picture) {
      if (picture.width != png.width || picture.height != png.height) return false;
      for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
          if (picture.at(x, y) != png.color_at(x, y)) return false;
      return true;
    };
    EXPECT_TRUE(same(retroview::testing::ReadPpmFrom("pngtopnm", {base + ".png"}))) << "pngtopnm";
    EXPECT_TRUE(same(retroview::testing::ReadPpmFrom("pcxtoppm", {base + ".pcx"}))) << "pcxtoppm";
    EXPECT_TRUE(same(retroview::testing::ReadPpmFrom("convert", {base + ".pcx", "-depth", "8", "ppm:-"}))) << "convert";
  }
}

// -m all is every mode, -m menu the seven of the dialogue's menu.
TEST(PeriodModes, AllIsEveryModeAndMenuTheDialoguesSeven) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(20, 10, Pattern(20, 10)));
  ASSERT_EQ(RunViewerArgs(dir, {"-m", "all", "-o", "all/", "pic.png"}).exit_status, 0);
  ASSERT_EQ(RunViewerArgs(dir, {"-m", "MENU", "-o", "menu/", "pic.png"}).exit_status, 0);
  std::vector<std::string> all, menu;
  for (const ModeFacts& mode : retroview::kModes) {
    all.push_back("pic." + std::string(mode.name) + ".png");
    if (mode.key != 0) menu.push_back("pic." + std::string(mode.name) + ".png");
  }
  std::sort(all.begin(), all.end());
  std::sort(menu.begin(), menu.end());
  EXPECT_EQ(Listing(dir + "/all"), all);
  EXPECT_EQ(Listing(dir + "/menu"), menu);
  EXPECT_EQ(menu.size(), 7u);
}

}  // namespace
}  // namespace rgbconv_testing

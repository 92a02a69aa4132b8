// rgbconv turning each kind of input into the RGB file, and RGB files back
// into PNG.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <thread>

#include "picture_fixtures.h"
#include "rgbconv_run.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// A picture in which neighbouring pixels and channels all differ.
std::vector<uint8_t> Pattern(int width, int height) {
  // Values grow past a byte and wrap modulo 256 in the casts. At x=7, y=0 the red sum is 259,
  // stored as 3; green is 38, and blue is 7*29+200 = 403, stored as 147. Tests compare against
  // this function's own output, so the formulas can change freely as long as the result stays the
  // same from call to call.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(uint8_t(x * 37 + y * 11));
      rgb.push_back(uint8_t(x * 5 + y * 71 + 3));
      rgb.push_back(uint8_t((x ^ y) * 29 + 200));
    }
  }
  return rgb;
}

// The RGB file rgbconv makes of `input`, or a failed test.
RgbPicture ConvertToRgb(const std::string& input_bytes) {
  // The input is stored under a name without an extension, so the program has to tell PNG, JPEG,
  // PGM and PPM apart by their content.
  const std::string dir = ScratchDir();
  WriteFile(dir + "/input", input_bytes);
  const auto run = RunRgbconv(dir, {"input", "out.rgb"});
  // EXPECT is used because gtest's ASSERT macros return without a value and so cannot appear in a
  // function that returns a picture. After a failed run the code therefore goes on to parse
  // whatever out.rgb holds.
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return ParseRgbFile(ReadFile(dir + "/out.rgb"));
}

// A width of 37 gives rows of 111 bytes, which is not a multiple of 4, so row padding slipping
// into or out of the data would shift every row after the first and break the comparison.
TEST(RgbconvRoundTrip, PngToRgbToPngKeepsEveryPixel) {
  const std::string dir = ScratchDir();
  const int width = 37, height = 23;
  const std::vector<uint8_t> pixels = Pattern(width, height);
  WriteFile(dir + "/photo.png", RgbPngBytes(width, height, pixels));

  // File names are given relative to the scratch directory, while the test's own reads and writes
  // spell out the full path.
  auto run = RunRgbconv(dir, {"photo.png", "photo.rgb"});
  // Stops here on failure, since the second conversion reads the file this one makes.
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Compares the whole file, header included, and not just the pixels.
  EXPECT_EQ(ReadFile(dir + "/photo.rgb"), RgbFile(width, height, pixels));

  run = RunRgbconv(dir, {"photo.rgb", "back.png"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const DecodedPng back = ReadRgbPng(dir + "/back.png");
  EXPECT_EQ(back.width, width);
  EXPECT_EQ(back.height, height);
  EXPECT_EQ(back.color_type, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(back.bit_depth, 8);
  EXPECT_EQ(back.rgb, pixels);
  // An exact listing also catches extra files, such as a temporary one left beside the output.
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"back.png", "photo.png", "photo.rgb"}));
}

TEST(RgbconvRoundTrip, RgbToRgbCopiesTheFile) {
  const std::string dir = ScratchDir();
  const std::string file = RgbFile(5, 4, Pattern(5, 4));
  WriteFile(dir + "/a.rgb", file);
  const auto run = RunRgbconv(dir, {"a.rgb", "b.rgb"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir + "/b.rgb"), file);
}

// Each kind of input once, with the RGB bytes it must give worked out from
// the rules: grey becomes equal red, green and blue; a sample of n bits v
// becomes round(v x 255 / (2^n - 1)); alpha a lays colour c over black as
// round(c x a / max); a palette index becomes its palette colour.
struct InputCase {
  // Shown through SCOPED_TRACE when a check fails. The grey JPEG's name is also compared as text
  // in the test below, so renaming that case would silently drop its extra check.
  std::string name;
  // A function and not a string, so that the bytes are built when the case runs, inside its trace.
  std::function<std::string()> file;
  int width, height;
  // Gives red, green and blue for the pixel at column x, row y of the converted picture.
  std::function<std::array<int, 3>(int x, int y)> expected;
  // The largest difference allowed per channel; 0 demands an exact match.
  int tolerance = 0;  // for lossy JPEG
};

// Maps 0..max onto 0..255, rounding to the nearest. With max 65535 this divides by 257: 385 gives
// 1.498 and so 1, while 386 gives 1.502 and so 2. With max 3 a sample of 1 gives 85.
int Scale(long value, long max) { return int(std::lround(double(value) * 255 / double(max))); }
// Colour and alpha share the same max, and rounding happens once, at the end. For 8 bits, 200 at
// alpha 128 is 100.39, so 100. For 16 bits, 32768 at alpha 20000 is 38.91, so 39. The factors
// become doubles before they are multiplied, because 65535 x 65535 would overflow a 32-bit long.
int Composite(long color, long alpha, long max) {
  return int(std::lround(double(color) * double(alpha) * 255 / (double(max) * double(max))));
}

// PNG stores 16-bit samples high byte first: 386 becomes the bytes 1 and 130. Values must fit in
// 16 bits, as higher bits are dropped.
void PushBig16(std::vector<uint8_t>& bytes, unsigned value) {
  bytes.push_back(uint8_t(value >> 8));
  bytes.push_back(uint8_t(value & 0xff));
}

// 16-bit samples chosen around the rounding steps of v x 255 / 65535.
const std::vector<unsigned> kWideSamples{0, 128, 129, 385, 386, 32767, 32896, 65278, 65535, 12345, 54321, 1000};

// Sets just the size and format; callers fill in the rows, and the palette or transparency where
// the colour type needs them.
PngFixture Spec(int width, int height, int color_type, int bit_depth) {
  PngFixture spec;
  spec.width = width;
  spec.height = height;
  spec.color_type = color_type;
  spec.bit_depth = bit_depth;
  return spec;
}

// A 16x8 JPEG whose left and right halves are flat, each given by the
// samples of one pixel (1 grey, 4 CMYK).
std::string TwoHalvesJpeg(const std::vector<int>& left, const std::vector<int>& right) {
  JpegFixture spec;
  spec.width = 16;
  spec.height = 8;
  // The component count comes from the left half alone, so both halves must list the same number
  // of samples.
  spec.components = int(left.size());
  // The halves meet at x = 8, which is also a JPEG block boundary. No 8x8 block holds two colours,
  // so compression has no edge to blur.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      for (int v : x < 8 ? left : right) spec.samples.push_back(uint8_t(v));
  return JpegBytes(spec);
}

// The lambdas stored here run after this function has returned. Whatever they use must therefore
// be captured by value, be static, or live at namespace scope.
std::vector<InputCase> InputCases() {
  std::vector<InputCase> cases;

  cases.push_back({"grey 8-bit PNG",
                   [] {
                     PngFixture s = Spec(6, 2, PNG_COLOR_TYPE_GRAY, 8);
                     // The twelve samples run from 0 to 11*23 = 253. A thirteenth would wrap in
                     // the file but not in the expected value.
                     for (int i = 0; i < 12; ++i) s.rows.push_back(uint8_t(i * 23));
                     return PngBytes(s);
                   },
                   6, 2,
                   [](int x, int y) {
                     const int g = (y * 6 + x) * 23;
                     return std::array<int, 3>{g, g, g};
                   }});
  for (int depth : {1, 2, 4}) {
    // One row holding every value of the depth, packed most significant first.
    const int values = 1 << depth;
    // The widths are 2, 4 and 16, one pixel for each value. Both loop variables are captured by
    // value because they are gone by the time the lambdas run.
    cases.push_back({"grey " + std::to_string(depth) + "-bit PNG",
                     [depth, values] {
                       PngFixture s = Spec(values, 1, PNG_COLOR_TYPE_GRAY, depth);
                       // Rounds the row up to whole bytes: 2 bits need 1 byte, 8 bits need 1 and
                       // 64 bits need 8. It starts at zero because the loop below ORs the samples
                       // in.
                       s.rows.assign(size_t((values * depth + 7) / 8), 0);
                       for (int v = 0; v < values; ++v) {
                         const int bit = v * depth;
                         // Shifts the sample to its place counted from the byte's high end. At
                         // depth 2 the values 0, 1, 2, 3 are shifted by 6, 4, 2 and 0, giving
                         // 0b00011011. At depth 4 the value 3 starts at bit 12, so it goes
                         // unshifted into byte 1.
                         s.rows[size_t(bit / 8)] |= uint8_t(v << (8 - depth - bit % 8));
                       }
                       return PngBytes(s);
                     },
                     values, 1,
                     [values](int x, int) {
                       // A pixel's column is also its sample value. The greys go up in steps of
                       // 255, 85 or 17 for depths 1, 2 and 4, and the last one is full white.
                       const int g = Scale(x, values - 1);
                       return std::array<int, 3>{g, g, g};
                     }});
  }
  cases.push_back({"grey and alpha 8-bit PNG",
                   [] {
                     PngFixture s = Spec(4, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
                     // Pairs of grey and alpha. Over black they come to 200, 0, 100 and 15; the
                     // last is 77 x 51 / 255 = 15.4.
                     s.rows = {200, 255, 200, 0, 200, 128, 77, 51};
                     return PngBytes(s);
                   },
                   4, 1,
                   [](int x, int) {
                     const int grey[] = {200, 200, 200, 77}, alpha[] = {255, 0, 128, 51};
                     const int g = Composite(grey[x], alpha[x], 255);
                     return std::array<int, 3>{g, g, g};
                   }});
  cases.push_back({"grey 8-bit PNG with a transparent grey",
                   [] {
                     PngFixture s = Spec(3, 1, PNG_COLOR_TYPE_GRAY, 8);
                     s.rows = {10, 99, 250};
                     // A sample equal to the key counts as fully transparent, so the middle pixel
                     // must come out black while its neighbours keep their grey.
                     s.has_color_key = true;
                     s.key_grey = 99;
                     return PngBytes(s);
                   },
                   3, 1,
                   [](int x, int) {
                     const int g = x == 1 ? 0 : (x == 0 ? 10 : 250);
                     return std::array<int, 3>{g, g, g};
                   }});
  // Static because the palette lambdas refer to it without capturing it, long after this function
  // has ended.
  static const std::vector<std::array<uint8_t, 3>> palette{{255, 0, 0}, {0, 128, 255}, {17, 34, 51}, {250, 240, 5}};
  cases.push_back({"palette 8-bit PNG",
                   [] {
                     PngFixture s = Spec(4, 2, PNG_COLOR_TYPE_PALETTE, 8);
                     s.palette = palette;
                     s.rows = {0, 1, 2, 3, 3, 2, 1, 0};
                     return PngBytes(s);
                   },
                   4, 2,
                   [](int x, int y) {
                     // The second row of the file holds the indices in reverse, hence 3 - x there.
                     const auto& c = palette[size_t(y == 0 ? x : 3 - x)];
                     return std::array<int, 3>{c[0], c[1], c[2]};
                   }});
  cases.push_back({"palette 2-bit PNG with transparency",
                   [] {
                     PngFixture s = Spec(4, 1, PNG_COLOR_TYPE_PALETTE, 2);
                     s.palette = palette;
                     s.palette_alpha = {255, 0, 100};  // entry 3 stays opaque
                     // Four 2-bit indices, 0 to 3, with the first pixel in the highest bits.
                     s.rows = {0b00011011};
                     return PngBytes(s);
                   },
                   4, 1,
                   [](int x, int) {
                     // The file gives alpha for three entries; the fourth value here is the opaque
                     // default. Entry 2, with alpha 100, comes out as 7, 13, 20.
                     const int alpha[] = {255, 0, 100, 255};
                     const auto& c = palette[size_t(x)];
                     return std::array<int, 3>{Composite(c[0], alpha[x], 255), Composite(c[1], alpha[x], 255),
                                               Composite(c[2], alpha[x], 255)};
                   }});
  cases.push_back({"RGB and alpha 8-bit PNG",
                   [] {
                     PngFixture s = Spec(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
                     // One colour at alpha 255, 0 and 191. The last pixel gives 191, 96 and 7, so
                     // it tests rounding both up (95.87) and down (7.49).
                     s.rows = {255, 128, 10, 255, 255, 128, 10, 0, 255, 128, 10, 191};
                     return PngBytes(s);
                   },
                   3, 1,
                   [](int x, int) {
                     const int alpha[] = {255, 0, 191};
                     return std::array<int, 3>{Composite(255, alpha[x], 255), Composite(128, alpha[x], 255),
                                               Composite(10, alpha[x], 255)};
                   }});
  cases.push_back({"RGB 16-bit PNG",
                   [] {
                     PngFixture s = Spec(4, 1, PNG_COLOR_TYPE_RGB, 16);
                     // Twelve samples make four RGB pixels, three in a row to each. The grey
                     // 16-bit case below reads the same twelve as single pixels.
                     for (unsigned v : kWideSamples) PushBig16(s.rows, v);
                     return PngBytes(s);
                   },
                   4, 1,
                   [](int x, int) {
                     return std::array<int, 3>{Scale(kWideSamples[size_t(3 * x)], 65535),
                                               Scale(kWideSamples[size_t(3 * x + 1)], 65535),
                                               Scale(kWideSamples[size_t(3 * x + 2)], 65535)};
                   }});
  cases.push_back({"grey 16-bit PNG",
                   [] {
                     PngFixture s = Spec(12, 1, PNG_COLOR_TYPE_GRAY, 16);
                     for (unsigned v : kWideSamples) PushBig16(s.rows, v);
                     return PngBytes(s);
                   },
                   12, 1,
                   [](int x, int) {
                     const int g = Scale(kWideSamples[size_t(x)], 65535);
                     return std::array<int, 3>{g, g, g};
                   }});
  cases.push_back({"RGB and alpha 16-bit PNG",
                   [] {
                     PngFixture s = Spec(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16);
                     // Two pixels of red, green, blue and alpha, with the same colour in both. The
                     // opaque one gives 255, 128, 4 and the one at alpha 20000 gives 78, 39, 1.
                     for (unsigned v : {65535u, 32768u, 1000u, 65535u, 65535u, 32768u, 1000u, 20000u})
                       PushBig16(s.rows, v);
                     return PngBytes(s);
                   },
                   2, 1,
                   [](int x, int) {
                     const long alpha = x == 0 ? 65535 : 20000;
                     return std::array<int, 3>{Composite(65535, alpha, 65535), Composite(32768, alpha, 65535),
                                               Composite(1000, alpha, 65535)};
                   }});
  // PNG interlacing works on 8x8 tiles. Neither 19 nor 13 is a multiple of 8, so the passes also
  // have to cope with incomplete tiles at the right and bottom.
  cases.push_back({"interlaced RGB PNG", [] { return RgbPngBytes(19, 13, Pattern(19, 13), true); }, 19, 13,
                   [](int x, int y) {
                     const std::vector<uint8_t> p = Pattern(19, 13);
                     const size_t i = size_t(y * 19 + x) * 3;
                     return std::array<int, 3>{p[i], p[i + 1], p[i + 2]};
                   }});
  cases.push_back({"binary PPM with a comment",
                   [] {
                     std::string file = "P6\n# made by hand\n3 2\n255\n";
                     // Eighteen samples for 3x2 pixels, the largest being 17*14 = 238, so none
                     // wraps.
                     for (int i = 0; i < 18; ++i) file.push_back(char(i * 14));
                     return file;
                   },
                   3, 2,
                   [](int x, int y) {
                     const int i = (y * 3 + x) * 3;
                     return std::array<int, 3>{i * 14, (i + 1) * 14, (i + 2) * 14};
                   }});
  // The header fields are separated by spaces here, and a single newline ends them. Appending
  // char(0) adds a real zero byte, which a string literal would have treated as its end.
  cases.push_back({"binary PGM", [] { return std::string("P5 4 1 255\n") + char(0) + char(1) + char(128) + char(255); },
                   4, 1,
                   [](int x, int) {
                     const int g[] = {0, 1, 128, 255};
                     return std::array<int, 3>{g[x], g[x], g[x]};
                   }});
  // Mixes tab, CR LF and space as separators. The samples 0, 33 and 100 scale to 0, 84 and 255, so
  // copying them unscaled would fail.
  cases.push_back({"binary PGM with a maximum of 100",
                   [] { return std::string("P5\t3\r\n1 100 ") + char(0) + char(33) + char(100); }, 3, 1,
                   [](int x, int) {
                     const int g = Scale(std::array<int, 3>{0, 33, 100}[size_t(x)], 100);
                     return std::array<int, 3>{g, g, g};
                   }});
  cases.push_back({"16-bit binary PPM",
                   [] {
                     std::string file = "P6 4 1 65535\n";
                     // Two bytes per sample, high byte first, in the same order as PushBig16 uses
                     // for PNG.
                     for (unsigned v : kWideSamples) file += {char(v >> 8), char(v & 0xff)};
                     return file;
                   },
                   4, 1,
                   [](int x, int) {
                     return std::array<int, 3>{Scale(kWideSamples[size_t(3 * x)], 65535),
                                               Scale(kWideSamples[size_t(3 * x + 1)], 65535),
                                               Scale(kWideSamples[size_t(3 * x + 2)], 65535)};
                   }});
  // JPEG is lossy: flat 8x8 blocks of colour at the best quality come back
  // within a few steps.
  const auto blocks = [](int x, int y) {
    static const int colors[4][3] = {{200, 30, 40}, {20, 180, 60}, {40, 60, 220}, {240, 240, 240}};
    // Picks the colour by 8x8 block, row by row: x=3, y=9 gives index 2, the bottom-left colour.
    const int* c = colors[(y / 8) * 2 + x / 8];
    return std::array<int, 3>{c[0], c[1], c[2]};
  };
  // Both kinds of JPEG carry the same picture and must meet the same tolerance of 6.
  for (bool progressive : {false, true}) {
    cases.push_back({progressive ? "progressive JPEG" : "baseline JPEG",
                     [blocks, progressive] {
                       JpegFixture s;
                       s.width = 16;
                       s.height = 16;
                       s.progressive = progressive;
                       for (int y = 0; y < 16; ++y)
                         for (int x = 0; x < 16; ++x)
                           for (int c : blocks(x, y)) s.samples.push_back(uint8_t(c));
                       return JpegBytes(s);
                     },
                     16, 16, blocks, 6});
  }
  cases.push_back({"grey JPEG", [] { return TwoHalvesJpeg({60}, {190}); }, 16, 8,
                   [](int x, int) {
                     const int g = x < 8 ? 60 : 190;
                     return std::array<int, 3>{g, g, g};
                   },
                   3});
  // Adobe's CMYK JPEGs store 255 for no ink, so a stored sample s of a colour
  // and k of black leave round(s x k / 255) of the light.
  static const std::vector<int> kLeftInk{255, 128, 30, 255}, kRightInk{200, 200, 255, 128};
  // Composite serves here with the black sample in the place of alpha. On the left k is 255 and
  // the colours stay 255, 128, 30; on the right k is 128 and 200, 200, 255 drop to 100, 100, 128.
  cases.push_back({"CMYK JPEG", [] { return TwoHalvesJpeg(kLeftInk, kRightInk); }, 16, 8,
                   [](int x, int) {
                     const std::vector<int>& ink = x < 8 ? kLeftInk : kRightInk;
                     return std::array<int, 3>{Composite(ink[0], ink[3], 255), Composite(ink[1], ink[3], 255),
                                               Composite(ink[2], ink[3], 255)};
                   },
                   4});
  return cases;
}

TEST(RgbconvInput, EachKindOfPictureGivesItsPixels) {
  for (const InputCase& input : InputCases()) {
    SCOPED_TRACE(input.name);
    // Conversion failures are recorded inside the call without stopping this test; the size checks
    // that follow are what end it.
    const RgbPicture out = ConvertToRgb(input.file());
    // The size has to match before any pixel is read, because the index below is computed from the
    // expected width and could otherwise run past the data.
    ASSERT_EQ(out.width, input.width);
    ASSERT_EQ(out.height, input.height);
    for (int y = 0; y < input.height; ++y) {
      for (int x = 0; x < input.width; ++x) {
        const auto expected = input.expected(x, y);
        for (int c = 0; c < 3; ++c) {
          const int got = out.rgb[size_t((y * input.width + x) * 3 + c)];
          EXPECT_NEAR(got, expected[size_t(c)], input.tolerance) << "pixel " << x << "," << y << " channel " << c;
        }
      }
    }
    // A grey JPEG has no colour to lose.
    if (input.name == "grey JPEG") {
      // The tolerance of 3 would let the channels drift apart from one another, so their equality
      // is checked exactly.
      for (size_t i = 0; i < out.rgb.size(); i += 3) {
        EXPECT_TRUE(out.rgb[i] == out.rgb[i + 1] && out.rgb[i] == out.rgb[i + 2]);
      }
    }
  }
}

// A photo's Exif orientation says where the stored picture's corners belong
// when it is shown upright (for 6, say, the stored top row is the right-hand
// side). The fixture has four flat quadrants; the table names, for the
// upright picture's top-left, top-right, bottom-left and bottom-right, the
// stored quadrant that must land there.
TEST(RgbconvInput, JpegIsTurnedUprightByItsExifOrientation) {
  // The order matters: the values index the colours and match the sum used below to fill the
  // samples, 2 for the lower half plus 1 for the right half.
  enum Quadrant { TL, TR, BL, BR };
  const std::array<std::array<int, 3>, 4> colors{{{220, 40, 40}, {40, 200, 40}, {40, 40, 220}, {230, 230, 60}}};
  JpegFixture spec;
  spec.width = 32;
  spec.height = 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      for (int c : colors[size_t((y >= 8 ? 2 : 0) + (x >= 16 ? 1 : 0))]) spec.samples.push_back(uint8_t(c));

  struct Case {
    int orientation;
    std::array<Quadrant, 4> upright;  // stored quadrant at TL, TR, BL, BR
  };
  // Orientation 6 is a quarter turn clockwise: the stored bottom-left goes to the top left and the
  // stored top-left to the top right. From 5 on, rows become columns.
  const Case cases[] = {{1, {TL, TR, BL, BR}}, {2, {TR, TL, BR, BL}}, {3, {BR, BL, TR, TL}}, {4, {BL, BR, TL, TR}},
                        {5, {TL, BL, TR, BR}}, {6, {BL, TL, BR, TR}}, {7, {BR, TR, BL, TL}}, {8, {TR, BR, TL, BL}}};
  for (const Case& c : cases) {
    // Exif data may be in either byte order, marked II for little-endian and MM for big-endian, so
    // each orientation is tried in both.
    for (bool big_endian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (big_endian ? " MM" : " II"));
      // The samples are built once and reused; between rounds just the orientation and byte order
      // change.
      spec.exif_orientation = c.orientation;
      spec.exif_big_endian = big_endian;
      const RgbPicture out = ConvertToRgb(JpegBytes(spec));
      // The stored picture is 32x16, deliberately not square, so a turned picture that kept its
      // old width and height is noticed.
      const bool turned = c.orientation >= 5;
      ASSERT_EQ(out.width, turned ? 16 : 32);
      ASSERT_EQ(out.height, turned ? 32 : 16);
      // Points three pixels in from the edges, well inside a quadrant, where JPEG blurring at
      // colour borders has little effect. For 32x16 they are (2,2), (29,2), (2,13) and (29,13).
      const int corners[4][2] = {{2, 2}, {out.width - 3, 2}, {2, out.height - 3}, {out.width - 3, out.height - 3}};
      for (int corner = 0; corner < 4; ++corner) {
        const size_t i = size_t(corners[corner][1] * out.width + corners[corner][0]) * 3;
        // Goes from the corner to the stored quadrant, then to its colour: for orientation 6,
        // corner 0 gives BL and so 40, 40, 220.
        const auto& expected = colors[size_t(c.upright[size_t(corner)])];
        for (int channel = 0; channel < 3; ++channel) {
          EXPECT_NEAR(out.rgb[i + size_t(channel)], expected[size_t(channel)], 6) << "corner " << corner;
        }
      }
    }
  }
}

TEST(RgbconvStreams, DashReadsStandardInputAndWritesStandardOutput) {
  const std::string dir = ScratchDir();
  const std::vector<uint8_t> pixels = Pattern(7, 3);
  // The third argument is what the program receives on standard input.
  auto run = RunRgbconv(dir, {"-", "-"}, RgbPngBytes(7, 3, pixels));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, RgbFile(7, 3, pixels));  // RGB unless told otherwise

  // Standard output has no extension to choose the format by, so PNG must be asked for.
  run = RunRgbconv(dir, {"--format", "png", "-", "-"}, RgbFile(7, 3, pixels));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Saved to a file because ReadRgbPng takes a path.
  WriteFile(dir + "/from_stdout.png", run.out);
  EXPECT_EQ(ReadRgbPng(dir + "/from_stdout.png").rgb, pixels);
  // The one file present is the test's own, so neither run created anything, such as a file called
  // "-".
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"from_stdout.png"});
}

TEST(RgbconvOutputFormat, ExtensionDecidesUnlessFormatIsGiven) {
  const std::string dir = ScratchDir();
  const std::vector<uint8_t> pixels = Pattern(4, 4);
  WriteFile(dir + "/in.rgb", RgbFile(4, 4, pixels));
  const std::string png_signature = "\x89PNG\r\n\x1a\n";

  struct Case {
    std::vector<std::string> args;
    std::string output;
    bool png;
  };
  // The cases cover an upper-case extension, a format that overrides the extension, both spellings
  // of the option, and a name with no extension at all.
  for (const Case& c : std::vector<Case>{{{"in.rgb", "upper.PNG"}, "upper.PNG", true},
                                         {{"--format", "rgb", "in.rgb", "forced.png"}, "forced.png", false},
                                         {{"--format=png", "in.rgb", "picture"}, "picture", true},
                                         {{"in.rgb", "copy.RGB"}, "copy.RGB", false}}) {
    SCOPED_TRACE(c.output);
    const auto run = RunRgbconv(dir, c.args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string bytes = ReadFile(dir + "/" + c.output);
    if (c.png) {
      // PNG output is checked by its eight signature bytes and its decoded pixels, since the
      // compressed bytes may differ between encoders. RGB output is compared byte for byte.
      EXPECT_EQ(bytes.substr(0, 8), png_signature);
      EXPECT_EQ(ReadRgbPng(dir + "/" + c.output).rgb, pixels);
    } else {
      EXPECT_EQ(bytes, RgbFile(4, 4, pixels));
    }
  }
}

TEST(RgbconvOutputFile, LinksPermissionsAndPipesAreRespected) {
  const std::string dir = ScratchDir();
  const std::vector<uint8_t> pixels = Pattern(3, 2);
  const std::string expected = RgbFile(3, 2, pixels);
  WriteFile(dir + "/in.png", RgbPngBytes(3, 2, pixels));

  // Through a link the file it points to is replaced; the link stays.
  WriteFile(dir + "/target.rgb", "old");
  // The target is relative, so it is resolved from the directory that holds the link.
  ASSERT_EQ(symlink("target.rgb", (dir + "/link.rgb").c_str()), 0);
  auto run = RunRgbconv(dir, {"in.png", "link.rgb"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  struct stat info {};
  // lstat describes the link itself; stat would follow it and report the target as a regular file.
  ASSERT_EQ(lstat((dir + "/link.rgb").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFile(dir + "/target.rgb"), expected);

  // A replaced file keeps its permissions.
  WriteFile(dir + "/private.rgb", "old");
  // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a file
  // simply created afresh would show.
  chmod((dir + "/private.rgb").c_str(), 0640);
  run = RunRgbconv(dir, {"in.png", "private.rgb"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(stat((dir + "/private.rgb").c_str(), &info), 0);
  // The mask removes the file type bits, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(dir + "/private.rgb"), expected);

  // A named pipe is written into, as RGB, and stays a pipe.
  const std::string pipe = dir + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // The reader is there before rgbconv opens the pipe (a FIFO no one reads
  // is refused), and the few bytes fit in the pipe until read.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  run = RunRgbconv(dir, {"in.png", "pipe"});
  std::string received;
  char buffer[4096];
  // Reads after the run has finished. The loop ends at 0, when no writer is left, or at -1, which
  // a non-blocking read gives on an error or while a writer has the pipe open but empty.
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, size_t(got));
  close(reader);
  // Checked after the pipe is drained and closed, so the reader does not stay open if the run
  // failed.
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(received, expected);
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // Covers all three runs together: no temporary file may remain, and nothing may have taken the
  // place of the link or the pipe.
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"in.png", "link.rgb", "pipe", "private.rgb", "target.rgb"}));
}

TEST(RgbconvCommandLine, HelpAndVersionGoToStandardOutput) {
  const std::string dir = ScratchDir();
  auto run = RunRgbconv(dir, {"--help"});
  EXPECT_EQ(run.exit_status, 0);
  // rfind with position 0 can match nowhere but at the start, so this tests for a prefix without
  // searching the whole text.
  EXPECT_EQ(run.out.rfind("Usage: rgbconv", 0), 0u) << run.out;
  // The help text must name every one of these screens with its size, so changing how one is
  // written there means changing it here too.
  for (const char* screen :
       {"hercules (720x348)", "cga (640x200)", "ega (640x350)", "vga (640x480)", "vga256 (320x200)"})
    EXPECT_NE(run.out.find(screen), std::string::npos) << screen;
  EXPECT_NE(run.out.find("--pad"), std::string::npos);
  EXPECT_EQ(run.err, "");

  run = RunRgbconv(dir, {"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out.rfind("rgbconv ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace rgbconv_testing

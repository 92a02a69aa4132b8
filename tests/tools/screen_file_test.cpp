// The picture library's RGB file for a screen, as the viewer's command line
// takes it: the very bytes rgbconv --fit NAME --pad writes, and an RGB file as
// it is.
#include "picture/screen_file.h"

#include <gtest/gtest.h>

#include "picture/picture.h"
#include "picture_fixtures.h"
#include "rgbconv_run.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Packs three bytes a pixel, row by row with no padding. The casts keep only the low eight bits,
// so the red value climbs by 13 a column up to 247 at x = 19 and starts again at 4 (260 - 256) at
// x = 20.
std::vector<uint8_t> Stripes(int width, int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), {uint8_t(x * 13), uint8_t(y * 29), uint8_t((x + y) * 7)});
  return rgb;
}

TEST(RgbFileForScreen, IsWhatRgbconvFitPadWritesForEveryScreen) {
  const std::string dir = ScratchDir();
  // One picture is far wider than 4:3 (97:40 is about 2.4) and the other far taller (30:61 is
  // about 0.5), so both ways of fitting are tried.
  const std::vector<std::pair<std::string, std::string>> pictures{
      {"wide.png", RgbPngBytes(97, 40, Stripes(97, 40))},
      {"tall.jpg", JpegBytes({.width = 30, .height = 61, .samples = Stripes(30, 61)})}};
  for (const auto& [name, bytes] : pictures) {
    WriteFile(dir + "/" + name, bytes);
    for (const retroview::ScreenFacts& screen : retroview::kScreens) {
      SCOPED_TRACE(name + " on " + std::string(screen.name));
      // Each pass writes the same out.rgb, so a failed run has to end the test here; otherwise the
      // bytes left by the screen before would be compared.
      const auto run = RunRgbconv(dir, {"--fit", std::string(screen.name), "--pad", name, "out.rgb"});
      ASSERT_EQ(run.exit_status, 0) << run.err;
      const std::vector<uint8_t> expected = Bytes(ReadFile(dir + "/out.rgb"));
      // The path overload and the one that takes bytes already in memory must agree.
      EXPECT_EQ(retroview::RgbFileForScreen(dir + "/" + name, screen), expected);
      EXPECT_EQ(retroview::RgbFileForScreen(Bytes(bytes), screen), expected);
    }
  }
}

TEST(RgbFileForScreen, AnRgbFileIsGivenBackAsItIs) {
  const std::string dir = ScratchDir();
  const std::string whole = RgbFile(3, 2, Stripes(3, 2));
  // The 3 x 2 picture has 18 bytes of pixels, so cutting five leaves the header whole and 13 bytes
  // after it.
  const std::string cut = whole.substr(0, whole.size() - 5);  // the dialogue's rules deal with it
  for (const std::string& file : {whole, cut}) {
    SCOPED_TRACE(file == whole ? "the whole file" : "the file cut short");
    WriteFile(dir + "/in.rgb", file);
    EXPECT_EQ(retroview::RgbFileForScreen(dir + "/in.rgb", retroview::kScreens[0]), Bytes(file));
  }
}

TEST(RgbFileForScreen, PicturesItCannotReadAreRefusedWithTheReason) {
  const std::string plain_pbm = "P1\n1 1\n1\n";
  try {
    retroview::RgbFileForScreen(Bytes(plain_pbm), retroview::kScreens[3]);
    ADD_FAILURE() << "a plain-text PBM was taken";
  } catch (const retroview::PictureError& error) {
    // The whole text is compared, so adding a format to the list means changing it here too.
    EXPECT_EQ(
        std::string(error.what()),
        "is a plain-text PPM/PGM, a PBM or a PAM file (only binary PPM and PGM are read); retroview reads PNG, "
        "JPEG, GIF, BMP, TIFF, WebP, HEIC, AVIF, PCX, IFF ILBM/PBM, binary PPM/PGM, ANSI/BIN/XBin/ADF/IDF/TND text "
        "art and RGB files");
  }
  // A GIF of a header and no picture.
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  // The length 14 is passed to the string because its zero bytes would otherwise end it early: six
  // bytes of signature, seven of screen descriptor and the closing semicolon.
  try {
    retroview::RgbFileForScreen(Bytes(gif), retroview::kScreens[3]);
    ADD_FAILURE() << "a GIF without a picture was taken";
  } catch (const retroview::PictureError& error) {
    EXPECT_EQ(std::string(error.what()), "not a readable GIF: it holds no picture, only its header");
  }
  // A PNG's closing IEND chunk takes 12 bytes, so dropping 30 also cuts into the chunk before it.
  const std::string png = RgbPngBytes(4, 4, Stripes(4, 4));
  EXPECT_THROW(retroview::RgbFileForScreen(Bytes(png.substr(0, png.size() - 30)), retroview::kScreens[3]),
               retroview::PictureError);
  EXPECT_THROW(retroview::RgbFileForScreen(ScratchDir() + "/absent.png", retroview::kScreens[3]),
               retroview::PictureError);
}

}  // namespace
}  // namespace rgbconv_testing

// A picture whose file says what its colours mean (an ICC profile, a PNG's
// gamma) is made sRGB before anything else: the fit and every screen take
// sRGB values. The profile used keeps sRGB's primaries and white but stores
// light linearly, so the sRGB value of each stored value is the sRGB
// standard's encoding of value / 255, channel by channel.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/run_program.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// An ICC profile of sRGB's primaries and white, with linear curves.
std::string LinearSrgbProfile() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  cmsFreeToneCurve(linear);
  return bytes;
}

int SrgbOfLinear(int value) {
  const double light = value / 255.0;
  const double encoded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(255 * encoded));
}

TEST(ColorProfiles, APictureIsMadeSrgbAsItsFileSays) {
  const std::vector<uint8_t> stored = {64, 200, 12, 128, 30, 250};  // two pixels
  std::vector<uint8_t> converted;
  for (const uint8_t value : stored) converted.push_back(uint8_t(SrgbOfLinear(value)));
  const auto png = [&](auto change) {
    PngFixture spec;
    spec.width = 2;
    spec.height = 1;
    spec.color_type = 2;  // RGB
    spec.rows = stored;
    change(spec);
    return PngBytes(spec);
  };
  struct Case {
    const char* what;
    std::string file;
    bool made_srgb;
    int tolerance;
  };
  const std::string icc = LinearSrgbProfile();
  const Case cases[] = {
      {"PNG, iCCP", png([&](PngFixture& s) { s.icc = icc; }), true, 1},
      {"PNG, gAMA 1.0", png([](PngFixture& s) { s.gamma = 1.0; }), true, 1},
      {"PNG, sRGB", png([](PngFixture& s) { s.srgb = true; }), false, 0},
      {"PNG, gAMA 1/2.2", png([](PngFixture& s) { s.gamma = 0.45455; }), false, 0},
      {"PNG, nothing said", png([](PngFixture&) {}), false, 0},
      {"JPEG, APP2", JpegBytes({.width = 2, .height = 1, .samples = stored, .icc = icc}), true, 3},
      {"JPEG, nothing said", JpegBytes({.width = 2, .height = 1, .samples = stored}), false, 3},
  };
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir + "/in", c.file);
    const auto run = RunRgbconv(dir, {"in", "out.rgb"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const RgbPicture out = ParseRgbFile(ReadFile(dir + "/out.rgb"));
    ASSERT_EQ(out.rgb.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
      EXPECT_NEAR(out.rgb[i], (c.made_srgb ? converted : stored)[i], c.tolerance) << "sample " << i;
  }
}

// TIFF and WebP carry the profile too (written here by ImageMagick, which
// embeds a profile in a picture that has none without changing its values).
TEST(ColorProfiles, TiffAndWebpProfilesAreMadeSrgb) {
  if (system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ImageMagick's convert";
  const std::string dir = ScratchDir();
  const std::vector<uint8_t> stored = {64, 200, 12, 128, 30, 250};
  WriteFile(dir + "/in.png", RgbPngBytes(2, 1, stored));
  WriteFile(dir + "/linear.icc", LinearSrgbProfile());
  for (const char* file : {"out.tif", "out.webp"}) {
    SCOPED_TRACE(file);
    retroview::testing::RunOptions options;
    options.working_dir = dir;
    const auto made = retroview::testing::RunProgram(
        "/bin/sh",
        {"-c", std::string("convert in.png -profile linear.icc -compress none -define webp:lossless=true ") + file},
        options);
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const auto run = RunRgbconv(dir, {file, "out.rgb"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const RgbPicture out = ParseRgbFile(ReadFile(dir + "/out.rgb"));
    ASSERT_EQ(out.rgb.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_NEAR(out.rgb[i], SrgbOfLinear(stored[i]), 1) << "sample " << i;
  }
}

}  // namespace
}  // namespace rgbconv_testing

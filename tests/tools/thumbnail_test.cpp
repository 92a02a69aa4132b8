// retroview-thumbnail as a file manager runs it: an RGB file in, a PNG of the
// asked size out, in the file's own shape and colours; a file that cannot be
// read or a thumbnail that cannot be written leaves nothing, and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "format/picture_formats.h"
#include "picture_fixtures.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::RunProgram;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

RunResult Thumbnail(const std::vector<std::string>& args) { return RunProgram(THUMBNAIL_BINARY, args, {}); }

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Four flat quadrants: red, green, blue, white. Far enough from the seams,
// the area average of a flat quadrant is its colour exactly.
std::vector<uint8_t> Quadrants(int width, int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      if (!bottom)
        rgb.insert(rgb.end(), {uint8_t(right ? 0 : 255), uint8_t(right ? 255 : 0), 0});
      else
        rgb.insert(rgb.end(), {uint8_t(right ? 255 : 0), uint8_t(right ? 255 : 0), 255});
    }
  return rgb;
}

struct SizeCase {
  int width, height, size;
  int expected_width, expected_height;  // the longer side to `size`, the other in proportion, rounded
};

TEST(Thumbnail, LongerSideBecomesTheSizeInTheFilesOwnShapeAndColours) {
  const SizeCase cases[] = {
      {640, 480, 128, 128, 96},   // 4:3
      {300, 120, 128, 128, 51},   // 120 * 128 / 300 = 51.2
      {100, 300, 64, 21, 64},     // 100 * 64 / 300 = 21.3
      {640, 200, 256, 256, 80},   // a CGA-sized file
      {40, 30, 128, 40, 30},      // smaller than asked: kept as it is
      {3, 1000, 128, 1, 128},     // never below one pixel: 3 * 128 / 1000 = 0.38
      {256, 256, 256, 256, 256},  // exactly the size
  };
  const std::string dir = ScratchDir();
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.size));
    const std::string input = dir + "/in.rgb", output = dir + "/out.png";
    WriteFile(input, RgbFile(c.width, c.height, Quadrants(c.width, c.height)));
    const RunResult run = Thumbnail({"-s", std::to_string(c.size), input, output});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const DecodedPng png = ReadRgbPng(output);
    ASSERT_EQ(png.width, c.expected_width);
    ASSERT_EQ(png.height, c.expected_height);
    if (png.width < 8 || png.height < 8) continue;
    // The middle of each quadrant.
    const auto at = [&](int x, int y) {
      const size_t i = 3 * (static_cast<size_t>(y) * png.width + x);
      return std::vector<uint8_t>(png.rgb.begin() + i, png.rgb.begin() + i + 3);
    };
    const int left = png.width / 4, right = png.width * 3 / 4, top = png.height / 4, bottom = png.height * 3 / 4;
    EXPECT_EQ(at(left, top), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(at(right, top), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(at(left, bottom), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(at(right, bottom), (std::vector<uint8_t>{255, 255, 255}));
  }
}

TEST(Thumbnail, WhatCannotBeReadOrWrittenLeavesNothingAndSaysWhy) {
  const std::string dir = ScratchDir();
  const std::string good = dir + "/good.rgb", truncated = dir + "/short.rgb", output = dir + "/out.png";
  WriteFile(good, RgbFile(20, 10, Quadrants(20, 10)));
  // A header for 100x100 with a few rows only.
  std::string cut = RgbFile(100, 100, Quadrants(100, 100));
  cut.resize(4 + 3 * 100 * 5);
  WriteFile(truncated, cut);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exit_status;
    std::string names;  // the file the message is about
  };
  const Case cases[] = {
      {"a truncated RGB file", {"-s", "128", truncated, output}, 1, truncated},
      {"no such file", {"-s", "128", dir + "/missing.rgb", output}, 1, dir + "/missing.rgb"},
      {"an output folder that does not exist", {"-s", "128", good, dir + "/none/out.png"}, 1, dir + "/none/out.png"},
      {"size 0", {"-s", "0", good, output}, 2, ""},
      {"a size that is no number", {"-s", "big", good, output}, 2, ""},
      {"a size past 4096", {"-s", "5000", good, output}, 2, ""},
      {"no output named", {"-s", "128", good}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = Thumbnail(c.args);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    EXPECT_FALSE(Exists(output));
    EXPECT_FALSE(Exists(dir + "/none/out.png"));
    if (!c.names.empty())
      EXPECT_EQ(run.err.rfind("retroview-thumbnail: " + c.names + ": ", 0), 0u) << run.err;
    else
      EXPECT_NE(run.err.find("usage: retroview-thumbnail -s SIZE INPUT OUTPUT"), std::string::npos) << run.err;
  }
}

// A kind known by name but not read is said in the thumbnailer's own words.
TEST(Thumbnail, AKindItDoesNotReadIsNamedInItsOwnWords) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/clip.mp4", std::string("\0\0\0\x18"
                                           "ftypisom\0\0\0\0isomiso2",
                                           24) +
                                   std::string(40, 'x'));
  const RunResult run = Thumbnail({"-s", "128", dir + "/clip.mp4", dir + "/out.png"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "retroview-thumbnail: " + dir +
                         "/clip.mp4: is an MP4 or QuickTime video; retroview-thumbnail reads " +
                         retroview::OpenedFormats() + " and RGB files\n");
}

// A file that never comes (a FIFO no one writes) is given up after a few
// seconds, leaving nothing, as a file manager needs of a thumbnailer.
TEST(Thumbnail, GivesUpAfterItsTime) {
  const std::string dir = ScratchDir();
  ASSERT_EQ(mkfifo((dir + "/never").c_str(), 0600), 0);
  retroview::testing::RunOptions options;
  options.timeout_ms = 30000;
  const RunResult run = RunProgram(THUMBNAIL_BINARY, {"-s", "128", dir + "/never", dir + "/out.png"}, options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "retroview-thumbnail: " + dir + "/never: gave up after 5 seconds, no thumbnail made\n");
  EXPECT_FALSE(Exists(dir + "/out.png"));
}

}  // namespace
}  // namespace rgbconv_testing

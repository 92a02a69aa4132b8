// Whole runs of the direct road: the two-colour dither and the channel stripes.
#include <gtest/gtest.h>

#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

TEST(DirectRoad, HerculesGreyDithersHalfThePixels) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/grey.rgb", RgbFileBytes(64, 16, Solid(128, 128, 128)));
  const RunResult run = RunViewer(dir, "grey.rgb\n1\n\n");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, MenuTranscript());
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  ASSERT_EQ(shot.width, 720);
  ASSERT_EQ(shot.height, 348);
  int lit = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) lit += shot.at(x, y);
  EXPECT_EQ(lit, 32);
}

}  // namespace
}  // namespace retroview::testing

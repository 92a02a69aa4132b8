// The facts every part shares: the RGB header and the screens.
#include <gtest/gtest.h>

#include "format/rgb_header.h"
#include "format/screens.h"

namespace retroview {
namespace {

// The decoding checks run at compile time, so DecodeRgbHeader must stay constexpr and a wrong
// result stops the build. Width comes first, low byte first: 0x80, 0x02 is 0x0280, or 640, and
// 0x00, 0x80 is 0x8000, or -32768.
TEST(RgbHeader, LittleEndianSignedSixteenBits) {
  static_assert(DecodeRgbHeader({0x80, 0x02, 0xE0, 0x01}).width_px == 640);
  static_assert(DecodeRgbHeader({0x80, 0x02, 0xE0, 0x01}).height_px == 480);
  static_assert(DecodeRgbHeader({0xFF, 0xFF, 0x00, 0x80}).width_px == -1);
  static_assert(DecodeRgbHeader({0xFF, 0xFF, 0x00, 0x80}).height_px == -32768);
  // Encoding is the reverse: -5 is 0xFFFB and is written FB FF.
  EXPECT_EQ(EncodeRgbHeader({-5, 32767}), (std::array<uint8_t, 4>{0xFB, 0xFF, 0xFF, 0x7F}));
}

// Worked out by hand: the enlarged screen's width over its height against 4/3.
TEST(Screens, BlockFactorsAndTheirShape) {
  struct Case {
    Screen screen;
    BlockFactors factors;
    int enlarged_width, enlarged_height;
    // Signed thousandths of 4/3, positive when the enlarged screen is too wide, rounded to the
    // nearest. CGA's 1.28 is 0.96 of 4/3, giving -40; EGA's 1.3714 is 1.0286 of it, giving 29.
    int error_permille;
  };
  for (const Case& c : {Case{Screen::hercules, {2, 3}, 1440, 1044, 34},  // 1440/1044 = 1.379
                        Case{Screen::cga, {2, 5}, 1280, 1000, -40},      // 1.280
                        Case{Screen::ega, {3, 4}, 1920, 1400, 29},       // 1.371
                        Case{Screen::vga, {1, 1}, 640, 480, 0}, Case{Screen::vga256, {5, 6}, 1600, 1200, 0}}) {
    const ScreenFacts& facts = FactsOf(c.screen);
    // The error below is computed from the factors returned here, not from the table's, so wrong
    // factors can fail several of these checks together.
    const BlockFactors factors = SquarestBlockFactors(facts.width_px, facts.height_px);
    EXPECT_EQ(factors, c.factors) << facts.name;
    EXPECT_EQ(facts.width_px * factors.x, c.enlarged_width) << facts.name;
    EXPECT_EQ(facts.height_px * factors.y, c.enlarged_height) << facts.name;
    EXPECT_EQ(BlockShapeErrorPermille(facts.width_px, facts.height_px, factors), c.error_permille) << facts.name;
  }
}

// The ratio must come back in lowest terms: EGA's 3 x 640 to 4 x 350 is 1920:1400, and dividing by
// 40 gives 48:35.
TEST(Screens, PixelAspectIsThreeWidthsToFourHeights) {
  EXPECT_EQ(FactsOf(Screen::hercules).pixel_aspect(), (PixelAspect{45, 29}));
  EXPECT_EQ(FactsOf(Screen::cga).pixel_aspect(), (PixelAspect{12, 5}));
  EXPECT_EQ(FactsOf(Screen::ega).pixel_aspect(), (PixelAspect{48, 35}));
  EXPECT_EQ(FactsOf(Screen::vga).pixel_aspect(), (PixelAspect{1, 1}));
  EXPECT_EQ(FactsOf(Screen::vga256).pixel_aspect(), (PixelAspect{6, 5}));
}

}  // namespace
}  // namespace retroview

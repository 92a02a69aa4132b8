// The studio's lettering is the desktop's bitmap font as it is: every
// printable character of each size read by the studio's own PCF reader is
// the glyph FreeType renders from the same file.
#include <gtest/gtest.h>

#include "frames/pcf_font.h"
#include "window/font_rendering.h"

namespace retroview::testing {
namespace {

constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/X11/misc/ter-u16b_iso-8859-1.pcf.gz",
    "/usr/share/fonts/X11/misc/ter-u24b_iso-8859-1.pcf.gz",
    "/usr/share/fonts/X11/misc/ter-u32b_iso-8859-1.pcf.gz",
};

TEST(StudioFont, EveryCharacterIsTheFontsOwnGlyph) {
  for (const char* file : kFontFiles) {
    SCOPED_TRACE(file);
    const std::optional<BitmapFont> font = ReadPcfFont(file);
    ASSERT_TRUE(font.has_value());
    EXPECT_GE(font->cell_width, 8);
    EXPECT_GE(font->cell_height, 16);
    for (char c = ' '; c <= '~'; ++c) {
      SCOPED_TRACE(std::string(1, c));
      const RenderedLine glyph = RenderLine(file, std::string(1, c));
      ASSERT_EQ(glyph.error, "");
      ASSERT_EQ(glyph.width, font->cell_width);
      ASSERT_EQ(glyph.height, font->cell_height);
      int differ = 0;
      for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) differ += glyph.at(x, y) != font->Lit(c, x, y) ? 1 : 0;
      EXPECT_EQ(differ, 0);
    }
  }
}

}  // namespace
}  // namespace retroview::testing

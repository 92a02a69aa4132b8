// The palette files: each format's layout, the colours in colour-number
// order as the screen shows them.
#include "capture/export_palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/painted_screen.h"

namespace retroview {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The colours of each screen, one formatted line each, by the rules.
template <typename Line>
std::string ColorLines(const VideoAdapter& adapter, Line line) {
  // Colours are appended from number 0 up, so a palette written in another order fails the
  // comparison.
  std::string text;
  for (int n = 0; n < adapter.num_colors; ++n) {
    const testing::Rgb c = testing::ShownColor(adapter, n);
    char buffer[64];
    // The callback must return the length snprintf reports, which leaves out the terminating null,
    // and its line must fit the 64 bytes: a cut line would report more than the buffer holds. The
    // longest here, "255 255 255", a tab, "Index 255" and a newline, takes 22.
    text += std::string(buffer, static_cast<size_t>(line(buffer, sizeof buffer, n, c[0], c[1], c[2])));
  }
  return text;
}

constexpr VideoMode kModes[] = {VideoMode::hercules_720x348, VideoMode::ega_640x350, VideoMode::mcga_320x200};

TEST(ExportPalette, DefaultSixteenColorsAsHex) {
  VideoAdapter adapter;
  SetAdapterMode(adapter, VideoMode::vga_640x480);
  // Bare lines of six lowercase digits, with no header or count. Colour 6 is aa5500, not the
  // aaaa00 a regular pattern would give.
  EXPECT_EQ(Text(HexPalette(adapter)),
            "000000\n0000aa\n00aa00\n00aaaa\naa0000\naa00aa\naa5500\naaaaaa\n"
            "555555\n5555ff\n55ff55\n55ffff\nff5555\nff55ff\nffff55\nffffff\n");
}

TEST(ExportPalette, TwoColorsInEachTextFormat) {
  VideoAdapter adapter;
  SetAdapterMode(adapter, VideoMode::cga_640x200);
  // The GIMP rows pad each component to three places and end in a plain newline; the JASC rows
  // below are unpadded and end in CR LF.
  EXPECT_EQ(Text(GimpPalette(adapter, "photo.cga")),
            "GIMP Palette\nName: photo.cga\nColumns: 2\n#\n  0   0   0\tIndex 0\n255 255 255\tIndex 1\n");
  EXPECT_EQ(Text(HexPalette(adapter)), "000000\nffffff\n");
  EXPECT_EQ(Text(JascPalette(adapter)), "JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n255 255 255\r\n");
}

TEST(ExportPalette, EveryColorOfEachMode) {
  for (const VideoMode mode : kModes) {
    const VideoAdapter adapter = testing::PaintedScreen(mode);
    SCOPED_TRACE(adapter.num_colors);
    // One column per colour up to 16: two colours give 2, 256 give 16.
    const std::string columns = std::to_string(adapter.num_colors < 16 ? adapter.num_colors : 16);
    EXPECT_EQ(Text(GimpPalette(adapter, "scene.mode")),
              "GIMP Palette\nName: scene.mode\nColumns: " + columns + "\n#\n" +
                  ColorLines(adapter, [](char* b, size_t s, int n, int r, int g, int bl) {
                    return std::snprintf(b, s, "%3d %3d %3d\tIndex %d\n", r, g, bl, n);
                  }));
    EXPECT_EQ(Text(HexPalette(adapter)), ColorLines(adapter, [](char* b, size_t s, int, int r, int g, int bl) {
                return std::snprintf(b, s, "%02x%02x%02x\n", r, g, bl);
              }));
    EXPECT_EQ(Text(JascPalette(adapter)), "JASC-PAL\r\n0100\r\n" + std::to_string(adapter.num_colors) + "\r\n" +
                                              ColorLines(adapter, [](char* b, size_t s, int, int r, int g, int bl) {
                                                return std::snprintf(b, s, "%d %d %d\r\n", r, g, bl);
                                              }));
    const std::vector<uint8_t> act = AdobePalette(adapter);
    // 256 entries of three bytes are 768, and four trailing bytes make 772, whatever the number of
    // colours.
    ASSERT_EQ(act.size(), 772u);
    for (int n = 0; n < 256; ++n) {
      // Entries past the adapter's last colour must be black, so the padding is checked as well.
      const testing::Rgb want = n < adapter.num_colors ? testing::ShownColor(adapter, n) : testing::Rgb{0, 0, 0};
      EXPECT_EQ((testing::Rgb{act[3 * n], act[3 * n + 1], act[3 * n + 2]}), want) << n;
    }
    // The shift binds before the |, so bytes 1 and 0 read as 256.
    EXPECT_EQ(act[768] << 8 | act[769], adapter.num_colors);  // big-endian count
    EXPECT_EQ(act[770], 0xFF);                                // no transparent colour
    EXPECT_EQ(act[771], 0xFF);
  }
}

// The name is one line of the file, whatever bytes the picture's name holds.
TEST(ExportPalette, GimpNameStaysOneLine) {
  VideoAdapter adapter;
  SetAdapterMode(adapter, VideoMode::hercules_720x348);
  // The newline in the name comes out as the four characters \x0a. The 32 characters compared are
  // 13 for the first line and 19 for the name line with its newline.
  EXPECT_EQ(Text(GimpPalette(adapter, "two\nlines")).substr(0, 32), "GIMP Palette\nName: two\\x0alines\n");
}

}  // namespace
}  // namespace retroview

// The text modes' rules alone: cells drawn by the character generator, a
// picture drawn in cells, console fonts read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/hardware/video_adapter.h"
#include "render/text/draw_text.h"
#include "render/text/picture_as_text.h"
#include "text/psf_font.h"

namespace retroview {
namespace {

// A font of 8 lines whose glyphs are what their names say: the blocks and
// halves, a shade, a line character and one letter; every other code blank.
GlyphFont MadeFont() {
  GlyphFont font;
  font.height = 8;
  font.rows.assign(256 * 8, 0);
  const auto set = [&](int code, auto row_of) {
    for (int y = 0; y < 8; ++y) font.rows[static_cast<size_t>(code * 8 + y)] = static_cast<uint8_t>(row_of(y));
  };
  set(0xDB, [](int) { return 0xFF; });
  set(0xDC, [](int y) { return y >= 4 ? 0xFF : 0; });
  set(0xDF, [](int y) { return y < 4 ? 0xFF : 0; });
  set(0xDD, [](int) { return 0xF0; });
  set(0xDE, [](int) { return 0x0F; });
  set(0xB1, [](int y) { return y % 2 ? 0xAA : 0x55; });
  set(0xC4, [](int y) { return y == 3 ? 0xFF : 0; });
  set(0x41, [](int y) { return y == 3 ? 0xFF : 0x81; });
  return font;
}

std::array<uint32_t, 16> TextColors() {
  std::array<uint32_t, 16> colors{};
  for (int i = 0; i < 16; ++i) colors[static_cast<size_t>(i)] = RgbiColorRgb(static_cast<uint8_t>(i));
  return colors;
}

// A picture of 2x1 cells of 8x8, each pixel one of the sixteen colours.
std::vector<uint8_t> PictureOf(int width, int height, const std::function<int(int, int)>& color_at) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = TextColors()[static_cast<size_t>(color_at(x, y))];
      rgb.insert(rgb.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  return rgb;
}

struct CellCase {
  const char* name;
  std::function<int(int, int)> color_at;  // over a 16x8 picture: two cells
  bool bright_background;
};

// Pictures that cells can show exactly come out exactly: flat colours of
// every one of the sixteen (the bright ones as foreground where the
// backgrounds are eight), halves across and down, and two colours in one
// cell whatever the background setting.
TEST(PictureAsText, ShowsExactlyWhatCellsCanShow) {
  std::vector<CellCase> cases;
  for (int c = 0; c < 16; ++c) {
    cases.push_back({"flat", [c](int, int) { return c; }, false});
    cases.push_back({"flat, bright backgrounds", [c](int, int) { return c; }, true});
  }
  cases.push_back({"left and right halves", [](int x, int) { return x % 8 < 4 ? 14 : 1; }, false});
  cases.push_back({"top and bottom halves", [](int, int y) { return y < 4 ? 12 : 2; }, false});
  cases.push_back({"two bright colours", [](int, int y) { return y < 4 ? 11 : 13; }, true});
  cases.push_back({"a cell of each", [](int x, int) { return x < 8 ? 4 : 15; }, false});
  const GlyphFont font = MadeFont();
  for (const CellCase& c : cases) {
    const TextLook look{8, c.bright_background};
    const std::vector<uint8_t> rgb = PictureOf(16, 8, c.color_at);
    const TextScreen screen = PictureAsText(16, 8, rgb, font, look, TextColors(), TextGlyphs::all);
    ASSERT_EQ(screen.cells.size(), 2u);
    const TextPixels drawn = DrawText(screen, font, look);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(drawn.colors[static_cast<size_t>(y * 16 + x)], c.color_at(x, y))
            << c.name << " at " << x << "," << y << " (colour " << c.color_at(0, 0) << ")";
    if (!c.bright_background) {
      for (const TextCell& cell : screen.cells) EXPECT_EQ(cell.attribute & 0x80, 0) << c.name << ": nothing blinks";
    }
  }
}

// A fine checkerboard of two colours is the shade in those colours, not the
// flat colour nearest their mixture; with the blocks alone it stays a block
// glyph.
TEST(PictureAsText, FineMixturesAreShadesAndBlocksKeepToBlocks) {
  const GlyphFont font = MadeFont();
  const TextLook look{8, false};
  const std::vector<uint8_t> rgb = PictureOf(8, 8, [](int x, int y) { return (x + y) % 2 ? 15 : 1; });
  const TextScreen all = PictureAsText(8, 8, rgb, font, look, TextColors(), TextGlyphs::all);
  EXPECT_EQ(all.cells[0].character, 0xB1);
  EXPECT_EQ(all.cells[0].attribute, 0x1F) << "white on blue: a white background would blink";
  const std::vector<uint8_t> letter = PictureOf(8, 8, [](int x, int y) { return y == 3 || x == 0 || x == 7 ? 15 : 0; });
  EXPECT_EQ(PictureAsText(8, 8, letter, font, look, TextColors(), TextGlyphs::all).cells[0].character, 0x41);
  const uint8_t block = PictureAsText(8, 8, letter, font, look, TextColors(), TextGlyphs::blocks).cells[0].character;
  EXPECT_NE(std::string("\x20\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF").find(static_cast<char>(block)), std::string::npos);
}

TEST(DrawText, NinthDotRepeatsTheEighthForLineCharactersOnly) {
  const GlyphFont font = MadeFont();
  TextScreen screen{2, 1, {{0xC4, 0x07}, {0x41, 0x07}}};
  const TextPixels drawn = DrawText(screen, font, {9, false});
  ASSERT_EQ(drawn.width, 18);
  EXPECT_EQ(drawn.colors[3 * 18 + 8], 7) << "the line goes on into the ninth dot";
  EXPECT_EQ(drawn.colors[3 * 18 + 9 + 8], 0) << "a letter's ninth dot is the background";
  EXPECT_EQ(drawn.colors[3 * 18 + 9 + 7], 7);
}

TEST(DrawText, AttributeBitSevenBlinksOrBrightensTheBackground) {
  const GlyphFont font = MadeFont();
  const TextScreen screen{1, 1, {{0xDD, 0x9E}}};  // left half yellow on blue, bit 7 set
  const TextPixels on = DrawText(screen, font, {8, false}, true), off = DrawText(screen, font, {8, false}, false);
  EXPECT_EQ(on.colors[0], 14);
  EXPECT_EQ(on.colors[7], 1);
  EXPECT_EQ(off.colors[0], 1) << "in the blink's off phase the glyph is not drawn";
  const TextPixels bright = DrawText(screen, font, {8, true}, false);
  EXPECT_EQ(bright.colors[0], 14);
  EXPECT_EQ(bright.colors[7], 9) << "bit 7 is the background's intensity";
}

TEST(VideoAdapter, TextModeCellsAreDrawnByTheCharacterGenerator) {
  VideoAdapter adapter;
  auto fonts = std::make_shared<CharacterGenerator>();
  fonts->font8 = MadeFont();
  adapter.character_generator = fonts;
  SetAdapterMode(adapter, VideoMode::text_cga_40x25);
  ASSERT_EQ(adapter.width_px, 320);
  ASSERT_EQ(adapter.text_memory.size(), 2000u);
  WriteTextCell(adapter, 41, 0xDB, 0x0C);  // row 1, column 1
  EXPECT_EQ(adapter.text_memory[82], 0xDB);
  EXPECT_EQ(adapter.memory[static_cast<size_t>(8 * 320 + 8)], 12);
  EXPECT_EQ(adapter.memory[static_cast<size_t>(8 * 320 + 16)], 0);
  WriteTextCell(adapter, 1000, 0xDB, 0x0C);  // off the screen: dropped
  EXPECT_EQ(adapter.text_memory.size(), 2000u);
  EXPECT_EQ(adapter.screen_colors[6], 0xAA5500u) << "brown";
}

// The blink's dark half draws the blinking cells' background alone and
// leaves the others; the lit half draws them as written. With the bright
// background set nothing blinks.
TEST(VideoAdapter, TheBlinksDarkHalfHidesTheBlinkingGlyphs) {
  VideoAdapter adapter;
  auto fonts = std::make_shared<CharacterGenerator>();
  fonts->font8 = MadeFont();
  adapter.character_generator = fonts;
  SetAdapterMode(adapter, VideoMode::text_cga_40x25);
  EXPECT_FALSE(HasBlinkingCells(adapter));
  WriteTextCell(adapter, 0, 0xDB, 0x9E);  // yellow on blue, blinking
  WriteTextCell(adapter, 1, 0xDB, 0x1E);  // yellow on blue, steady
  EXPECT_TRUE(HasBlinkingCells(adapter));
  const std::vector<uint8_t> lit = adapter.memory;
  DrawBlinkPhase(adapter, false);
  EXPECT_EQ(adapter.memory[0], 1) << "only the background";
  EXPECT_EQ(adapter.memory[8], 14) << "the steady cell";
  EXPECT_EQ(adapter.text_memory[1], 0x9E) << "the text buffer is not changed";
  DrawBlinkPhase(adapter, true);
  EXPECT_EQ(adapter.memory, lit);
  SetBlink(adapter, false);
  EXPECT_FALSE(HasBlinkingCells(adapter));
  DrawBlinkPhase(adapter, false);
  EXPECT_EQ(adapter.memory[0], 14) << "bit 7 the bright background: nothing blinks";
}

// PSF fonts of both versions, their glyphs put in code page 437's order by
// the Unicode table: glyph 7 is the full block, glyph 9 the letter A.
std::vector<uint8_t> PsfFile(int version) {
  std::vector<uint8_t> bytes;
  const auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  if (version == 1) {
    bytes = {0x36, 0x04, 0x02, 8};
  } else {
    bytes = {0x72, 0xB5, 0x4A, 0x86};
    for (const uint32_t v : {0u, 32u, 1u, 256u, 8u, 8u, 8u}) u32(v);
  }
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int y = 0; y < 8; ++y) bytes.push_back(static_cast<uint8_t>(glyph));
  for (int glyph = 0; glyph < 256; ++glyph) {
    const char32_t c = glyph == 7 ? U'\u2588' : glyph == 9 ? U'A' : char32_t(0xE000 + glyph);
    if (version == 1) {
      bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), 0xFF, 0xFF});
    } else {
      if (c < 0x80)
        bytes.push_back(static_cast<uint8_t>(c));
      else
        bytes.insert(bytes.end(), {static_cast<uint8_t>(0xE0 | c >> 12), static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)),
                                   static_cast<uint8_t>(0x80 | (c & 0x3F))});
      bytes.push_back(0xFF);
    }
  }
  return bytes;
}

TEST(PsfFont, GlyphsTakeCodePage437OrderFromTheUnicodeTable) {
  for (const int version : {1, 2}) {
    const Result<PsfFont> font = ParsePsfFont(PsfFile(version));
    ASSERT_TRUE(font.ok()) << "version " << version << ": " << font.why();
    EXPECT_EQ(font->font.height, 8);
    EXPECT_EQ(font->font.Row(0xDB, 0), 7) << "version " << version;
    EXPECT_EQ(font->font.Row(0x41, 5), 9);
    EXPECT_EQ(font->font.Row(0x42, 0), 0) << "a code the font lacks is blank";
    EXPECT_TRUE(font->missing[0x42]);
    EXPECT_FALSE(font->missing[0x41]);
  }
}

TEST(PsfFont, DamagedFilesAreRefusedWithTheirReason) {
  std::vector<uint8_t> cut = PsfFile(2);
  cut.resize(1000);
  std::vector<uint8_t> wide = PsfFile(2);
  wide[28] = 9;  // nine dots a row
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
      {{}, "not a PSF console font"},
      {{'h', 'e', 'l', 'l', 'o'}, "not a PSF console font"},
      {cut, "the file ends before its glyphs do"},
      {wide, "its glyphs are not eight dots wide"},
  };
  for (const auto& [bytes, why] : cases) {
    const Result<PsfFont> font = ParsePsfFont(bytes);
    ASSERT_FALSE(font.ok());
    EXPECT_EQ(font.why(), why);
  }
}

}  // namespace
}  // namespace retroview

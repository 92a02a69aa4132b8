// Text art on the modes' screens: a text mode holds the art's own cells from
// the row scrolled to, as many as the mode has rows and columns; a graphics
// mode a VGA text screen's height of them; the record's words for a title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "format/modes.h"
#include "show/text_art_screen.h"

namespace retroview {
namespace {

const ModeFacts& ModeNamed(const char* name) { return *FindMode(name); }

// Art of `columns` x `rows` whose every cell says where it is: character
// (column + row) & 0xFF, attribute row & 0xFF.
TextArt NumberedArt(int columns, int rows) {
  TextArt art;
  art.screen = TextScreen{columns, rows, {}};
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      art.screen.cells.push_back({static_cast<uint8_t>(column + row), static_cast<uint8_t>(row)});
  return art;
}

MachineSettings WithBlankFonts() {
  MachineSettings settings;
  auto fonts = std::make_shared<CharacterGenerator>();
  for (GlyphFont* font : {&fonts->font8, &fonts->font14, &fonts->font16}) font->rows.assign(256 * 16, 0);
  fonts->font8.height = 8;
  fonts->font14.height = 14;
  fonts->font16.height = 16;
  settings.character_generator = fonts;
  return settings;
}

TEST(TextArtScreen, TheRowsAScreenShows) {
  const struct {
    const char* mode;
    int art_rows, font_height;
    int screen_rows, last_row;
  } cases[] = {
      {"vga-text", 60, 16, 25, 35},   {"vga-text50", 60, 16, 50, 10}, {"ega-text", 60, 16, 25, 35},
      {"cga-text40", 60, 16, 25, 35}, {"vga-text50", 30, 16, 50, 0},  {"vga", 60, 16, 25, 35},
      {"vga256", 60, 8, 50, 10},      {"hercules", 20, 16, 25, 0},    {"ega", 60, 14, 28, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.font_height));
    TextArt art = NumberedArt(80, c.art_rows);
    art.font_height = c.font_height;
    EXPECT_EQ(TextArtScreenRows(art, ModeNamed(c.mode)), c.screen_rows);
    EXPECT_EQ(LastTextArtRow(art, ModeNamed(c.mode)), c.last_row);
  }
  const TextArt art = NumberedArt(80, 60);
  EXPECT_EQ(GraphicsTextArtRows(art, 10), (TextArtRows{10, 25}));
  EXPECT_EQ(GraphicsTextArtRows(art, 50), (TextArtRows{35, 25})) << "the last screen is a full one";
}

// The cells from the row scrolled to, cut at the screen's columns and at
// the art's end (blanks below it); blink as the art's record or the option
// says.
TEST(TextArtScreen, ATextModeHoldsTheArtsCells) {
  const struct {
    const char* mode;
    int columns, rows, first_row;
    bool art_bright, option_bright;
  } cases[] = {
      {"vga-text", 80, 60, 20, false, false},  {"vga-text", 80, 60, 35, true, false},
      {"vga-text50", 100, 30, 5, false, true}, {"cga-text40", 80, 25, 0, false, false},
      {"ega-text", 60, 10, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " from row " + std::to_string(c.first_row));
    TextArt art = NumberedArt(c.columns, c.rows);
    art.look.bright_background = c.art_bright;
    const Result<VideoAdapter> screen =
        TextArtInMode(WithBlankFonts(), art, c.first_row, ModeNamed(c.mode), c.option_bright);
    ASSERT_TRUE(screen) << screen.why();
    const TextGeometry& text = *FindTextGeometry(screen->mode);
    EXPECT_EQ(screen->bright_background, c.art_bright || c.option_bright);
    for (int row = 0; row < text.rows; ++row)
      for (int column = 0; column < text.columns; ++column) {
        const size_t at = 2 * static_cast<size_t>(row * text.columns + column);
        const int art_row = c.first_row + row;
        const bool in_art = art_row < c.rows && column < c.columns;
        ASSERT_EQ(screen->text_memory[at], in_art ? static_cast<uint8_t>(column + art_row) : 0x20)
            << column << "," << row;
        ASSERT_EQ(screen->text_memory[at + 1], in_art ? static_cast<uint8_t>(art_row) : 0x07) << column << "," << row;
      }
  }
  EXPECT_FALSE(TextArtInMode(WithBlankFonts(), NumberedArt(80, 25), 0, ModeNamed("vga"), false));
}

TEST(TextArtScreen, WhatTheRecordSays) {
  const auto with = [](const char* title, const char* author, uint8_t data_type, uint8_t file_type, uint16_t width,
                       const char* font, uint8_t flags) {
    TextArt art = NumberedArt(80, 1);
    art.sauce = SauceRecord{title, author, font, data_type, file_type, width, 0, flags, 0};
    return art;
  };
  const struct {
    TextArt art;
    std::string shown;
  } cases[] = {
      {with("Night", "Ann", 1, 1, 80, "IBM VGA", 0), "\u201cNight\u201d by Ann, 80 columns, IBM VGA font, blink"},
      {with("", "Ann", 1, 1, 160, "", 1), "by Ann, 160 columns, iCE colours"},
      {with("Sky", "", 5, 30, 0, "", 0), "\u201cSky\u201d, 60 columns, blink"},
      {with("Logo", "B", 6, 0, 0, "", 0), "\u201cLogo\u201d by B"},
      // Code page 437 as it shows; control codes as blanks.
      {with("Caf\x82\x1b[2J", "\xe1", 1, 1, 0, "", 0), "\u201cCaf\u00e9 [2J\u201d by \u00df, blink"},
  };
  for (const auto& c : cases) EXPECT_EQ(SauceShown(c.art), c.shown);
  EXPECT_EQ(SauceShown(NumberedArt(80, 1)), "") << "no record, nothing to say";
}

}  // namespace
}  // namespace retroview

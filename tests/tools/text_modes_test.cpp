// The text modes drawn by the built program: the screen is the text buffer as
// the character generator draws it, in the sixteen text colours, and the
// buffer written with --format vram scans out as that screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "render/text/draw_text.h"
#include "support/external_reader.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "text/psf_font.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::IndexedPng;
using retroview::testing::ReadFile;
using retroview::testing::ReadIndexedPng;
using retroview::testing::Rgb;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

struct TextMode {
  const char* name;
  int columns, rows, cell_width, cell_height;
};

const TextMode kTextModes[] = {
    {"vga-text", 80, 25, 9, 16}, {"vga-text50", 80, 50, 9, 8}, {"ega-text", 80, 25, 8, 14},
    {"cga-text", 80, 25, 8, 8},  {"cga-text40", 40, 25, 8, 8},
};

// The sixteen text colours of the CGA's RGBI lines, brown as its monitor
// showed colour 6; the EGA and VGA show the same sixteen in text.
Rgb TextColor(int c) {
  const int i = (c >> 3) & 1;
  const auto level = [i](int bit) { return static_cast<uint8_t>(0xAA * bit + 0x55 * i); };
  Rgb rgb = {level((c >> 2) & 1), level((c >> 1) & 1), level(c & 1)};
  if (c == 6) rgb[1] = 0x55;
  return rgb;
}

// For every text mode: the PNG is the screen in the sixteen colours in their
// order; the text buffer is columns x rows cells at B800:0000; drawn in the
// system's font by the rule of the cells (the ninth dot, blink), it is the
// PNG pixel for pixel; and without --bright-background nothing blinks.
TEST(TextModes, TheTextBufferIsTheScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(160, 100, Pattern(160, 100, 3)));
  for (const bool bright : {false, true}) {
    for (const TextMode& mode : kTextModes) {
      SCOPED_TRACE(std::string(mode.name) + (bright ? " with bright backgrounds" : ""));
      std::vector<std::string> extra;
      if (bright) extra.push_back("--bright-background");
      std::vector<std::string> png_args = {"-m", mode.name, "-o", "png/", "pic.png"};
      std::vector<std::string> vram_args = {"-m", mode.name, "--format", "vram", "-o", "vram/", "pic.png"};
      png_args.insert(png_args.begin(), extra.begin(), extra.end());
      vram_args.insert(vram_args.begin(), extra.begin(), extra.end());
      const auto png_run = RunViewerArgs(dir, png_args);
      ASSERT_EQ(png_run.exit_status, 0) << png_run.err;
      const auto vram_run = RunViewerArgs(dir, vram_args);
      ASSERT_EQ(vram_run.exit_status, 0) << vram_run.err;
      const IndexedPng png = ReadIndexedPng(dir + "/png/pic." + mode.name + ".png");
      ASSERT_EQ(png.width, mode.columns * mode.cell_width);
      ASSERT_EQ(png.height, mode.rows * mode.cell_height);
      ASSERT_EQ(png.palette.size(), 16u);
      for (int c = 0; c < 16; ++c) EXPECT_EQ(png.palette[static_cast<size_t>(c)], TextColor(c)) << "colour " << c;

      const std::string file = ReadFile(dir + "/vram/pic." + mode.name + ".vram.bsv");
      const size_t cells = static_cast<size_t>(mode.columns * mode.rows);
      ASSERT_EQ(file.size(), 7 + 2 * cells);
      EXPECT_EQ(file.substr(0, 7),
                std::string({'\xFD', '\x00', '\xB8', '\x00', '\x00', static_cast<char>((2 * cells) & 0xFF),
                             static_cast<char>((2 * cells) >> 8)}));
      retroview::TextScreen screen{mode.columns, mode.rows, {}};
      int blinking = 0;
      for (size_t i = 0; i < cells; ++i) {
        screen.cells.push_back({static_cast<uint8_t>(file[7 + 2 * i]), static_cast<uint8_t>(file[8 + 2 * i])});
        blinking += screen.cells.back().attribute & 0x80 ? 1 : 0;
      }
      if (!bright) {
        EXPECT_EQ(blinking, 0);
      }
      const auto font = retroview::LoadTextFont(mode.cell_height);
      ASSERT_TRUE(font.ok()) << font.why();
      const retroview::TextPixels drawn = retroview::DrawText(screen, *font, {mode.cell_width, bright});
      EXPECT_TRUE(drawn.colors == png.pixels) << "the text buffer does not draw as the screen";
    }
  }
}

// A screen of one text colour is that colour at every pixel, whether the
// colour is one of the eight backgrounds or not.
TEST(TextModes, AFlatTextColourIsShownAsItIs) {
  const std::string dir = ScratchDir();
  for (const int c : {1, 6, 13}) {
    const Rgb rgb = TextColor(c);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64 * 48; ++i) pixels.insert(pixels.end(), rgb.begin(), rgb.end());
    WriteFile(dir + "/flat.png", RgbPngBytes(64, 48, pixels));
    const auto run = RunViewerArgs(dir, {"-m", "cga-text40", "-o", "flat.out.png", "flat.png"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng png = ReadIndexedPng(dir + "/flat.out.png");
    // A 4:3 picture fills the 4:3 screen.
    int wrong = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) wrong += png.at(x, y) != c ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "colour " << c;
  }
}

// --font puts a console font of the user's in place of the system's of its
// height: a PSF2 file whose glyph n has every row n, whose Unicode table
// gives the full block glyph 255 and code page 437's other codes nothing.
// The screen is the text buffer drawn in that font; a file that is no font
// is refused, naming it.
TEST(TextModes, AFontOfTheUsersDrawsTheCells) {
  const std::string dir = ScratchDir();
  std::string font = {'\x72', '\xB5', '\x4A', '\x86'};
  for (const uint32_t v : {0u, 32u, 1u, 256u, 8u, 8u, 8u})
    for (int i = 0; i < 4; ++i) font.push_back(static_cast<char>(v >> (8 * i)));
  for (int glyph = 0; glyph < 256; ++glyph) font.append(8, static_cast<char>(glyph));
  for (int glyph = 0; glyph < 256; ++glyph) {
    font +=
        glyph == 255 ? std::string("\xE2\x96\x88") : std::string("\xEE\x80") + static_cast<char>(0x80 | (glyph & 0x3F));
    font += '\xFF';
  }
  WriteFile(dir + "/mine.psf", font);
  WriteFile(dir + "/pic.png", RgbPngBytes(160, 100, Pattern(160, 100, 11)));
  for (const std::string form : {"png/", "vram/"}) {
    std::vector<std::string> args = {"-m", "cga-text40", "--font", "mine.psf", "-o", form, "pic.png"};
    if (form == "vram/") args.insert(args.begin(), {"--format", "vram"});
    const auto run = RunViewerArgs(dir, args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  const IndexedPng png = ReadIndexedPng(dir + "/png/pic.cga-text40.png");
  const std::string memory = ReadFile(dir + "/vram/pic.cga-text40.vram.bsv").substr(7);
  retroview::GlyphFont drawn_in;
  drawn_in.height = 8;
  drawn_in.rows.assign(256 * 8, 0);
  for (int y = 0; y < 8; ++y) drawn_in.rows[static_cast<size_t>(0xDB * 8 + y)] = 0xFF;
  retroview::TextScreen screen{40, 25, {}};
  for (size_t i = 0; i < 1000; ++i)
    screen.cells.push_back({static_cast<uint8_t>(memory[2 * i]), static_cast<uint8_t>(memory[2 * i + 1])});
  EXPECT_TRUE(retroview::DrawText(screen, drawn_in, {8, false}).colors == png.pixels);

  const auto refused = RunViewerArgs(dir, {"-m", "vga-text", "--font", "pic.png", "-o", "x.png", "pic.png"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, "retroview: --font pic.png: not a PSF console font\n");
}

// The art's own forms read by a reader that is not ours: ansilove draws each
// of them in its own font, so its cells are compared by colour: every pixel
// of a cell is the cell's foreground or background as the text buffer holds
// them, all background for a blank and all foreground for a full block.
TEST(TextModes, TheArtFormsAreReadAsTheScreenByAnsilove) {
  const std::string ansilove = retroview::testing::FindProgram("ansilove");
  if (ansilove.empty()) GTEST_SKIP() << "ansilove is not installed (scripts/install-deps.sh --tests)";
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(160, 100, Pattern(160, 100, 7)));
  for (const bool bright : {false, true}) {
    for (const TextMode& mode : {kTextModes[0], kTextModes[4]}) {
      std::vector<std::string> look = {"-m", mode.name};
      if (bright) look.push_back("--bright-background");
      std::vector<std::string> vram = look;
      vram.insert(vram.end(), {"--format", "vram", "-o", "vram/", "pic.png"});
      ASSERT_EQ(RunViewerArgs(dir, vram).exit_status, 0);
      const std::string memory = ReadFile(dir + "/vram/pic." + mode.name + ".vram.bsv").substr(7);
      for (const std::string form : {"ans", "bin", "xb"}) {
        SCOPED_TRACE(std::string(mode.name) + "." + form + (bright ? " with bright backgrounds" : ""));
        std::vector<std::string> args = look;
        const std::string art = std::string("pic.") + mode.name + "." + form;
        args.insert(args.end(), {"-o", art, "pic.png"});
        const auto run = RunViewerArgs(dir, args);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        retroview::testing::RunOptions options;
        options.working_dir = dir;
        std::vector<std::string> oracle = {"-q", "-b", "9", "-c", std::to_string(mode.columns)};
        if (bright) oracle.push_back("-i");
        oracle.insert(oracle.end(), {"-o", art + ".png", art});
        ASSERT_EQ(retroview::testing::RunProgram(ansilove, oracle, options).exit_status, 0);
        const IndexedPng drawn = ReadIndexedPng(dir + "/" + art + ".png");
        ASSERT_EQ(drawn.width % mode.columns, 0);
        const int cell_width = drawn.width / mode.columns, cell_height = drawn.height / mode.rows;
        int wrong = 0;
        for (int row = 0; row < mode.rows; ++row)
          for (int column = 0; column < mode.columns; ++column) {
            const size_t cell = static_cast<size_t>(row * mode.columns + column);
            const auto character = static_cast<uint8_t>(memory[2 * cell]);
            const auto attribute = static_cast<uint8_t>(memory[2 * cell + 1]);
            const Rgb fore = TextColor(attribute & 15), back = TextColor((attribute >> 4) & (bright ? 15 : 7));
            for (int y = 0; y < cell_height; ++y)
              for (int x = 0; x < cell_width; ++x) {
                const Rgb shown = drawn.palette[drawn.at(column * cell_width + x, row * cell_height + y)];
                const bool fits = character == 0x20   ? shown == back
                                  : character == 0xDB ? shown == fore
                                                      : shown == fore || shown == back;
                wrong += fits ? 0 : 1;
              }
          }
        EXPECT_EQ(wrong, 0) << "pixels of other colours than their cell's";
      }
    }
  }
}

}  // namespace
}  // namespace rgbconv_testing

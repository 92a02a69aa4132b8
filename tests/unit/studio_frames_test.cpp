// The studio's own frames: the contact sheet's tiles show each mode's screen
// at 4:3, a click finds its tile, the lettering, and the names S saves under.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "capture/screenshot.h"
#include "format/modes.h"
#include "frames/studio_frames.h"
#include "pc/host/monitor_colors.h"
#include "studio/studio_keys.h"
#include "studio/studio_save.h"
#include "support/painted_screen.h"
#include "support/rgb_fixture.h"

namespace retroview {
namespace {

VideoAdapter Screen(VideoMode mode) {
  VideoAdapter screen;
  SetAdapterMode(screen, mode);
  for (int y = 0; y < screen.height_px; ++y)
    for (int x = 0; x < screen.width_px; ++x) WritePixel(screen, x, y, static_cast<unsigned>(x / 7 + y / 5));
  return screen;
}

// The studio's own letters (cells of 12x16): the layout then does not hang
// on the fonts the desktop has.
StudioFonts OwnFonts() { return {{OwnLetters()}}; }

// The sheet's layout worked out by hand: labels 2 * 16 + 6 = 38 high, gaps
// of 8. In 960x720 with 8 tiles: 3 columns give min((960 - 32) / 3,
// ((720 - 32) / 3 - 38) * 4 / 3) = min(309, 254), 252 as a multiple of 4;
// 2 columns 176, 4 columns 228. The grid is 3 * 252 + 16 = 772 wide and
// 3 * (189 + 38) + 16 = 697 high, centred.
TEST(ContactSheet, TilesAsLargeAsTheWindowAllows) {
  struct Case {
    const char* what;
    int width, height, tiles;
    int columns, tile_width, left, top;
  };
  const Case cases[] = {
      {"960x720, eight tiles", 960, 720, 8, 3, 252, 94, 11},
      // 4 columns: min(470, ((1080 - 24) / 2 - 38) * 4 / 3 = 653) = 470, 468;
      // 3 columns only 412. 4 * 468 + 24 = 1896 wide, 2 * 389 + 8 = 786 high.
      {"1920x1080, eight tiles", 1920, 1080, 8, 4, 468, 12, 147},
      // Seventeen tiles: 5 columns, 4 rows: min(182, ((720 - 40) / 4 - 38)
      // * 4 / 3 = 176) = 176; 6 columns 148, 4 columns 128 (5 rows).
      // 5 * 176 + 32 = 912 wide, 4 * (132 + 38) + 24 = 704 high.
      {"960x720, seventeen tiles", 960, 720, 17, 5, 176, 24, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SheetGeometry sheet = PlanSheet(c.width, c.height, c.tiles, OwnFonts());
    EXPECT_EQ(sheet.columns, c.columns);
    EXPECT_EQ(sheet.tile_width, c.tile_width);
    EXPECT_EQ(sheet.tile_height * 4, sheet.tile_width * 3);
    EXPECT_EQ(sheet.left, c.left);
    EXPECT_EQ(sheet.top, c.top);
    // Every tile and its label inside the window, none over another, and a
    // point on each finds it.
    for (int i = 0; i < c.tiles; ++i) {
      const TileRect tile = SheetTile(sheet, i);
      EXPECT_GE(tile.x, 0);
      EXPECT_GE(tile.y, 0);
      EXPECT_LE(tile.x + tile.width, c.width);
      EXPECT_LE(tile.y + tile.height + sheet.label_height, c.height);
      EXPECT_EQ(SheetTileAt(sheet, tile.x + tile.width - 1, tile.y + tile.height + sheet.label_height - 1), i);
      EXPECT_EQ(SheetTileAt(sheet, tile.x, tile.y), i);
    }
    EXPECT_EQ(SheetTileAt(sheet, 0, 0), -1);
  }
}

// Each tile is its screen's area averaged in linear light: a screen of
// black and white columns shrunk to half its width is grey 188 (half the
// light, 0.5 in sRGB: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354), where
// averaging the sRGB numbers would give 128 and point sampling black or
// white.
TEST(ContactSheet, TilesAreAreaAveragedInLinearLight) {
  Canvas stripes = MakeCanvas(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) stripes.at(x, y) = x % 2 == 0 ? 0xFFFFFFu : 0u;
  Canvas canvas = MakeCanvas(10, 10, 0x123456);
  AreaAverageInto(canvas, stripes, {1, 2, 4, 3});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      const bool inside = x >= 1 && x < 5 && y >= 2 && y < 5;
      EXPECT_EQ(canvas.at(x, y), inside ? 0xBCBCBCu : 0x123456u);
    }
  // 8 columns into 3, each tile pixel 8/3 columns: the first covers white,
  // black and 2/3 of white, in linear light (1 + 0 + 2/3) / (8/3) = 0.625,
  // in sRGB 0.8124, 207.
  Canvas third = MakeCanvas(3, 1);
  Canvas row = MakeCanvas(8, 1);
  for (int x = 0; x < 8; ++x) row.at(x, 0) = x % 2 == 0 ? 0xFFFFFFu : 0u;
  AreaAverageInto(third, row, {0, 0, 3, 1});
  EXPECT_EQ(third.at(0, 0), 0xCFCFCFu);
}

// The sheet: each mode's tile its screen, the last tile the original, the
// labels under each; a picture that failed shows why in its tile.
TEST(ContactSheet, EachTileShowsItsScreenOrWhyNot) {
  const StudioFonts fonts = OwnFonts();
  const SheetGeometry sheet = PlanSheet(960, 720, static_cast<int>(kModes.size()) + 1, fonts);
  std::vector<SheetTileContent> tiles(kModes.size() + 1);
  Canvas white = MakeCanvas(64, 48, 0xFFFFFF);
  for (size_t i = 0; i + 1 < tiles.size(); ++i) tiles[i].picture = white;
  tiles[2].picture.reset();
  tiles[2].failure = "too dark";
  tiles.back().picture = MakeCanvas(64, 48, 0x0000FF);
  const Canvas canvas = ContactSheet(sheet, tiles, fonts, 960, 720);
  for (size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(i);
    const TileRect tile = SheetTile(sheet, static_cast<int>(i));
    const uint32_t centre = canvas.at(tile.x + tile.width / 2, tile.y + tile.height / 4);
    EXPECT_EQ(centre, i == 2 ? 0u : i + 1 == tiles.size() ? 0x0000FFu : 0xFFFFFFu);
    // Lettering in the label under the tile, none beside it.
    int lit = 0;
    for (int y = tile.y + tile.height; y < tile.y + tile.height + sheet.label_height; ++y)
      for (int x = tile.x; x < tile.x + tile.width; ++x) lit += canvas.at(x, y) != 0 ? 1 : 0;
    EXPECT_GT(lit, 0);
  }
  // The failed tile has its reason written in it.
  const TileRect failed = SheetTile(sheet, 2);
  int lettered = 0;
  for (int y = failed.y; y < failed.y + failed.height; ++y)
    for (int x = failed.x; x < failed.x + failed.width; ++x) lettered += canvas.at(x, y) != 0 ? 1 : 0;
  EXPECT_GT(lettered, 0);
}

TEST(ContactSheet, TheTintColorsTheLitPixelsOfTheTwoColorModesOnly) {
  VideoAdapter cga = Screen(VideoMode::cga_640x200);
  VideoAdapter vga = Screen(VideoMode::vga_640x480);
  EXPECT_EQ(MonitorColors(cga, MonitorTint::amber)[1], 0xFFB000u);
  EXPECT_EQ(MonitorColors(cga, MonitorTint::amber)[0], 0u);
  EXPECT_EQ(MonitorColors(cga, MonitorTint::green)[1], 0x33FF33u);
  EXPECT_EQ(MonitorColors(vga, MonitorTint::amber)[15], 0xFFFFFFu);
}

// A message longer than the window is wide is wrapped at words over as
// many lines as it needs, never cut: with cells of 12x16 and padding of 8, a
// window 320 wide holds (320 - 32) / 12 = 24 characters a line.
// A label that does not fit its tile is cut after a whole word and ends
// with "..."; one that fits is whole. At every window size, in the desktop's
// fonts and the studio's own, no label line is wider than its tile.
TEST(ContactSheet, LabelsEndAtAWordOrWithDots) {
  const BitmapFont own = OwnLetters();  // cells 12 wide
  const size_t vga = IndexOfMode(*FindMode("vga"));
  EXPECT_EQ(SheetLabel(vga, 12 * 40, own)[1], "16 colours from the picture");
  EXPECT_EQ(SheetLabel(vga, 12 * 20, own)[1], "16 colours from...");
  EXPECT_EQ(SheetLabel(vga, 12 * 6, own)[1], "16...");
  EXPECT_EQ(SheetLabel(vga, 12 * 4, own)[1], "1...");
  EXPECT_EQ(SheetLabel(IndexOfMode(*FindMode("ega-stripes")), 12 * 20, own)[1], "fixed red/green...");
  EXPECT_EQ(SheetLabel(IndexOfMode(*FindMode("cga4-warm-low")), 12 * 10, own)[0], "b cga4...");
  EXPECT_EQ(SheetLabel(IndexOfMode(*FindMode("cga4-warm-low")), 12 * 14, own)[0], "b cga4-warm...");
  EXPECT_EQ(SheetLabel(kModes.size(), 12 * 12, own)[1], "click to...");
  for (const StudioFonts& fonts : {LoadStudioFonts(), OwnFonts()})
    for (int width = 240; width <= 2560; width += 40) {
      const int height = width * 3 / 4 + (width % 80 == 0 ? 0 : width / 5);
      const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(kModes.size()) + 1, fonts);
      const BitmapFont& font = fonts.sizes[sheet.font];
      for (size_t tile = 0; tile <= kModes.size(); ++tile) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " tile " + std::to_string(tile));
        const std::array<std::string, 2> whole = SheetLabel(tile, 1 << 20, font);
        const std::array<std::string, 2> label = SheetLabel(tile, sheet.tile_width, font);
        for (size_t line = 0; line < 2; ++line) {
          EXPECT_LE(static_cast<int>(label[line].size()) * font.cell_width, sheet.tile_width);
          if (label[line] == whole[line] || label[line].size() <= 3) continue;
          ASSERT_TRUE(label[line].ends_with("...")) << label[line];
          const std::string kept = label[line].substr(0, label[line].size() - 3);
          ASSERT_TRUE(whole[line].starts_with(kept)) << label[line];
          const char next = whole[line][kept.size()];
          EXPECT_TRUE(next == ' ' || next == ',' || next == '/' || next == '-' || kept.find(' ') == std::string::npos)
              << label[line] << " ends mid-word";
        }
      }
    }
}

TEST(MessageOverlay, ALongMessageIsWrappedWithinTheWindow) {
  const std::string text =
      "notes.txt: not a picture retroview reads (PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC, AVIF, PCX, binary "
      "PPM/PGM or RGB); read as an RGB file, its header gives 25960x27756 (2161637284 bytes), but the file has only 6";
  const Canvas overlay = MessageOverlay(text, OwnFonts(), 320);
  EXPECT_LE(overlay.width, 320);
  const int lines = (overlay.height - 16) / 16;
  EXPECT_EQ(overlay.height, lines * 16 + 16);
  EXPECT_GE(lines * 24, static_cast<int>(text.size()));
  // Every line is lettered.
  for (int line = 0; line < lines; ++line) {
    int lit = 0;
    for (int y = 8 + line * 16; y < 8 + (line + 1) * 16; ++y)
      for (int x = 0; x < overlay.width; ++x) lit += (overlay.at(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(lit, 0) << "line " << line;
  }
  EXPECT_EQ(MessageOverlay("saved", OwnFonts(), 320).height, 32);
}

TEST(StudioFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
  std::set<GlyphRows> seen;
  for (char c = '!'; c <= '~'; ++c) EXPECT_TRUE(seen.insert(GlyphOf(c)).second) << c;
  EXPECT_EQ(GlyphOf('\x01'), GlyphOf('?'));
  Canvas canvas = MakeCanvas(20, 10);
  DrawText(canvas, 1, 1, "I", 0xFFFFFF, 1);
  // 'I' is a bar three pixels wide, a stem in the middle.
  EXPECT_EQ(canvas.at(2, 1), 0xFFFFFFu);
  EXPECT_EQ(canvas.at(3, 4), 0xFFFFFFu);
  EXPECT_EQ(canvas.at(2, 4), 0u);
}

TEST(StudioSave, NamesNeverTakeAFileThatIsThere) {
  const std::string dir = testing::ScratchDir();
  const ModeFacts& ega = *FindMode("ega");
  EXPECT_EQ(FreeSaveName(dir, "/some/where/photo.jpg", ega), dir + "/photo.ega.png");
  std::ofstream(dir + "/photo.ega.png") << "x";
  EXPECT_EQ(FreeSaveName(dir, "photo.jpg", ega), dir + "/photo.ega-2.png");
  std::ofstream(dir + "/photo.ega-2.png") << "x";
  std::filesystem::create_symlink("nowhere", dir + "/photo.ega-3.png");  // a dangling link is there too
  EXPECT_EQ(FreeSaveName(dir, "photo.jpg", ega), dir + "/photo.ega-4.png");
  EXPECT_EQ(FreeSaveName(dir, "-", ega), dir + "/stdin.ega.png");
}

// Between choosing the free name and taking it, another process lays a link
// there (to a file it wants written over) and then a file at the next name:
// both are left alone, the victim too, and the screen lands on the name after.
TEST(StudioSave, ANameTakenWhileSavingIsLeftAndTheNextNumberTaken) {
  const std::string dir = testing::ScratchDir();
  const ModeFacts& vga = *FindMode("vga");
  const VideoAdapter screen = testing::PaintedScreen(VideoMode::vga_640x480);
  std::ofstream(dir + "/victim") << "precious";
  std::ofstream(dir + "/photo.vga.png") << "first";
  std::vector<std::string> tried;
  const Result<std::string> taken =
      SaveUnderFreeName(screen, dir, "photo.jpg", vga, -1, [&dir, &tried](const std::string& name) {
        tried.push_back(name);
        if (tried.size() == 1) std::filesystem::create_symlink(dir + "/victim", name);
        if (tried.size() == 2) std::ofstream(name) << "theirs";
      });
  ASSERT_TRUE(taken) << taken.why();
  const std::string& saved = *taken;
  EXPECT_EQ(saved, dir + "/photo.vga-4.png");
  EXPECT_EQ(tried, (std::vector<std::string>{dir + "/photo.vga-2.png", dir + "/photo.vga-3.png", saved}));
  EXPECT_TRUE(testing::ReadFile(saved) == [&screen] {
    const std::vector<uint8_t> png = ScreenPng(screen, 1);  // in --scale's blocks
    return std::string(png.begin(), png.end());
  }());
  EXPECT_EQ(testing::ReadFile(dir + "/victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/photo.vga-2.png"));
  EXPECT_EQ(testing::ReadFile(dir + "/photo.vga-3.png"), "theirs");
  EXPECT_EQ(testing::ReadFile(dir + "/photo.vga.png"), "first");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 5u);  // no temporary left
}

TEST(StudioSave, AFolderThatCannotBeWrittenSavesToThePicturesFolder) {
  const std::string dir = testing::ScratchDir();
  std::filesystem::create_directories(dir + "/config");
  std::ofstream(dir + "/config/user-dirs.dirs") << "# made by hand\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  const auto env = [&dir](const char* name) -> const char* {
    static std::string value;
    value = std::string(name) == "HOME" ? dir : std::string(name) == "XDG_CONFIG_HOME" ? dir + "/config" : "";
    return value.empty() ? nullptr : value.c_str();
  };
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(dir + "/locked");
  std::filesystem::current_path(dir + "/locked");
  std::filesystem::permissions(dir + "/locked",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = geteuid() == 0;  // root may write anywhere: then the folder itself is right
  EXPECT_EQ(SaveFolder(env).folder, root ? "." : dir + "/Bilder");
  EXPECT_EQ(SaveFolder(env).not_made, "");
  std::filesystem::current_path(before);
  std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all);
}

// The current folder and the home folder on a read-only file system: the
// pictures folder cannot be made, and that is what is said, with its cause.
// Played in a mount namespace of its own (a child process), where a
// read-only file system can be laid over a scratch folder by anyone.
TEST(StudioSave, APicturesFolderThatCannotBeMadeSaysWhy) {
  const std::string dir = testing::ScratchDir();
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(answer[0]);
    std::string said = "skip";
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("tmpfs", dir.c_str(), "tmpfs", MS_RDONLY, nullptr) == 0 && chdir(dir.c_str()) == 0) {
      const auto env = [&dir](const char* name) -> const char* {
        return std::string(name) == "HOME" ? dir.c_str() : nullptr;
      };
      const SaveFolderChoice choice = SaveFolder(env);
      said = choice.folder + "|" + choice.not_made;
    }
    const ssize_t ignored = write(answer[1], said.data(), said.size());
    (void)ignored;
    _exit(0);
  }
  close(answer[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(answer[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(got));
  close(answer[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (said == "skip") GTEST_SKIP() << "no mount namespace may be made here";
  EXPECT_EQ(said, dir + "/Pictures|Read-only file system");
}

}  // namespace
}  // namespace retroview

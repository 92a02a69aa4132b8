// The studio's own frames: the contact sheet's tiles show each mode's screen
// at 4:3, a click finds its tile, the lettering, and the names S saves under.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "capture/screenshot.h"
#include "control/cli/studio_frames.h"
#include "control/cli/studio_save.h"
#include "pc/host/monitor_colors.h"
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

TEST(ContactSheet, EachTileIsItsScreenAtFourToThree) {
  std::array<std::optional<VideoAdapter>, kModes.size()> screens;
  for (size_t i = 0; i < kModes.size(); ++i) screens[i] = Screen(VideoModeOf(kModes[i].screen));
  const Canvas sheet = ContactSheet(screens, std::nullopt, MonitorTint::white);
  for (size_t i = 0; i < kModes.size(); ++i) {
    const TileRect tile = SheetTile(static_cast<int>(i));
    EXPECT_EQ(tile.width * 3, tile.height * 4);
    const VideoAdapter& screen = *screens[i];
    // Every 23rd pixel of the tile shows the screen pixel under its centre.
    for (int ty = 0; ty < tile.height; ty += 23)
      for (int tx = 0; tx < tile.width; tx += 23) {
        const int sx = static_cast<int>((tx + 0.5) * screen.width_px / tile.width);
        const int sy = static_cast<int>((ty + 0.5) * screen.height_px / tile.height);
        const uint8_t color = screen.memory[static_cast<size_t>(sy) * screen.width_px + sx];
        ASSERT_EQ(sheet.at(tile.x + tx, tile.y + ty), screen.screen_colors[color])
            << kModes[i].name << " " << tx << "," << ty;
      }
    EXPECT_EQ(ModeAtSheetPoint(tile.x + tile.width / 2, tile.y + tile.height / 2), &kModes[i]);
  }
  const TileRect original = SheetTile(static_cast<int>(kModes.size()));
  EXPECT_EQ(ModeAtSheetPoint(original.x + 10, original.y + 10), nullptr);
}

TEST(ContactSheet, TheTintColorsTheLitPixelsOfTheTwoColorModesOnly) {
  VideoAdapter cga = Screen(VideoMode::cga_640x200);
  VideoAdapter vga = Screen(VideoMode::vga_640x480);
  EXPECT_EQ(MonitorColors(cga, MonitorTint::amber)[1], 0xFFB000u);
  EXPECT_EQ(MonitorColors(cga, MonitorTint::amber)[0], 0u);
  EXPECT_EQ(MonitorColors(cga, MonitorTint::green)[1], 0x33FF33u);
  EXPECT_EQ(MonitorColors(vga, MonitorTint::amber)[15], 0xFFFFFFu);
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
  std::string error;
  const std::string saved =
      SaveUnderFreeName(screen, dir, "photo.jpg", vga, -1, error, [&dir, &tried](const std::string& name) {
        tried.push_back(name);
        if (tried.size() == 1) std::filesystem::create_symlink(dir + "/victim", name);
        if (tried.size() == 2) std::ofstream(name) << "theirs";
      });
  EXPECT_EQ(error, "");
  EXPECT_EQ(saved, dir + "/photo.vga-4.png");
  EXPECT_EQ(tried, (std::vector<std::string>{dir + "/photo.vga-2.png", dir + "/photo.vga-3.png", saved}));
  EXPECT_TRUE(testing::ReadFile(saved) == [&screen] {
    const std::vector<uint8_t> png = ScreenPng(screen, 0);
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
  EXPECT_EQ(SaveFolder(env), root ? "." : dir + "/Bilder");
  std::filesystem::current_path(before);
  std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace retroview

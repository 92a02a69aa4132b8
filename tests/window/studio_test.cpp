// The studio, the window the command line opens for its pictures, under a
// private Xvfb and seen from outside as a user sees it: the title, and every
// screen pixel's colour at its centre compared with the screenshot the same
// picture and mode give without a window; the mode switched by its key, all
// modes side by side, the original while Space is held, the next and the
// previous picture, S saving the screen, a picture that cannot be shown, and
// the ways the studio ends.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "control/cli/studio_frames.h"
#include "support/patience.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "window/screen_in_window.h"
#include "window/viewer_process.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

// Room for a window of the contact sheet's own size, where each window pixel
// is one pixel of the sheet.
constexpr int kDesktopWidth = 1920, kDesktopHeight = 1440;
constexpr int kSheetWindowWidth = kStudioCanvasWidth, kSheetWindowHeight = kStudioCanvasHeight;

// The modes as the title names them, after the key and the name.
struct TitledMode {
  char key;
  const char* name;
  const char* screen;  // the screen as rgbconv --fit names it
  const char* shown;
};

constexpr std::array<TitledMode, 7> kTitledModes = {{
    {'1', "hercules", "hercules", "Hercules 720x348, black and white, ordered dither"},
    {'2', "cga", "cga", "CGA 640x200, black and white, ordered dither"},
    {'3', "ega", "ega", "EGA 640x350, 16 colours from the picture"},
    {'4', "ega-stripes", "ega", "EGA 640x350, fixed red/green/blue stripes"},
    {'5', "vga", "vga", "VGA 640x480, 16 colours from the picture"},
    {'6', "vga-stripes", "vga", "VGA 640x480, fixed red/green/blue stripes"},
    {'7', "vga256", "vga256", "VGA 320x200, 256 colours from the picture"},
}};

// The contact sheet's tiles: every mode in the table's order, then the
// original.
constexpr size_t kSheetTiles = kModes.size() + 1;

const TitledMode& ModeOfKey(char key) { return kTitledModes.at(static_cast<size_t>(key - '1')); }

// "retroview — a.png (1/2) — 5 vga: VGA 640x480, 16 colours from the picture"
std::string TitleOf(const std::string& picture_and_number, char key) {
  const TitledMode& mode = ModeOfKey(key);
  return "retroview \u2014 " + picture_and_number + " \u2014 " + std::string(1, key) + " " + mode.name + ": " +
         mode.shown;
}

// A picture wider or taller than 4:3 in many colours, as a PNG.
void WritePicture(const std::string& path, int width, int height) {
  Capture picture{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.rgb.push_back(Packed(Varied(x, y)));
  WritePng(path, picture);
}

// An RGB file's pixels; an empty picture when it is not one.
Capture RgbFileColors(const std::string& bytes) {
  if (bytes.size() < 4) return {};
  const auto byte = [&](size_t i) { return uint32_t{static_cast<uint8_t>(bytes[i])}; };
  const int width = static_cast<int16_t>(byte(0) | byte(1) << 8), height = static_cast<int16_t>(byte(2) | byte(3) << 8);
  if (width <= 0 || height <= 0 || bytes.size() != 4 + size_t{3} * width * height) return {};
  Capture picture{width, height, {}};
  for (size_t at = 4; at < bytes.size(); at += 3)
    picture.rgb.push_back(byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2));
  return picture;
}

// What a tile of the contact sheet shows of a screen: each of its pixels the
// screen pixel under its centre.
Capture TileOf(const Capture& screen, const TileRect& tile) {
  Capture shown{tile.width, tile.height, {}};
  for (int y = 0; y < tile.height; ++y) {
    const int screen_y = static_cast<int>((2 * int64_t{y} + 1) * screen.height / (2 * int64_t{tile.height}));
    for (int x = 0; x < tile.width; ++x) {
      const int screen_x = static_cast<int>((2 * int64_t{x} + 1) * screen.width / (2 * int64_t{tile.width}));
      shown.rgb.push_back(screen.at(screen_x, screen_y));
    }
  }
  return shown;
}

// Where a window of the contact sheet's own size does not show it: tile i
// `tiles[i]` sampled as the sheet samples it, the label under it lettering
// within its cell.
std::string SheetMismatch(const Capture& capture, const std::array<Capture, kSheetTiles>& tiles) {
  if (capture.width != kSheetWindowWidth) return "the window is " + std::to_string(capture.width) + " wide";
  for (size_t i = 0; i < tiles.size(); ++i) {
    const TileRect tile = SheetTile(static_cast<int>(i));
    const std::string wrong =
        ScreenMismatch(capture, {tile.x, tile.y, tile.width, tile.height}, TileOf(tiles[i], tile));
    if (!wrong.empty()) return "tile " + std::to_string(i + 1) + ": " + wrong;
    const int cell_left = tile.x - SheetLayout::kTileLeft, cell_right = cell_left + SheetLayout::kCellWidth;
    const int cell_bottom = tile.y - SheetLayout::kTileTop + SheetLayout::kCellHeight;
    int lit = 0;
    for (int y = tile.y + tile.height; y < cell_bottom; ++y) {
      for (int x = cell_left; x < cell_right; ++x) {
        if (capture.at(x, y) == kBlack) continue;
        if (x == cell_left || x == cell_right - 1)
          return "the label of tile " + std::to_string(i + 1) + " reaches the side of its cell";
        ++lit;
      }
    }
    if (lit == 0) return "tile " + std::to_string(i + 1) + " has no label";
  }
  return "";
}

int WhitePixels(const Capture& capture) {
  int white = 0;
  for (const uint32_t rgb : capture.rgb) white += rgb == kWhite ? 1 : 0;
  return white;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class StudioTest : public ::testing::Test {
 protected:
  VirtualDisplay display{kDesktopWidth, kDesktopHeight};
  std::string dir = ScratchDir();
  std::optional<ViewerProcess> viewer;  // ended before the display

  // The studio at this desktop, the settings of the machine unset.
  std::map<std::string, std::optional<std::string>> Environment(std::optional<std::string> screenshot = {}) const {
    return {{"DISPLAY", display.name()},         {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_VIDEODRIVER", std::nullopt},   {"RETROVIEW_DISPLAY", std::nullopt},
            {"RETROVIEW_ADAPTER", std::nullopt}, {"RETROVIEW_MONITOR", std::nullopt},
            {"RETROVIEW_SCALING", std::nullopt}, {"RETROVIEW_SCREENSHOT", screenshot}};
  }

  // The screenshot of the picture in the mode drawn without a window: where
  // it was written.
  std::string HeadlessScreenshot(const std::string& picture, char key) {
    std::filesystem::create_directories(dir + "/expected");
    const std::string shot =
        dir + "/expected/" + std::filesystem::path(picture).filename().string() + "." + std::string(1, key) + ".png";
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"},
                   {"RETROVIEW_SCREENSHOT", shot},
                   {"RETROVIEW_ADAPTER", std::nullopt},
                   {"RETROVIEW_MONITOR", std::nullopt},
                   {"RETROVIEW_SCALING", std::nullopt}};
    const RunResult run = RunProgram(RETROVIEW_BINARY, {"-m", std::string(1, key), picture}, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return shot;
  }

  // The screen the window must show for the picture in the mode.
  Capture ScreenOf(const std::string& picture, char key) {
    return ShownColors(ReadIndexedPng(HeadlessScreenshot(picture, key)));
  }

  // The picture as it is fitted for the mode's screen: the RGB file rgbconv
  // --fit SCREEN --pad makes of it.
  Capture FittedPicture(const std::string& picture, char key) {
    RunOptions options;
    options.working_dir = dir;
    const RunResult run =
        RunProgram(RGBCONV_BINARY, {"--fit", ModeOfKey(key).screen, "--pad", picture, "fitted.rgb"}, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return RgbFileColors(ReadFile(dir + "/fitted.rgb"));
  }

  // Starts the studio in the test's folder with these arguments; its
  // window, or "" (and a failure) when none appears.
  std::string OpenStudio(const std::vector<std::string>& args, std::optional<std::string> screenshot = {}) {
    viewer.emplace(dir, Environment(std::move(screenshot)), args);
    return AwaitViewerWindow(display, *viewer);
  }

  // The window at the contact sheet's size, in the desktop's corner so that
  // all of it is on the desktop.
  void MakeSheetSized(const std::string& window) {
    MoveWindow(display, window, 0, 0);
    ResizeWindow(display, window, kSheetWindowWidth, kSheetWindowHeight);
  }

  // Looks at the window until its title is `title` and `mismatch` finds
  // nothing wrong with what it shows, or the patience is used up; in the end
  // both must hold. A failing look is written beside the test's files.
  void ExpectWindow(const std::string& window, const std::string& title,
                    const std::function<std::string(const Capture&)>& mismatch, const std::string& label) {
    Capture capture;
    std::string wrong;
    WaitUntil([&] {
      const std::string shown_title = WindowTitle(display, window);
      if (shown_title != title) {
        wrong = "the title is " + shown_title;
        return false;
      }
      const std::optional<Capture> look = TryCaptureWindow(display, window, wrong);
      if (!look) return false;
      capture = *look;
      // The windows here are 4:3: the picture fills them.
      wrong = 3 * capture.width != 4 * capture.height
                  ? "the window is " + std::to_string(capture.width) + "x" + std::to_string(capture.height)
                  : mismatch(capture);
      return wrong.empty();
    });
    if (wrong.empty()) return;
    const std::string png = dir + "/" + label + ".png";
    if (!capture.rgb.empty()) WritePng(png, capture);
    ADD_FAILURE() << label << ": " << wrong << "; window written to " << png;
  }

  // The window shows `screen` (a screen, or the original picture fitted to
  // one) over all of it.
  void ExpectScreen(const std::string& window, const std::string& title, const Capture& screen,
                    const std::string& label) {
    ExpectWindow(
        window, title,
        [&](const Capture& capture) {
          return ScreenMismatch(capture, {0, 0, capture.width, capture.height}, screen);
        },
        label);
  }

  // The studio ends with the exit status, its window gone, nothing on
  // standard output.
  void ExpectEnd(int exit_status) {
    const ViewerEnd end = viewer->Wait(kPatienceMs);
    EXPECT_EQ(end.exit_status, exit_status) << viewer->Err();
    EXPECT_TRUE(WaitUntil([&] { return !FindWindow(display, "retroview").has_value(); })) << "the window stayed";
    EXPECT_EQ(viewer->Out(), "");
  }

  // Esc ends the studio with exit status 0, and it said nothing on standard
  // error.
  void EndWithEscape(const std::string& window) {
    PressKey(display, window, "Escape");
    ExpectEnd(0);
    EXPECT_EQ(viewer->Err(), "");
  }
};

// 1-7 switch the mode at once: the title names it and the window shows its
// screen, the picture fitted anew for it.
TEST_F(StudioTest, DigitKeysSwitchTheMode) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pic.png", '5'), ScreenOf("pic.png", '5'), "mode_5");
  for (const char key : {'7', '1'}) {
    PressKey(display, window, std::string(1, key));
    ExpectScreen(window, TitleOf("pic.png", key), ScreenOf("pic.png", key), std::string("mode_") + key);
  }
  EndWithEscape(window);
}

// A mode key and I pressed together: the new mode is drawn and named, and
// I again brings the sharp scaling back over that mode's screen.
TEST_F(StudioTest, AModeKeyAndScalingAtOnceShowTheMode) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pic.png", '5'), ScreenOf("pic.png", '5'), "mode_5");
  PressKeys(display, window, {"3", "i"});
  EXPECT_TRUE(WaitUntil([&] { return WindowTitle(display, window) == TitleOf("pic.png", '3'); }))
      << WindowTitle(display, window);
  PressKey(display, window, "i");
  ExpectScreen(window, TitleOf("pic.png", '3'), ScreenOf("pic.png", '3'), "mode_3");
  EndWithEscape(window);
}

// Tab shows all modes side by side, each tile the mode's screen at 4:3
// with its label under it, and the original last; a click on a tile or its
// key opens the mode.
TEST_F(StudioTest, ContactSheetShowsEveryModeAndOpensOne) {
  WritePicture(dir + "/pic.png", 200, 120);
  std::array<Capture, kSheetTiles> tiles;
  for (const ModeFacts& mode : kModes) tiles[IndexOfMode(mode)] = ScreenOf("pic.png", mode.studio_key);
  tiles.back() = FittedPicture("pic.png", '5');
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  MakeSheetSized(window);
  ExpectScreen(window, TitleOf("pic.png", '5'), tiles[4], "mode_5");

  PressKey(display, window, "Tab");
  ExpectWindow(
      window, "retroview \u2014 pic.png \u2014 all modes",
      [&](const Capture& capture) { return SheetMismatch(capture, tiles); }, "sheet");

  const TileRect ega = SheetTile(2);
  ClickAt(display, window, ega.x + ega.width / 2, ega.y + ega.height / 2, 1);
  ExpectScreen(window, TitleOf("pic.png", '3'), tiles[2], "clicked_3");
  PressKey(display, window, "Tab");
  ExpectWindow(
      window, "retroview \u2014 pic.png \u2014 all modes", [](const Capture&) { return ""; }, "sheet_again");
  PressKey(display, window, "6");
  ExpectScreen(window, TitleOf("pic.png", '6'), tiles[5], "key_6");
  EndWithEscape(window);
}

// Right and Left go to the next and the previous picture, in the mode shown.
TEST_F(StudioTest, RightAndLeftGoThroughThePictures) {
  WritePicture(dir + "/wide.png", 200, 120);
  WritePicture(dir + "/tall.png", 90, 160);
  const std::string window = OpenStudio({"-m", "5", "wide.png", "tall.png"});
  ASSERT_FALSE(window.empty());
  const Capture wide = ScreenOf("wide.png", '5');
  ExpectScreen(window, TitleOf("wide.png (1/2)", '5'), wide, "first");
  PressKey(display, window, "Right");
  ExpectScreen(window, TitleOf("tall.png (2/2)", '5'), ScreenOf("tall.png", '5'), "next");
  PressKey(display, window, "Left");
  ExpectScreen(window, TitleOf("wide.png (1/2)", '5'), wide, "previous");
  EndWithEscape(window);
}

// Space held shows the picture as it was fitted for the mode's screen, at the
// screen's size; let go, the screen again.
TEST_F(StudioTest, SpaceHeldShowsTheOriginal) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "1", "pic.png"});
  ASSERT_FALSE(window.empty());
  for (const char key : {'1', '7'}) {
    const std::string title = TitleOf("pic.png", key), label = std::string("mode_") + key;
    if (key != '1') PressKey(display, window, std::string(1, key));
    const Capture screen = ScreenOf("pic.png", key);
    ExpectScreen(window, title, screen, label);
    HoldKey(display, window, "space");
    ExpectScreen(window, title, FittedPicture("pic.png", key), label + "_original");
    ReleaseKey(display, window, "space");
    ExpectScreen(window, title, screen, label + "_again");
  }
  EndWithEscape(window);
}

// S saves the screen shown as NAME.MODE.png in the current folder (not the
// picture's), the file the screenshot of the mode is; again, under the next
// free name; one line on standard error for each says where.
TEST_F(StudioTest, SSavesTheScreenUnderAFreeName) {
  std::filesystem::create_directories(dir + "/pictures");
  WritePicture(dir + "/pictures/pic.png", 200, 120);
  const std::string vga = ReadFile(HeadlessScreenshot("pictures/pic.png", '5'));
  const std::string vga256 = ReadFile(HeadlessScreenshot("pictures/pic.png", '7'));
  const std::string window = OpenStudio({"-m", "5", "pictures/pic.png"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pictures/pic.png", '5'), ScreenOf("pictures/pic.png", '5'), "mode_5");
  auto save = [&](size_t lines) {
    PressKey(display, window, "s");
    EXPECT_TRUE(WaitUntil([&] { return Lines(viewer->Err()).size() >= lines; })) << viewer->Err();
  };
  save(1);
  save(2);
  PressKey(display, window, "7");
  ExpectScreen(window, TitleOf("pictures/pic.png", '7'), ScreenOf("pictures/pic.png", '7'), "mode_7");
  save(3);
  EXPECT_TRUE(ReadFile(dir + "/pic.vga.png") == vga);
  EXPECT_TRUE(ReadFile(dir + "/pic.vga-2.png") == vga);
  EXPECT_TRUE(ReadFile(dir + "/pic.vga256.png") == vga256);
  EXPECT_FALSE(std::filesystem::exists(dir + "/pictures/pic.vga.png"));
  const std::vector<std::string> lines = Lines(viewer->Err());
  ASSERT_EQ(lines.size(), 3u) << viewer->Err();
  EXPECT_NE(lines[0].find("pic.vga.png"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("pic.vga-2.png"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("pic.vga256.png"), std::string::npos) << lines[2];
  PressKey(display, window, "Escape");
  ExpectEnd(0);
}

// Esc, q and closing the window end the studio with exit status 0; the
// screenshot is written then, of the mode shown last.
enum class Ending { escape, q, close_window };

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::escape:
      return "escape";
    case Ending::q:
      return "q";
    case Ending::close_window:
      break;
  }
  return "close_window";
}
void PrintTo(Ending ending, std::ostream* os) { *os << EndingName(ending); }

class StudioEnd : public StudioTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(StudioEnd, EndsWithZeroAndTheScreenshotOfTheLastMode) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string expected = ReadFile(HeadlessScreenshot("pic.png", '7'));
  const std::string shot = dir + "/shot.png";
  const std::string window = OpenStudio({"-m", "5", "pic.png"}, shot);
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pic.png", '5'), ScreenOf("pic.png", '5'), "mode_5");
  PressKey(display, window, "7");
  ExpectScreen(window, TitleOf("pic.png", '7'), ScreenOf("pic.png", '7'), "mode_7");
  EXPECT_FALSE(std::filesystem::exists(shot)) << "the screenshot was written before the end";
  switch (GetParam()) {
    case Ending::escape:
      PressKey(display, window, "Escape");
      break;
    case Ending::q:
      PressKey(display, window, "q");
      break;
    case Ending::close_window:
      RequestClose(display, window);
      break;
  }
  ExpectEnd(0);
  EXPECT_EQ(viewer->Err(), "");
  EXPECT_TRUE(ReadFile(shot) == expected) << "the screenshot is not the one of mode 7";
}

INSTANTIATE_TEST_SUITE_P(Endings, StudioEnd, ::testing::Values(Ending::escape, Ending::q, Ending::close_window),
                         [](const ::testing::TestParamInfo<Ending>& case_info) {
                           return std::string(EndingName(case_info.param));
                         });

// A picture that cannot be read among good ones: the studio opens all the
// same, the bad one's page is a message, standard error names it, and the
// exit status at the end is 1.
struct BadPicture {
  const char* label;
  const char* name;
  const char* bytes;  // nullptr: no such file
};
void PrintTo(const BadPicture& bad, std::ostream* os) { *os << bad.label; }

class StudioBadPicture : public StudioTest, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(StudioBadPicture, ShowsAMessageAndEndsWithOne) {
  const BadPicture& bad = GetParam();
  WritePicture(dir + "/good.png", 200, 120);
  if (bad.bytes != nullptr) WriteFile(dir + "/" + bad.name, bad.bytes);
  const std::string window = OpenStudio({"-m", "5", "good.png", bad.name});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("good.png (1/2)", '5'), ScreenOf("good.png", '5'), "good");
  PressKey(display, window, "Right");
  ExpectWindow(
      window, TitleOf(std::string(bad.name) + " (2/2)", '5'),
      [](const Capture& capture) { return WhitePixels(capture) > 0 ? "" : "no lettering in the window"; }, "bad");
  PressKey(display, window, "Escape");
  ExpectEnd(1);
  EXPECT_NE(viewer->Err().find(bad.name), std::string::npos) << viewer->Err();
}

INSTANTIATE_TEST_SUITE_P(Kinds, StudioBadPicture,
                         ::testing::Values(BadPicture{"missing", "missing.png", nullptr},
                                           BadPicture{"broken", "broken.png", "\x89PNG\r\n\x1a\nthis is not a PNG"}),
                         [](const ::testing::TestParamInfo<BadPicture>& case_info) {
                           return std::string(case_info.param.label);
                         });

}  // namespace
}  // namespace retroview::testing

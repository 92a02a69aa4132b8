// The studio, the window the command line opens for its pictures, under a
// private Xvfb and seen from outside as a user sees it: the title, and every
// screen pixel's colour at its centre compared with the screenshot the same
// picture and mode give without a window; the mode switched by its key, all
// modes side by side, the original while Space is held, the next and the
// previous picture, S saving the screen, a picture that cannot be shown, and
// the ways the studio ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <png.h>

#include <cmath>

#include "format/modes.h"
#include "studio/studio_keys.h"
#include "support/patience.h"
#include "support/placement_cases.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "window/font_rendering.h"
#include "window/screen_in_window.h"
#include "window/viewer_process.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

// Room for a window of 1600x1200 all on the desktop.
constexpr int kDesktopWidth = 1920, kDesktopHeight = 1440;
constexpr int kSheetWindowWidth = 1600, kSheetWindowHeight = 1200;

// The contact sheet in a 1600x1200 window, worked out by hand from its rule
// (gaps of 8, labels of two lines of the font's cells and 6 pixels, the
// widest tile over every number of columns, a multiple of 4; the largest
// font whose cell is at most a twelfth of the tile's height), for the 21
// modes and the original. With the 16x32 font the label is 70 high and the
// widest tile, in 6 columns of 4 rows, min((1600 - 56) / 6, ((1200 - 40) / 4
// - 70) * 4 / 3) = 257, 256, 192 high: 32 * 12 > 192; the 12x24 font (label
// 54) gives the same 256x192, and 24 * 12 > 192. With the 8x16 font the
// label is 38 high and the tile in 5 columns of 5 rows min(310, ((1200 - 48) / 5 - 38) *
// 4 / 3) = 256, as wide as in 6 columns and found first: 256x192, and 16 *
// 12 <= 192. The grid is 5 * 256 + 32 = 1312 wide and 5 * (192 + 38) + 32 =
// 1182 high, centred.
constexpr int kTileWidth = 256, kTileHeight = 192, kLabelHeight = 38, kSheetLeft = 144, kSheetTop = 9;
constexpr int kSheetColumns = 5, kTileGap = 8;
constexpr const char* kLabelFont = "/usr/share/fonts/X11/misc/ter-u16b_iso-8859-1.pcf.gz";
// The key help and messages over a picture keep the 12x24 font.
constexpr const char* kTextFont = "/usr/share/fonts/X11/misc/ter-u24b_iso-8859-1.pcf.gz";
constexpr int kLabelLineHeight = 16;

struct TilePlace {
  int x, y;
};
TilePlace SheetTilePlace(size_t index) {
  const int column = static_cast<int>(index) % kSheetColumns, row = static_cast<int>(index) / kSheetColumns;
  return {kSheetLeft + column * (kTileWidth + kTileGap), kSheetTop + row * (kTileHeight + kLabelHeight + kTileGap)};
}

// The modes as the title names them, after the key and the name, and what
// the studio opens with in each: the palette rule where the mode chooses a
// palette, the dither where it dithers (the stripes are their own), the
// tint where it has two colours, and the scaling.
struct TitledMode {
  char key;
  const char* name;
  const char* screen;  // the screen as rgbconv --fit names it
  const char* shown;
  const char* look;
};

constexpr const char* kPaletteLook = "best palette, ordered dither, sharp scaling";
constexpr const char* kTwoColourLook = "ordered dither, white monitor, sharp scaling";
constexpr std::array<TitledMode, 7> kTitledModes = {{
    {'1', "hercules", "hercules", "Hercules 720x348, black and white", kTwoColourLook},
    {'2', "cga", "cga", "CGA 640x200, black and white", kTwoColourLook},
    {'3', "ega", "ega", "EGA 640x350, 16 colours from the picture", kPaletteLook},
    {'4', "ega-stripes", "ega", "EGA 640x350, fixed red/green/blue stripes", "sharp scaling"},
    {'5', "vga", "vga", "VGA 640x480, 16 colours from the picture", kPaletteLook},
    {'6', "vga-stripes", "vga", "VGA 640x480, fixed red/green/blue stripes", "sharp scaling"},
    {'7', "vga256", "vga256", "VGA 320x200, 256 colours from the picture", kPaletteLook},
}};

// The contact sheet's tiles: every mode in the table's order, then the
// original.
constexpr size_t kSheetTiles = kModes.size() + 1;

const TitledMode& ModeOfKey(char key) { return kTitledModes.at(static_cast<size_t>(key - '1')); }

// The sheet's look: every mode's, but no scaling (it is drawn at the
// window's size).
constexpr const char* kSheetLook = "best palette, ordered dither, white monitor";

// "retroview — a.png (1/2) — 5 vga: VGA 640x480, 16 colours from the picture
// — best palette, ordered dither, sharp scaling"; `look` "" the mode's first.
std::string TitleOf(const std::string& picture_and_number, char key, const std::string& look = "") {
  const TitledMode& mode = ModeOfKey(key);
  return "retroview \u2014 " + picture_and_number + " \u2014 " + std::string(1, key) + " " + mode.name + ": " +
         mode.shown + " \u2014 " + (look.empty() ? mode.look : look);
}

// Where a message lies over the picture: in the 12x24 font, on a dark box
// 12 pixels wider each side, centred, a twentieth of the window's height
// above its bottom. Without the text, the whole band of its rows.
Rect MessageBox(int window_width, int window_height, const std::string& text = "") {
  const int box_height = 24 + 24, top = window_height - box_height - window_height / 20;
  if (text.empty()) return {0, top, window_width, box_height};
  const int box_width = static_cast<int>(text.size()) * 12 + 24;
  return {(window_width - box_width) / 2, top, box_width, box_height};
}

// What a mode key says over the picture: the mode as the title names it.
std::string ModeMessage(char key) {
  const TitledMode& mode = ModeOfKey(key);
  return std::string(1, key) + " " + mode.name + ": " + mode.shown;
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

// A picture area-averaged in linear light into a tile: each tile pixel the
// mean of the light of the picture's area under it (sRGB decoded and
// encoded as the standard says).
Capture TileOf(const Capture& picture, int width, int height) {
  const auto linear = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto encoded = [](double l) {
    const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return static_cast<uint32_t>(std::clamp(std::lround(c * 255), 0L, 255L));
  };
  Capture tile{width, height, {}};
  for (int ty = 0; ty < height; ++ty)
    for (int tx = 0; tx < width; ++tx) {
      const double x0 = double(tx) * picture.width / width, x1 = double(tx + 1) * picture.width / width;
      const double y0 = double(ty) * picture.height / height, y1 = double(ty + 1) * picture.height / height;
      double sum[3] = {0, 0, 0};
      for (int y = static_cast<int>(y0); y < y1 && y < picture.height; ++y)
        for (int x = static_cast<int>(x0); x < x1 && x < picture.width; ++x) {
          const double area = (std::min<double>(x1, x + 1) - std::max<double>(x0, x)) *
                              (std::min<double>(y1, y + 1) - std::max<double>(y0, y));
          const uint32_t rgb = picture.at(x, y);
          for (int c = 0; c < 3; ++c) sum[c] += area * linear((rgb >> (16 - 8 * c)) & 0xFF);
        }
      const double whole = (x1 - x0) * (y1 - y0);
      tile.rgb.push_back(encoded(sum[0] / whole) << 16 | encoded(sum[1] / whole) << 8 | encoded(sum[2] / whole));
    }
  return tile;
}

// The largest difference of a channel.
int NearColor(uint32_t a, uint32_t b) {
  int most = 0;
  for (int c = 0; c < 24; c += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> c) & 0xFF) - static_cast<int>((b >> c) & 0xFF)));
  return most;
}

// Where a label line drawn centred over `width` pixels at (left, top) is
// not the font's own rendering of `text` (white on black), or "".
std::string LabelMismatch(const Capture& capture, int left, int top, int width, const std::string& text) {
  const RenderedLine line = RenderLine(kLabelFont, text);
  if (!line.error.empty()) return line.error;
  const int x0 = left + (width - line.width) / 2;
  for (int y = 0; y < line.height; ++y)
    for (int x = 0; x < line.width; ++x) {
      const uint32_t expected = line.at(x, y) ? kWhite : kBlack;
      if (capture.at(x0 + x, top + y) != expected)
        return "the label '" + text + "' differs from the font at " + std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

// Where text written from (left, top) over a picture is not the font's own
// rendering: its pixels white, none other white.
std::string TextMismatch(const Capture& capture, int left, int top, const std::string& text) {
  const RenderedLine line = RenderLine(kTextFont, text);
  if (!line.error.empty()) return line.error;
  if (left < 0 || top < 0 || left + line.width > capture.width || top + line.height > capture.height)
    return "'" + text + "' would not fit in the window";
  for (int y = 0; y < line.height; ++y)
    for (int x = 0; x < line.width; ++x)
      if ((capture.at(left + x, top + y) == kWhite) != line.at(x, y))
        return "'" + text + "' differs from the font at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// Where the window does not show the sheet: tile i `tiles[i]` area-averaged
// (to within one step of a channel, for rounding), labelled with its
// mode's key and name and what it looks like.
std::string SheetMismatch(const Capture& capture, const std::array<Capture, kSheetTiles>& tiles) {
  if (capture.width != kSheetWindowWidth) return "the window is " + std::to_string(capture.width) + " wide";
  for (size_t i = 0; i < tiles.size(); ++i) {
    const TilePlace place = SheetTilePlace(i);
    const Capture expected = TileOf(tiles[i], kTileWidth, kTileHeight);
    for (int y = 0; y < kTileHeight; ++y)
      for (int x = 0; x < kTileWidth; ++x) {
        if (NearColor(capture.at(place.x + x, place.y + y), expected.at(x, y)) > 1)
          return "tile " + std::to_string(i + 1) + " pixel " + std::to_string(x) + "," + std::to_string(y) +
                 " is not the screen's area average";
      }
    const bool original = i + 1 == tiles.size();
    const std::string first =
        original ? "original" : std::string(1, kModes[i].studio_key) + " " + std::string(kModes[i].name);
    const std::string second = original ? "click to see it whole" : std::string(kModes[i].looks);
    const int label_top = place.y + kTileHeight + 3;
    std::string wrong = LabelMismatch(capture, place.x, label_top, kTileWidth, first);
    if (wrong.empty()) wrong = LabelMismatch(capture, place.x, label_top + kLabelLineHeight + 2, kTileWidth, second);
    if (!wrong.empty()) return "tile " + std::to_string(i + 1) + ": " + wrong;
  }
  return "";
}

// A full-colour PNG's pixels; an empty picture where it cannot be read.
Capture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return {};
  Capture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (size_t at = 0; at + 2 < bytes.size(); at += 3)
    picture.rgb.push_back(uint32_t{bytes[at]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at + 2]);
  return picture;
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
    std::map<std::string, std::optional<std::string>> environment = display.ClientEnvironment();
    if (screenshot) environment["RETROVIEW_SCREENSHOT"] = *screenshot;
    return environment;
  }

  // The screenshot of the picture in the mode drawn without a window: where
  // it was written.
  std::string HeadlessScreenshot(const std::string& picture, char key, const std::vector<std::string>& look = {}) {
    std::filesystem::create_directories(dir + "/expected");
    std::string look_name;
    for (const std::string& word : look) look_name += word;
    const std::string shot = dir + "/expected/" + std::filesystem::path(picture).filename().string() + "." +
                             std::string(1, key) + look_name + ".png";
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"}, {"RETROVIEW_SCREENSHOT", shot}};
    std::vector<std::string> args = {"-m", std::string(1, key)};
    args.insert(args.end(), look.begin(), look.end());
    args.push_back(picture);
    const RunResult run = RunProgram(RETROVIEW_BINARY, args, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return shot;
  }

  // The screen the window must show for the picture in the mode.
  Capture ScreenOf(const std::string& picture, char key, const std::vector<std::string>& look = {}) {
    return ShownColors(ReadIndexedPng(HeadlessScreenshot(picture, key, look)));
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
  // one) over all of it, but where a message may lie over it (what a key
  // did is said there for two seconds).
  void ExpectScreen(const std::string& window, const std::string& title, const Capture& screen,
                    const std::string& label, bool message_may_show = true) {
    ExpectWindow(
        window, title,
        [&](const Capture& capture) {
          return ScreenMismatch(capture, {0, 0, capture.width, capture.height}, screen,
                                message_may_show ? MessageBox(capture.width, capture.height) : Rect{});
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

// C, D and the brightness and contrast keys change the look at once: the
// title says it, and the window shows the screen the command line draws with
// the same options.
TEST_F(StudioTest, LookKeysRedrawWithThePaletteDitherAndAdjustments) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "7", "pic.png"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pic.png", '7'), ScreenOf("pic.png", '7'), "best");
  struct Step {
    const char* key;
    const char* look;
    std::vector<std::string> options;
  };
  const Step steps[] = {
      {"c", "popular palette, ordered dither, sharp scaling", {"--colors", "popular"}},
      {"d", "popular palette, diffusion, sharp scaling", {"--colors", "popular", "--dither", "diffusion"}},
      {"c", "best palette, diffusion, sharp scaling", {"--dither", "diffusion"}},
      {"equal",
       "best palette, diffusion, sharp scaling, brightness 110 %",
       {"--dither", "diffusion", "--brightness", "110"}},
      {"bracketleft",
       "best palette, diffusion, sharp scaling, brightness 110 %, contrast 90 %",
       {"--dither", "diffusion", "--brightness", "110", "--contrast", "90"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.look);
    PressKey(display, window, step.key);
    ExpectScreen(window, TitleOf("pic.png", '7', step.look), ScreenOf("pic.png", '7', step.options), step.look);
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
  EXPECT_TRUE(WaitUntil([&] {
    return WindowTitle(display, window) ==
           TitleOf("pic.png", '3', "best palette, ordered dither, whole-number scaling");
  })) << WindowTitle(display, window);
  PressKey(display, window, "i");
  ExpectScreen(window, TitleOf("pic.png", '3'), ScreenOf("pic.png", '3'), "mode_3");
  EndWithEscape(window);
}

// K shows the screen through the monitor of its mode, exactly as -o --crt
// draws it at the window's size, and K again the screen's own pixels.
TEST_F(StudioTest, KShowsTheScreenThroughItsMonitor) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "7", "pic.png"});
  ASSERT_FALSE(window.empty());
  const Capture flat = ScreenOf("pic.png", '7');
  ExpectScreen(window, TitleOf("pic.png", '7'), flat, "flat");
  const Capture shown = CaptureWindow(display, window);
  const std::string size = std::to_string(shown.width) + "x" + std::to_string(shown.height);
  RunOptions options;
  options.working_dir = dir;
  const RunResult run =
      RunProgram(RETROVIEW_BINARY, {"-o", "crt.png", "--crt", "--crt-size", size, "-m", "7", "pic.png"}, options);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Capture expected = ReadPng(dir + "/crt.png");
  PressKey(display, window, "k");
  ExpectWindow(
      window, TitleOf("pic.png", '7'),
      [&](const Capture& capture) -> std::string {
        if (capture.width != expected.width || capture.height != expected.height) return "the window changed its size";
        for (int y = 0; y < capture.height; ++y)
          for (int x = 0; x < capture.width; ++x)
            if (capture.at(x, y) != expected.at(x, y))
              return "at " + std::to_string(x) + ", " + std::to_string(y) + " not the monitor's picture";
        return "";
      },
      "through_the_monitor");
  PressKey(display, window, "k");
  ExpectScreen(window, TitleOf("pic.png", '7'), flat, "flat_again");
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
      window, std::string("retroview \u2014 pic.png \u2014 all modes \u2014 ") + kSheetLook,
      [&](const Capture& capture) { return SheetMismatch(capture, tiles); }, "sheet");

  const TilePlace ega = SheetTilePlace(2);
  ClickAt(display, window, ega.x + kTileWidth / 2, ega.y + kTileHeight / 2, 1);
  ExpectScreen(window, TitleOf("pic.png", '3'), tiles[2], "clicked_3");
  PressKey(display, window, "Tab");
  ExpectWindow(
      window, std::string("retroview \u2014 pic.png \u2014 all modes \u2014 ") + kSheetLook,
      [](const Capture&) { return ""; }, "sheet_again");
  PressKey(display, window, "6");
  ExpectScreen(window, TitleOf("pic.png", '6'), tiles[5], "key_6");
  EndWithEscape(window);
}

// --background gives CGA's four-colour modes their colour 0 in the studio as
// in the batch: every screen, on its own and as a tile of the sheet, is the
// batch's file of the same picture, mode and background (and, so that the
// case shows something, not the screen on black). The picture, 4:3 so that
// no black margin is added, is mostly blue, which the automatic choice takes.
TEST_F(StudioTest, TheBackgroundOfTheFourColourModesIsTheBatchs) {
  Capture picture{160, 120, {}};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.rgb.push_back(x < 144 ? Packed({0, uint8_t(y / 8), uint8_t(160 + x / 16)}) : Packed(Varied(x, y)));
  WritePng(dir + "/blue.png", picture);
  const auto batch_screen = [&](const ModeFacts& mode, const std::string& background) {
    const std::string out = dir + "/batch-" + std::string(mode.name) + "-" + background + ".png";
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"}};
    const RunResult run = RunProgram(
        RETROVIEW_BINARY, {"-o", out, "-m", std::string(mode.name), "--background", background, "blue.png"}, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return ShownColors(ReadIndexedPng(out));
  };
  const ModeFacts& cga4 = *FindMode("cga4");
  const std::string title = "retroview \u2014 blue.png \u2014 8 cga4: CGA 320x200, " + std::string(cga4.looks) +
                            " \u2014 ordered dither, sharp scaling";
  for (const std::string background : {"3", "auto"}) {
    SCOPED_TRACE("--background " + background);
    std::array<Capture, kSheetTiles> tiles;
    for (const ModeFacts& mode : kModes) tiles[IndexOfMode(mode)] = batch_screen(mode, background);
    tiles.back() = FittedPicture("blue.png", '5');
    const Capture& screen = tiles[IndexOfMode(cga4)];
    EXPECT_NE(screen.rgb, batch_screen(cga4, "0").rgb) << "the background changes nothing here";
    const std::string window = OpenStudio({"-m", "cga4", "--background", background, "blue.png"});
    ASSERT_FALSE(window.empty());
    MakeSheetSized(window);
    ExpectScreen(window, title, screen, "cga4_" + background);
    PressKey(display, window, "Tab");
    ExpectWindow(
        window, std::string("retroview \u2014 blue.png \u2014 all modes \u2014 ") + kSheetLook,
        [&](const Capture& capture) { return SheetMismatch(capture, tiles); }, "sheet_" + background);
    PressKey(display, window, "Tab");
    ExpectScreen(window, title, screen, "cga4_again_" + background);
    EndWithEscape(window);
  }
}

// Going through many pictures on the contact sheet keeps the screens of the
// last few only: after the first ten the memory held grows no more, where
// every picture seen used to add its fitted files and seven screens (some
// 5 MB each, 150 MB for the thirty after them).
TEST_F(StudioTest, GoingThroughManyPicturesHoldsTheScreensOfAFewOnly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory aside, so what is held does not shrink";
#endif
  constexpr int kPictures = 40;
  std::vector<std::string> args = {"-m", "5"};
  for (int i = 0; i < kPictures; ++i) {
    std::string name = "p00.png";
    name[1] = char('0' + i / 10);
    name[2] = char('0' + i % 10);
    WritePicture(dir + "/" + name, 200, 120);
    args.push_back(name);
  }
  const std::string window = OpenStudio(args);
  ASSERT_FALSE(window.empty());
  MakeSheetSized(window);
  PressKey(display, window, "Tab");
  // What is held once the studio is done with the picture shown: its
  // screens drawn ahead on threads of their own take memory while they are
  // drawn, so a look in the middle of that would count it, as much as the
  // busy threads (and a loaded machine's pace) happen to hold at that moment.
  // Done: no thread running or waiting to run, and half a second (more than
  // its quiet before drawing ahead) with next to no processor time used.
  const std::string proc = "/proc/" + std::to_string(viewer->pid());
  const auto busy = [&](long& ticks) {
    bool running = false;
    ticks = 0;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task")) {
      std::string stat = ReadFile(task.path().string() + "/stat");
      const size_t after_name = stat.rfind(')');
      if (after_name == std::string::npos) continue;
      std::istringstream fields(stat.substr(after_name + 2));
      std::string state, skip;
      long user = 0, system = 0;
      fields >> state;
      for (int field = 4; field < 14; ++field) fields >> skip;
      fields >> user >> system;
      running = running || state == "R";
      ticks += user + system;
    }
    return running;
  };
  const auto done = [&] {
    long before = 0, after = 0;
    if (busy(before)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return !busy(after) && after - before <= 5;
  };
  const auto resident_kib = [&] {
    WaitUntil(done);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0L;
  };
  long after_ten = 0;
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = args[static_cast<size_t>(i) + 2];
    const std::string title = "retroview \u2014 " + name + " (" + std::to_string(i + 1) + "/" +
                              std::to_string(kPictures) + ") \u2014 all modes \u2014 " + kSheetLook;
    ExpectWindow(
        window, title, [](const Capture&) { return ""; }, "sheet_" + name);
    if (i == 9) after_ten = resident_kib();
    PressKey(display, window, "Right");
  }
  const long at_end = resident_kib();
  ASSERT_GT(after_ten, 0);
  EXPECT_LT(at_end, after_ten + 30 * 1024) << "KiB held after ten pictures: " << after_ten;
  PressKey(display, window, "Tab");  // back from the sheet to the mode
  ExpectWindow(
      window, TitleOf("p00.png (1/40)", '5'), [](const Capture&) { return ""; }, "mode_again");
  EndWithEscape(window);
}

// A click on the original's tile shows the original at 4:3 until a key
// (Esc: back to the sheet); S on the sheet saves the sheet as it is shown.
TEST_F(StudioTest, TheOriginalsTileAndSavingTheSheet) {
  WritePicture(dir + "/pic.png", 200, 120);
  const Capture original = FittedPicture("pic.png", '5');
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  MakeSheetSized(window);
  ExpectScreen(window, TitleOf("pic.png", '5'), ScreenOf("pic.png", '5'), "mode_5");
  PressKey(display, window, "Tab");
  Capture sheet;
  ExpectWindow(
      window, std::string("retroview \u2014 pic.png \u2014 all modes \u2014 ") + kSheetLook,
      [&](const Capture& capture) {
        // The sheet at the window's size: the original's tile where it lies.
        if (capture.width != kSheetWindowWidth) return std::string("not yet resized");
        const TilePlace tile = SheetTilePlace(kSheetTiles - 1);
        const Capture expected = TileOf(original, kTileWidth, kTileHeight);
        for (int y = 0; y < kTileHeight; y += 7)
          for (int x = 0; x < kTileWidth; x += 7)
            if (NearColor(capture.at(tile.x + x, tile.y + y), expected.at(x, y)) > 1)
              return std::string("the original's tile is not there yet");
        sheet = capture;
        return std::string();
      },
      "sheet");
  const TilePlace place = SheetTilePlace(kSheetTiles - 1);
  ClickAt(display, window, place.x + kTileWidth / 2, place.y + kTileHeight / 2, 1);
  ExpectScreen(window, std::string("retroview \u2014 pic.png \u2014 all modes \u2014 ") + kSheetLook, original,
               "original");
  PressKey(display, window, "Escape");
  ExpectWindow(
      window, std::string("retroview \u2014 pic.png \u2014 all modes \u2014 ") + kSheetLook,
      [&](const Capture& capture) { return capture.rgb == sheet.rgb ? "" : "not the sheet again"; }, "sheet_again");
  PressKey(display, window, "s");
  EXPECT_TRUE(WaitUntil([&] { return viewer->Err().find("pic.sheet.png") != std::string::npos; })) << viewer->Err();
  const Capture saved = ReadPng(dir + "/pic.sheet.png");
  EXPECT_EQ(saved.width, kSheetWindowWidth);
  EXPECT_EQ(saved.height, kSheetWindowHeight);
  EXPECT_TRUE(saved.rgb == sheet.rgb) << "the saved sheet is not the one shown";
  PressKey(display, window, "Escape");
  PressKey(display, window, "Escape");
  ExpectEnd(0);
}

// Esc backs out one step at a time: from the key help to the sheet, from
// the sheet to the picture, from the picture out of the studio. The help's
// last line says which keys close it, in the font's own letters. In the
// 960x720 window the help's letters are the 12x24 font (the 16x32 one would
// make its longest line wider than 8/10 of the window), the lines 36 apart,
// the block centred.
TEST_F(StudioTest, EscBacksOutStepByStep) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  const Capture screen = ScreenOf("pic.png", '5');
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "mode_5");
  const std::string sheet_title = std::string("retroview \u2014 pic.png \u2014 all modes \u2014 ") + kSheetLook;
  PressKey(display, window, "Tab");
  Capture sheet;
  ExpectWindow(
      window, sheet_title,
      [&](const Capture& capture) {
        sheet = capture;
        return WhitePixels(capture) > 0 ? "" : "no sheet yet";
      },
      "sheet");
  PressKey(display, window, "F1");
  const std::vector<std::string> help = KeyHelpLines();
  size_t longest = 0;
  for (const std::string& line : help) longest = std::max(longest, line.size());
  const int left = (960 - static_cast<int>(longest) * 12) / 2;
  const int top = (720 - static_cast<int>(help.size()) * 36) / 2;
  ASSERT_EQ(help.back().substr(0, 10), "Esc, F1, ?");
  ExpectWindow(
      window, sheet_title,
      [&](const Capture& capture) {
        return TextMismatch(capture, left, top + 36 * static_cast<int>(help.size() - 1), help.back());
      },
      "help");
  PressKey(display, window, "Escape");
  ExpectWindow(
      window, sheet_title,
      [&](const Capture& capture) { return capture.rgb == sheet.rgb ? "" : "not the sheet without the help"; },
      "sheet_again");
  PressKey(display, window, "Escape");
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "picture_again");
  EndWithEscape(window);
}

// S says over the picture, for two seconds, where it saved the screen: in
// the 12x24 font, on a dark box 12 pixels wider each side, centred, a
// twentieth of the window's height above its bottom.
TEST_F(StudioTest, TheSavedScreenIsSaidOverThePicture) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  const Capture screen = ScreenOf("pic.png", '5');
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "mode_5");
  PressKey(display, window, "s");
  // VGA 640x480's blocks are 1x1.
  const std::string message = "saved ./pic.vga.png (640x480)";
  const Rect box = MessageBox(960, 720, message);
  ExpectWindow(
      window, TitleOf("pic.png", '5'),
      [&](const Capture& capture) { return TextMismatch(capture, box.x + 12, box.y + 12, message); }, "saved");
  EXPECT_NE(viewer->Err().find(message), std::string::npos) << viewer->Err();
  // Gone again after its two seconds: the screen alone.
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "message_gone", false);
  PressKey(display, window, "Escape");
  ExpectEnd(0);
}

// Every key that changes what is drawn says over the picture what it is now,
// and the title says it too, where the mode shown uses it: the tint only in
// the two-colour modes, the palette rule only where the mode chooses one,
// the dither where it dithers. A mode key names the mode over the picture
// (the same overlay shows in fullscreen, which this desktop without a window
// manager does not grant).
TEST_F(StudioTest, EveryKeySaysWhatItDid) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "1", "pic.png"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pic.png", '1'), ScreenOf("pic.png", '1'), "mode_1");
  const struct {
    const char* key;
    std::string message;
    char mode;
    const char* look;
  } steps[] = {
      {"m", "monitor: amber", '1', "ordered dither, amber monitor, sharp scaling"},
      {"i", "scaling: whole-number", '1', "ordered dither, amber monitor, whole-number scaling"},
      {"i", "scaling: sharp", '1', "ordered dither, amber monitor, sharp scaling"},
      {"c", "palette: the most frequent colours (in the modes that choose one)", '1',
       "ordered dither, amber monitor, sharp scaling"},
      {"d", "dither: diffusion", '1', "diffusion, amber monitor, sharp scaling"},
      {"5", ModeMessage('5'), '5', "popular palette, diffusion, sharp scaling"},
      {"m", "monitor: green (in the black and white modes)", '5', "popular palette, diffusion, sharp scaling"},
      {"c", "palette: chosen for the picture", '5', "best palette, diffusion, sharp scaling"},
      {"equal", "brightness 110 %", '5', "best palette, diffusion, sharp scaling, brightness 110 %"},
      {"bracketright", "contrast 110 %", '5',
       "best palette, diffusion, sharp scaling, brightness 110 %, contrast 110 %"},
      {"4", ModeMessage('4'), '4', "sharp scaling, brightness 110 %, contrast 110 %"},
      {"d", "dither: none (this mode has its stripes)", '4', "sharp scaling, brightness 110 %, contrast 110 %"},
      {"n", ModeMessage('5'), '5', "best palette, no dither, sharp scaling, brightness 110 %, contrast 110 %"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    PressKey(display, window, step.key);
    const Rect box = MessageBox(960, 720, step.message);
    ExpectWindow(
        window, TitleOf("pic.png", step.mode, step.look),
        [&](const Capture& capture) { return TextMismatch(capture, box.x + 12, box.y + 12, step.message); },
        std::string("said_") + step.key);
  }
  EndWithEscape(window);
}

// Started with --studio and no picture, the studio asks for one; a picture
// dropped onto it opens, and so does one chosen with Ctrl+O in the file
// dialog (here a stand-in zenity that answers with a path).
TEST_F(StudioTest, WithoutAPictureItAsksForOne) {
  WritePicture(dir + "/dropped.png", 200, 120);
  WritePicture(dir + "/chosen.png", 90, 160);
  std::filesystem::create_directories(dir + "/bin");
  WriteFile(dir + "/bin/zenity", "#!/bin/sh\necho '" + dir + "/chosen.png'\n");
  std::filesystem::permissions(dir + "/bin/zenity", std::filesystem::perms::owner_all);
  auto environment = Environment();
  environment["PATH"] = dir + "/bin:/usr/bin:/bin";
  viewer.emplace(dir, environment, std::vector<std::string>{"--studio", "-m", "5"});
  const std::string window = AwaitViewerWindow(display, *viewer);
  ASSERT_FALSE(window.empty());
  ExpectWindow(
      window, "retroview \u2014 open a picture",
      [](const Capture& capture) { return WhitePixels(capture) > 0 ? "" : "nothing written"; }, "asks");
  // A FIFO no one writes to is not waited for: the window goes on answering.
  ASSERT_EQ(mkfifo((dir + "/pipe.png").c_str(), 0600), 0);
  {
    FileDrop drop(display, window, dir + "/pipe.png");
    EXPECT_TRUE(WaitUntil([&] { return drop.Step(); }));
  }
  EXPECT_TRUE(WaitUntil([&] { return viewer->Err().find("pipe.png: is a pipe or a device") != std::string::npos; }))
      << viewer->Err();
  {
    FileDrop drop(display, window, dir + "/dropped.png");
    EXPECT_TRUE(WaitUntil([&] { return drop.Step(); }));
  }
  // Named by their paths, as the window and the dialog give them.
  ExpectScreen(window, TitleOf(dir + "/dropped.png (2/2)", '5'), ScreenOf("dropped.png", '5'), "dropped_shown");
  PressKey(display, window, "ctrl+o");
  ExpectScreen(window, TitleOf(dir + "/chosen.png (3/3)", '5'), ScreenOf("chosen.png", '5'), "chosen_shown");
  PressKey(display, window, "Escape");
  ExpectEnd(0);
}

// Fullscreen is the window manager's to grant. Without one, or with one
// that refuses it and keeps every window at a size of its own, F11 says it
// was not granted and leaves the whole picture drawn at the window's real
// size. The studio then knows it is not fullscreen: F11 again asks again
// (and is refused again), where it would otherwise leave a fullscreen it
// never had and say nothing.
TEST_F(StudioTest, FullscreenNotGrantedKeepsThePictureWholeAtTheWindowsSize) {
  WritePicture(dir + "/pic.png", 200, 120);
  const Capture screen = ScreenOf("pic.png", '5');
  const std::string refused = "fullscreen was not granted: the picture stays in the window";
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "a window manager that refuses" : "no window manager");
    std::optional<RefusingWindowManager> refusing;
    if (manager) refusing.emplace(display, 800, 600);
    const int width = manager ? 800 : 960, height = manager ? 600 : 720;
    const std::string window = OpenStudio({"-m", "5", "pic.png"});
    ASSERT_FALSE(window.empty());
    const auto at_its_size = [&](const Capture& capture, const std::function<std::string()>& then) -> std::string {
      if (capture.width != width || capture.height != height)
        return "the window is " + std::to_string(capture.width) + "x" + std::to_string(capture.height);
      return then();
    };
    const auto whole = [&](const std::string& label) {
      ExpectWindow(
          window, TitleOf("pic.png", '5'),
          [&](const Capture& capture) {
            return at_its_size(capture, [&] {
              return ScreenMismatch(capture, {0, 0, capture.width, capture.height}, screen);
            });
          },
          label);
    };
    const std::string label = manager ? "refused" : "no_manager";
    whole(label + "_windowed");
    for (const char* press : {"_full", "_again"}) {
      PressKey(display, window, "F11");
      const Rect box = MessageBox(width, height, refused);
      ExpectWindow(
          window, TitleOf("pic.png", '5'),
          [&](const Capture& capture) {
            return at_its_size(capture, [&] { return TextMismatch(capture, box.x + 12, box.y + 12, refused); });
          },
          label + press + "_said");
      // Whole again once the message's two seconds are over.
      whole(label + press);
    }
    PressKey(display, window, "Escape");
    ExpectEnd(0);
  }
}

// Ctrl+C puts on the clipboard what S saves, through xclip (here a
// stand-in that keeps what it is given), and says so; where no clipboard
// program is installed, it says that.
TEST_F(StudioTest, CtrlCCopiesTheScreenToTheClipboard) {
  WritePicture(dir + "/pic.png", 200, 120);
  std::filesystem::create_directories(dir + "/bin");
  // The stand-in holder writes what it was given under other names first:
  // the studio stops waiting for a holder after a while (a real one stays,
  // keeping the picture), so on a busy machine it may still be writing when
  // the studio has said its piece.
  WriteFile(dir + "/bin/xclip", "#!/bin/sh\ncd '" + dir +
                                    "'\necho \"$@\" > clip.args.part\ncat > clip.png.part\n"
                                    "mv clip.args.part clip.args && mv clip.png.part clip.png\n");
  std::filesystem::permissions(dir + "/bin/xclip", std::filesystem::perms::owner_all);
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "xclip" : "none");
    auto environment = Environment();
    environment["PATH"] = installed ? dir + "/bin:/usr/bin:/bin" : dir + "/empty";
    environment.erase("WAYLAND_DISPLAY");
    viewer.emplace(dir, environment, std::vector<std::string>{"-m", "5", "pic.png"});
    const std::string window = AwaitViewerWindow(display, *viewer);
    ASSERT_FALSE(window.empty());
    ExpectScreen(window, TitleOf("pic.png", '5'), ScreenOf("pic.png", '5'), "mode_5");
    PressKey(display, window, "ctrl+c");
    const std::string said = installed ? "the screen copied to the clipboard (xclip)"
                                       : "cannot copy to the clipboard: no clipboard program is installed";
    EXPECT_TRUE(WaitUntil([&] { return viewer->Err().find(said) != std::string::npos; })) << viewer->Err();
    if (installed) {
      PressKey(display, window, "s");
      EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir + "/pic.vga.png"); }));
      EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir + "/clip.png"); })) << "the holder never ended";
      EXPECT_EQ(ReadFile(dir + "/clip.args"), "-selection clipboard -t image/png -i\n");
      EXPECT_TRUE(ReadFile(dir + "/clip.png") == ReadFile(dir + "/pic.vga.png")) << "not what S saves";
    }
    RequestClose(display, window);
    ExpectEnd(0);
  }
}

// Where no file dialog is installed, Ctrl+O says so over the page.
TEST_F(StudioTest, CtrlOWithoutAFileDialogSaysSo) {
  std::filesystem::create_directories(dir + "/empty");
  auto environment = Environment();
  environment["PATH"] = dir + "/empty";
  viewer.emplace(dir, environment, std::vector<std::string>{"--studio"});
  const std::string window = AwaitViewerWindow(display, *viewer);
  ASSERT_FALSE(window.empty());
  PressKey(display, window, "ctrl+o");
  EXPECT_TRUE(WaitUntil([&] { return viewer->Err().find("no file dialog") != std::string::npos; })) << viewer->Err();
  PressKey(display, window, "Escape");
  ExpectEnd(0);
}

// With whole-number scaling every mode keeps within 3 % of 4:3 and every
// screen row on whole window rows, in windows from 640x480 up: a white
// picture of 4:3 lights its whole screen, so the lit rectangle is the
// picture's. One studio, its window resized, the modes switched by their
// keys.
TEST_F(StudioTest, WholeNumberScalingKeepsTheShapeInEveryWindow) {
  Capture white{400, 300, std::vector<uint32_t>(400 * 300, kWhite)};
  WritePng(dir + "/white.png", white);
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{640, 480}, {800, 600}, {960, 720}, {1024, 768}, {1280, 720}, {1600, 1200}};
  struct Shown {
    char key;
    int screen_width, screen_height;
  };
  const Shown modes[] = {{'1', 720, 348}, {'2', 640, 200}, {'3', 640, 350}, {'5', 640, 480}, {'7', 320, 200}};
  // Where the table of placements shared by every surface has the screen at
  // the size, the lit rectangle is the table's.
  const auto placed = [](const Shown& mode, const Size& size) -> std::optional<PixelRect> {
    for (const PlacementCase& c : kPlacementCases)
      if (c.screen_width == mode.screen_width && c.screen_height == mode.screen_height && c.area_width == size.width &&
          c.area_height == size.height)
        return c.placement.rect;
    return std::nullopt;
  };
  const std::string window = OpenStudio({"--scaling", "integer", "-m", "1", "white.png"});
  ASSERT_FALSE(window.empty());
  MoveWindow(display, window, 0, 0);
  for (const Size& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    ResizeWindow(display, window, size.width, size.height);
    for (const Shown& mode : modes) {
      SCOPED_TRACE(std::string("mode ") + mode.key);
      PressKey(display, window, std::string(1, mode.key));
      std::string whole_number = ModeOfKey(mode.key).look;
      whole_number.replace(whole_number.find("sharp"), 5, "whole-number");
      std::string wrong = "no look";
      WaitUntil([&] {
        if (WindowTitle(display, window) != TitleOf("white.png", mode.key, whole_number)) {
          wrong = "the title is " + WindowTitle(display, window);
          return false;
        }
        std::string why;
        const std::optional<Capture> look = TryCaptureWindow(display, window, why);
        if (!look || look->width != size.width || look->height != size.height) return false;
        // The mode's name lies over the picture on a dark box: there the
        // picture shows darkened, the letters are not the picture.
        const Rect message = MessageBox(size.width, size.height, ModeMessage(mode.key));
        int left = look->width, right = -1, top = look->height, bottom = -1;
        for (int y = 0; y < look->height; ++y)
          for (int x = 0; x < look->width; ++x)
            if (look->at(x, y) != kBlack && !(Within(message, x, y) && look->at(x, y) == kWhite)) {
              left = std::min(left, x);
              right = std::max(right, x);
              top = std::min(top, y);
              bottom = std::max(bottom, y);
            }
        const int w = right - left + 1, h = bottom - top + 1;
        if (right < 0)
          wrong = "nothing lit";
        else if (std::abs(3.0 * w - 4.0 * h) > 0.03 * 4.0 * h)
          wrong = std::to_string(w) + "x" + std::to_string(h) + " is more than 3 % off 4:3";
        else if (h % mode.screen_height != 0)
          wrong = std::to_string(h) + " rows are not whole rows of " + std::to_string(mode.screen_height);
        else if (const std::optional<PixelRect> table = placed(mode, size);
                 table && !(*table == PixelRect{left, top, w, h}))
          wrong = "lit " + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(left) + "," +
                  std::to_string(top) + ", not the table's " + std::to_string(table->width) + "x" +
                  std::to_string(table->height) + " at " + std::to_string(table->x) + "," + std::to_string(table->y);
        else
          wrong = "";
        return wrong.empty();
      });
      EXPECT_EQ(wrong, "");
    }
  }
  EndWithEscape(window);
}

// A photo the decoder shrinks while it decodes: each screen is fitted from
// the decoding its own size asks for, so that a mode drawn ahead while the
// studio waits shows what the same mode drawn on its key (and the command
// line's -m) shows, pixel for pixel. (1600x1200 is decoded at half its size
// for the 320x200 screens alone, whole for the larger ones.)
TEST_F(StudioTest, ScreensDrawnAheadAreTheScreensOfTheirModeAlone) {
  WritePicture(dir + "/photo.png", 1600, 1200);
  RunOptions options;
  options.working_dir = dir;
  const RunResult made = RunProgram(Tool("convert"), {"photo.png", "-quality", "90", "photo.jpg"}, options);
  ASSERT_EQ(made.exit_status, 0) << made.err;
  const std::string window = OpenStudio({"-m", "5", "photo.jpg"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("photo.jpg", '5'), ScreenOf("photo.jpg", '5'), "mode_5");
  // Left alone a while, as a person looks at a picture, the studio draws the
  // other modes ahead (whether it has finished does not matter).
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const char key : {'7', '1', '2', '3'}) {
    PressKey(display, window, std::string(1, key));
    ExpectScreen(window, TitleOf("photo.jpg", key), ScreenOf("photo.jpg", key), std::string("mode_") + key);
  }
  EndWithEscape(window);
}

// A picture given alone brings its folder, as image viewers do: Right and
// Left step through the folder's pictures in name order from it, round at
// the ends; what is no picture is left out.
TEST_F(StudioTest, APictureAloneBringsItsFolder) {
  std::filesystem::create_directories(dir + "/pics");
  WritePicture(dir + "/pics/a.png", 200, 120);
  WritePicture(dir + "/pics/b.png", 90, 160);
  WritePicture(dir + "/pics/c.png", 120, 120);
  WriteFile(dir + "/pics/notes.txt", "no picture\n");
  const std::string window = OpenStudio({"-m", "5", "pics/b.png"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, TitleOf("pics/b.png", '5'), ScreenOf("pics/b.png", '5'), "given");
  PressKey(display, window, "Right");
  ExpectScreen(window, TitleOf("pics/c.png", '5'), ScreenOf("pics/c.png", '5'), "next");
  PressKey(display, window, "Right");
  ExpectScreen(window, TitleOf("pics/a.png", '5'), ScreenOf("pics/a.png", '5'), "round");
  PressKey(display, window, "Left");
  PressKey(display, window, "Left");
  ExpectScreen(window, TitleOf("pics/b.png", '5'), ScreenOf("pics/b.png", '5'), "back");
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

// ANSI art of rows `first` to `last` - 1, each row its own: its number in
// its own colours on its own background, and a run of blocks and shades
// as long as its number's last digit.
std::string AnsiRows(int first, int last) {
  std::string art;
  for (int row = first; row < last; ++row) {
    art += "\x1b[0;" + std::string(row % 2 ? "1;" : "") + "3" + std::to_string(row % 7 + 1) + ";4" +
           std::to_string(row % 3) + "mRow " + std::to_string(row) + " ";
    for (int i = 0; i <= row % 10; ++i) art += "\xdb\xb1\xb0";
    art += "\r\n";
  }
  return art;
}

// A SAUCE record for character art of 80 columns, titled, after the
// end-of-file mark.
std::string WithSauce(const std::string& art, const std::string& title, const std::string& author, char flags = 0) {
  std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ') + author +
                       std::string(20 - author.size(), ' ') + std::string(20, ' ') + "20270105" + std::string(4, '\0');
  record += std::string("\x01\x01\x50\x00", 4) + std::string(7, '\0') + flags + std::string(22, '\0');
  return art + '\x1a' + record;
}

// Text art taller than the screen: a text mode shows its rows from the top
// as they are, 25 of them; Down, End, Up and Home scroll them (the screen
// is the one the same 25 rows make alone, as art of one screen, and the
// title says which rows and what the art's record says); a graphics mode
// fits the rows of one text screen, and scrolls them too.
TEST_F(StudioTest, TallTextArtScrolls) {
  WriteFile(dir + "/tall.ans", WithSauce(AnsiRows(0, 40), "Tall", "Ann"));
  const std::vector<std::pair<int, std::string>> screens = {
      {0, "top"}, {1, "second"}, {15, "end"}, {14, "up"}, {3, "wheel"}};
  for (const auto& [first, name] : screens) WriteFile(dir + "/" + name + ".ans", AnsiRows(first, first + 25));
  const auto title = [](int first, const std::string& mode) {
    return "retroview \u2014 tall.ans, \u201cTall\u201d by Ann, 80 columns, blink, rows " + std::to_string(first + 1) +
           "\u2013" + std::to_string(first + 25) + " of 40 \u2014 " + mode;
  };
  const std::string text_mode = "t vga-text: VGA 720x400, 80x25 text, 9x16 cells \u2014 sharp scaling";
  const std::string window = OpenStudio({"-m", "t", "tall.ans"});
  ASSERT_FALSE(window.empty());
  ExpectScreen(window, title(0, text_mode), ScreenOf("top.ans", 't'), "text_top");
  const std::vector<std::pair<std::string, size_t>> keys = {{"Down", 1}, {"End", 2}, {"Up", 3}, {"Home", 0}};
  for (const auto& [key, shown] : keys) {
    PressKey(display, window, key);
    const auto& [first, name] = screens[shown];
    ExpectScreen(window, title(first, text_mode), ScreenOf(name + ".ans", 't'), "text_" + key);
  }
  // The wheel a notch down (X's button 5): three rows.
  ClickAt(display, window, 480, 360, 5);
  ExpectScreen(window, title(3, text_mode), ScreenOf("wheel.ans", 't'), "text_wheel");
  PressKey(display, window, "5");
  ExpectScreen(window, title(3, std::string("5 vga: VGA 640x480, 16 colours from the picture \u2014 ") + kPaletteLook),
               ScreenOf("wheel.ans", '5'), "vga_wheel");
  PressKey(display, window, "End");
  ExpectScreen(window, title(15, std::string("5 vga: VGA 640x480, 16 colours from the picture \u2014 ") + kPaletteLook),
               ScreenOf("end.ans", '5'), "vga_end");
  EndWithEscape(window);
}

// A text mode's blinking cells blink in the window: their glyphs shown,
// then only their background (the screen of the same art with blanks in
// their place), in turn; the steady cells stay. With the bright background
// (--bright-background) nothing blinks, and bit 7 is the background's
// intensity.
TEST_F(StudioTest, BlinkingCellsBlinkInTheWindow) {
  // A blank in the last row makes it a whole screen, shown alike by the
  // studio and the command line.
  const std::string steady = "\x1b[0;33;44mSTEADY \x1b[1;31;42m\xdb\xb1 ", whole = "\x1b[25;1H\x1b[0m ";
  WriteFile(dir + "/blink.ans", steady + "\x1b[5;37;41mBLINK\xdb\r\n\x1b[5;36mtoo" + whole);
  WriteFile(dir + "/dark.ans", steady + "\x1b[5;37;41m      \r\n\x1b[5;36m   " + whole);
  const std::string title =
      "retroview \u2014 blink.ans \u2014 t vga-text: VGA 720x400, 80x25 text, 9x16 cells \u2014 sharp scaling";
  const Capture lit = ScreenOf("blink.ans", 't'), dark = ScreenOf("dark.ans", 't');
  ASSERT_NE(lit.rgb, dark.rgb);
  const std::string window = OpenStudio({"-m", "t", "blink.ans"});
  ASSERT_FALSE(window.empty());
  for (const auto& [screen, label] : {std::pair{&lit, "lit"}, {&dark, "dark"}, {&lit, "lit_again"}})
    ExpectScreen(window, title, *screen, label, false);
  EndWithEscape(window);

  // The art's record saying iCE colours draws bit 7 as the bright
  // background, as the option does.
  WriteFile(dir + "/ice.ans", WithSauce(steady + "\x1b[5;37;41mBLINK\xdb\r\n\x1b[5;36mtoo" + whole, "", "", 1));
  const Capture bright = ScreenOf("ice.ans", 't', {"--bright-background"});
  const std::string bright_window = OpenStudio({"-m", "t", "--bright-background", "blink.ans"});
  ASSERT_FALSE(bright_window.empty());
  ExpectScreen(bright_window, title, bright, "bright", false);
  // Looked at for longer than a blink's two halves, it stays as it is.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    std::string wrong;
    const std::optional<Capture> look = TryCaptureWindow(display, bright_window, wrong);
    ASSERT_TRUE(look) << wrong;
    ASSERT_EQ(ScreenMismatch(*look, {0, 0, look->width, look->height}, bright, {}), "");
  }
  EndWithEscape(bright_window);
}

// An animated GIF plays in the mode, its frames in order, each composed as
// a player shows it (ImageMagick's coalesced frames, on black, as PNGs are
// the pictures each frame's screen is drawn from without a window), each for
// its delay (how long to the hundredth is the unit tests', on a clock of
// their own): a whole round takes at least the delays' sum. P pauses on the
// frame shown, . and , step from it, Right goes on to the next file. From
// standard input, read once, as from a file.
struct AnimationSource {
  const char* name;
  const char* argument;
  const char* shown;  // the name in the title
};

class StudioAnimationTest : public StudioTest, public ::testing::WithParamInterface<AnimationSource> {};

TEST_P(StudioAnimationTest, AnAnimationPlaysInTheModeAndSteps) {
  const AnimationSource& source = GetParam();
  WritePicture(dir + "/other.png", 200, 120);
  RunOptions options;
  options.working_dir = dir;
  const std::string make =
      "convert -delay 40 -dispose none \\( -size 160x120 gradient:orange-navy \\)"
      " -dispose background \\( -size 60x40 xc:lime -repage 160x120+20+30 \\)"
      " -dispose none \\( -size 160x120 xc:none -fill red -draw 'circle 100,60 100,20' -repage 160x120+0+0 \\)"
      " anim.gif && convert anim.gif -coalesce -background black -alpha remove frame-%d.png";
  const RunResult made = RunProgram("/bin/sh", {"-c", make}, options);
  ASSERT_EQ(made.exit_status, 0) << made.err;
  std::array<Capture, 3> frames;
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = ScreenOf("frame-" + std::to_string(i) + ".png", '5');
  const auto started = std::chrono::steady_clock::now();
  viewer.emplace(dir, Environment(), std::vector<std::string>{"-m", "5", source.argument, "other.png"});
  if (std::string_view(source.argument) == "-") {
    viewer->Type(ReadFile(dir + "/anim.gif"));
    viewer->EndInput();
  }
  const std::string window = AwaitViewerWindow(display, *viewer);
  ASSERT_FALSE(window.empty());
  const std::string shown = source.shown;
  const auto frame_title = [&](int frame, const char* paused = "") {
    return TitleOf(shown + " frame " + std::to_string(frame) + "/3" + paused + " (1/2)", '5');
  };
  const auto frame_in = [&](const std::string& title) {
    for (int frame = 1; frame <= 3; ++frame)
      if (title == frame_title(frame)) return frame;
    return 0;
  };
  // Playing: every change of the title, as X tells it, goes on by as many
  // frames as there were changes, in order. The studio never shows a frame
  // before it is due, however late it may be with one on a busy machine, so
  // the fourth change comes four delays after the studio was started at the
  // soonest. (Looking at the title now and then instead would miss a frame
  // that a late studio shows for a moment only, and time the others late.)
  TitleWatch titles(display, window);
  int playing = frame_in(titles.Title()), changes = 0;
  while (changes < 4) {
    const std::optional<TitleWatch::Change> change = titles.Next(kPatienceMs);
    ASSERT_TRUE(change.has_value()) << "the frames stopped at " << titles.Title();
    const int now = frame_in(change->title);
    ASSERT_NE(now, 0) << change->title;
    if (playing != 0) {
      EXPECT_EQ(now, (playing - 1 + change->count) % 3 + 1) << change->count << " on from frame " << playing;
    }
    playing = now;
    changes += change->count;
  }
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4 * 400)) << "four delays of 0.4 s";
  // Paused, on the frame it shows; then a frame on, and two back.
  PressKey(display, window, "p");
  int paused = 0;
  EXPECT_TRUE(WaitUntil([&] {
    for (int frame = 1; frame <= 3; ++frame)
      if (WindowTitle(display, window) == frame_title(frame, " (paused)")) paused = frame;
    return paused != 0;
  })) << WindowTitle(display, window);
  ASSERT_NE(paused, 0);
  ExpectScreen(window, frame_title(paused, " (paused)"), frames[size_t(paused - 1)], "paused");
  const int on = paused % 3 + 1, back = (paused + 1) % 3 + 1;
  PressKey(display, window, "period");
  ExpectScreen(window, frame_title(on, " (paused)"), frames[size_t(on - 1)], "frame_on");
  PressKey(display, window, "comma");
  PressKey(display, window, "comma");
  ExpectScreen(window, frame_title(back, " (paused)"), frames[size_t(back - 1)], "frame_back");
  PressKey(display, window, "Right");
  ExpectScreen(window, TitleOf("other.png (2/2)", '5'), ScreenOf("other.png", '5'), "next_file");
  EndWithEscape(window);
}

INSTANTIATE_TEST_SUITE_P(Sources, StudioAnimationTest,
                         ::testing::Values(AnimationSource{"file", "anim.gif", "anim.gif"},
                                           AnimationSource{"standard_input", "-", "standard input"}),
                         [](const ::testing::TestParamInfo<AnimationSource>& source) { return source.param.name; });

// Space held shows the picture as it was fitted for the mode's screen, at the
// screen's size; let go, the screen again.
// Z is the loupe: the VGA screen of 640x480 in the 960x720 window, each
// screen pixel a block of 1x1 (the screen centred, 160 and 120 from the
// edges), then 2x2 and 4x4 about the pointer at (400, 300). At 1:1 that is
// screen pixel (240, 180); at 2:1 the pointer is on the second window pixel
// of its block each way (as 400.5 - 160 = 240.5 says), so the screen starts
// at 400 - 2 * 240 - 1 = -81 and 300 - 2 * 180 - 1 = -61; at 4:1 on the
// fourth (240.75): 400 - 4 * 240 - 3 = -563, 300 - 4 * 180 - 3 = -423.
// Right moves it a quarter of the window (240), Down a quarter down (180),
// a drag 40 left and 30 down moves the screen with the pointer; Z past 4:1
// and Esc show the whole screen again.
TEST_F(StudioTest, TheLoupeShowsTheScreensPixelsAsBlocks) {
  WritePicture(dir + "/pic.png", 200, 120);
  const std::string window = OpenStudio({"-m", "5", "pic.png"});
  ASSERT_FALSE(window.empty());
  const Capture screen = ScreenOf("pic.png", '5');
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "whole");
  // Every window pixel but under the message: the screen pixel whose block
  // it lies in, black beyond the screen.
  const auto expect_loupe = [&](const char* level, Rect rect, int block, const std::string& label) {
    ExpectWindow(
        window, TitleOf("pic.png", '5', std::string("best palette, ordered dither, loupe ") + level),
        [&](const Capture& capture) -> std::string {
          const Rect message = MessageBox(capture.width, capture.height);
          for (int y = 0; y < capture.height; ++y)
            for (int x = 0; x < capture.width; ++x) {
              if (Within(message, x, y)) continue;
              const uint32_t expected =
                  Within(rect, x, y) ? screen.at((x - rect.x) / block, (y - rect.y) / block) : kBlack;
              if (capture.at(x, y) != expected)
                return "at " + std::to_string(x) + ", " + std::to_string(y) + " not the screen's block";
            }
          return "";
        },
        label);
  };
  MovePointer(display, window, 400, 300);
  PressKey(display, window, "z");
  expect_loupe("1:1", {160, 120, 640, 480}, 1, "loupe_1");
  PressKey(display, window, "z");
  expect_loupe("2:1", {-81, -61, 1280, 960}, 2, "loupe_2");
  PressKey(display, window, "z");
  expect_loupe("4:1", {-563, -423, 2560, 1920}, 4, "loupe_4");
  PressKey(display, window, "Right");
  expect_loupe("4:1", {-803, -423, 2560, 1920}, 4, "loupe_right");
  PressKey(display, window, "Down");
  expect_loupe("4:1", {-803, -603, 2560, 1920}, 4, "loupe_down");
  DragWithPointer(display, window, 500, 400, 460, 430);
  expect_loupe("4:1", {-843, -573, 2560, 1920}, 4, "loupe_dragged");
  PressKey(display, window, "z");
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "whole_again");
  PressKey(display, window, "z");
  expect_loupe("1:1", {160, 120, 640, 480}, 1, "loupe_1_again");
  PressKey(display, window, "Escape");
  ExpectScreen(window, TitleOf("pic.png", '5'), screen, "whole_after_escape");
  EndWithEscape(window);
}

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
// picture's), the file --scale writes of the mode, in blocks that make it
// nearly 4:3 in any viewer; again, under the next free name; one line on
// standard error for each says where, and how large.
TEST_F(StudioTest, SSavesTheScreenUnderAFreeName) {
  std::filesystem::create_directories(dir + "/pictures");
  WritePicture(dir + "/pictures/pic.png", 200, 120);
  const auto scaled = [&](char key) {
    const std::string file = dir + "/expected-" + std::string(1, key) + ".png";
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"}};
    const RunResult run =
        RunProgram(RETROVIEW_BINARY, {"-m", std::string(1, key), "--scale", "-o", file, "pictures/pic.png"}, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return ReadFile(file);
  };
  const std::string vga = scaled('5'), vga256 = scaled('7');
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
  EXPECT_NE(lines[2].find("pic.vga256.png (1600x1200)"), std::string::npos) << lines[2];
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

// The studio in a real terminal that draws pictures: xterm started as a
// VT340 under Xvfb, the viewer inside it with no display server of its own
// (RETROVIEW_DISPLAY=none) and asking the terminal what it can show
// (--terminal auto). The window is captured and the picture found in it
// compared, terminal pixel by terminal pixel, with the screenshot the command
// line writes of the same picture and mode, enlarged by the blocks worked out
// here from xterm's cell size and size; a mode key typed into the window
// shows the new mode; q gives the terminal back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "format/modes.h"
#include "pc/host/window_scaling.h"
#include "support/patience.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "window/screen_in_window.h"
#include "window/x_display.h"
#include "window/xterm_session.h"

namespace retroview::testing {
namespace {

// 216 x 80 cells of 6 x 13: 1296 x 1027 pixels above the last line, where
// the 640x480 screens fit in blocks of 2 x 2.
constexpr int kColumns = 216, kRows = 80;
constexpr int kDesktopWidth = 1600, kDesktopHeight = 1200;

// The blocks a `width` x `height` screen is drawn in on `area_width` x
// `area_height` terminal pixels: the window's whole-number rule, the largest
// blocks within 3 % of 4:3 that fit; where none do, of the blocks that fit
// those nearest 4:3 (off by |3 W x - 4 H y| / 4 H y), the larger on a tie;
// 1 x 1 where not even that fits.
BlockFactors ExpectedBlocks(int width, int height, int area_width, int area_height) {
  const IntegerScale plan = PlanIntegerScale(width, height, area_width, area_height);
  if (plan.whole_columns && plan.block.x > 0) return plan.block;
  BlockFactors best{1, 1};
  int64_t best_off = -1, best_base = 1;
  for (int y = 1; y * height <= area_height; ++y)
    for (int x = 1; x * width <= area_width; ++x) {
      const int64_t wide = int64_t{3} * width * x, tall = int64_t{4} * height * y;
      const int64_t off = wide > tall ? wide - tall : tall - wide;
      const bool nearer = best_off < 0 || off * best_base < best_off * tall;
      const bool tie = best_off >= 0 && off * best_base == best_off * tall;
      if (nearer || (tie && x * y > best.x * best.y)) {
        best = {x, y};
        best_off = off;
        best_base = tall;
      }
    }
  return best;
}

// A sixel colour register holds whole percentages of full intensity, 101
// levels where a channel has 256: the viewer gives each channel the
// percentage that, widened back with rounding (p * 255 / 100), is nearest to
// it, never more than one level off. xterm widens it by truncating instead
// (p * 65535 / 100 in 16 bits, of which the display keeps the top byte), so
// 25 % for a channel of 65 comes back as 63: one level more. A wrong colour
// register, or a pixel of another colour, is off by far more.
constexpr int kSixelLevels = 2;

bool Near(uint32_t shown, uint32_t wanted) {
  for (const int shift : {16, 8, 0}) {
    const int a = static_cast<int>(shown >> shift & 0xFF), b = static_cast<int>(wanted >> shift & 0xFF);
    if (a - b > kSixelLevels || b - a > kSixelLevels) return false;
  }
  return true;
}

std::string Hex(uint32_t rgb) {
  std::ostringstream text;
  text << std::hex << rgb;
  return text.str();
}

// Where the terminal's text area begins in a capture of xterm's window: its
// frame and inner border are the same width all round.
struct Place {
  int x = 0, y = 0;
};
Place TextAreaOrigin(const Capture& capture) {
  return {(capture.width - kColumns * kFixedCellWidth) / 2, (capture.height - kRows * kFixedCellHeight) / 2};
}

// The picture's top-left corner in the capture: the first pixel, row by row,
// that is not the terminal's background while those left of it and above it
// are (the window's frame, at the capture's edge, has none of both).
std::optional<Place> PictureCorner(const Capture& capture) {
  for (int y = 1; y < capture.height; ++y)
    for (int x = 1; x < capture.width; ++x)
      if (capture.at(x, y) != kXtermBackground && capture.at(x - 1, y) == kXtermBackground &&
          capture.at(x, y - 1) == kXtermBackground)
        return Place{x, y};
  return std::nullopt;
}

// What is wrong with the picture in the capture: it must begin at the text
// area's top-left cell, show every screen pixel as a block of `block`
// terminal pixels in its colour, and end there, the background to its right
// and below it.
std::string PictureMismatch(const Capture& capture, const Capture& screen, BlockFactors block) {
  const std::optional<Place> corner = PictureCorner(capture);
  if (!corner) return "no picture in the terminal";
  const Place origin = TextAreaOrigin(capture);
  if (corner->x != origin.x || corner->y != origin.y)
    return "the picture begins at " + std::to_string(corner->x) + "," + std::to_string(corner->y) +
           ", not at the top-left cell (" + std::to_string(origin.x) + "," + std::to_string(origin.y) + ")";
  const int width = screen.width * block.x, height = screen.height * block.y;
  if (origin.x + width > capture.width || origin.y + height > capture.height) return "the picture leaves the window";
  int wrong = 0;
  std::string first;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t shown = capture.at(origin.x + x, origin.y + y), wanted = screen.at(x / block.x, y / block.y);
      if (Near(shown, wanted)) continue;
      if (wrong++ == 0)
        first = "terminal pixel " + std::to_string(x) + "," + std::to_string(y) + " (screen pixel " +
                std::to_string(x / block.x) + "," + std::to_string(y / block.y) + ") shows " + Hex(shown) +
                ", expected " + Hex(wanted);
    }
  if (wrong > 0) return std::to_string(wrong) + " terminal pixels wrong; first: " + first;
  for (int y = 0; y < height; ++y)
    if (capture.at(origin.x + width, origin.y + y) != kXtermBackground)
      return "the picture goes on right of column " + std::to_string(width) + " in row " + std::to_string(y);
  for (int x = 0; x < width; ++x)
    if (capture.at(origin.x + x, origin.y + height) != kXtermBackground)
      return "the picture goes on below row " + std::to_string(height) + " in column " + std::to_string(x);
  return "";
}

// How xterm tells the viewer its cells' size, and the key that ends the
// studio (Esc comes alone, as a terminal sends it, which the studio must
// tell from the start of a longer key's sequence).
struct CellSizeCase {
  const char* name;
  std::vector<std::string> resources;
  const char* end_key;
};

const CellSizeCase kCellSizeCases[] = {
    // The window operations allowed: it answers ESC [ 16 t with its cell.
    {"CellAsked", {"XTerm*allowWindowOps: true"}, "q"},
    // Of them only the window's size in pixels (ESC [ 14 t), which the
    // viewer shares among the cells the terminal driver counts.
    {"WindowPixelsShared",
     {"XTerm*disallowedWindowOps: 1,2,3,4,5,6,7,8,9,11,13,18,19,20,21,GetSelection,SetSelection,SetWinLines,"
      "SetXprop"},
     "Escape"},
    // xterm as it comes, answering neither: the pixels the terminal driver
    // holds beside the cells (TIOCGWINSZ), which xterm keeps up to date.
    {"DriverPixels", {}, "q"},
};

class TerminalStudioTest : public ::testing::TestWithParam<CellSizeCase> {
 protected:
  VirtualDisplay display{kDesktopWidth, kDesktopHeight};
  std::string dir = ScratchDir();
  // Two samples as PNGs, which every mode fits to its screen.
  std::string scene = PictureAsPng("scene640.rgb", "scene.png"), card = PictureAsPng("card640.rgb", "card.png");

  std::string PictureAsPng(const std::string& sample, const std::string& name) {
    const std::string png = dir + "/" + name;
    const RunResult run = RunProgram(RGBCONV_BINARY, {std::string(SAMPLES_DIR) + "/" + sample, png}, {});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return png;
  }

  // The screen the command line writes of the picture in the mode.
  Capture ScreenOf(const std::string& picture, char key) {
    const std::string shot =
        dir + "/expected-" + std::filesystem::path(picture).stem().string() + "-" + std::string(1, key) + ".png";
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"}};
    const RunResult run = RunProgram(RETROVIEW_BINARY, {"-m", std::string(1, key), "-o", shot, picture}, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return ShownColors(ReadIndexedPng(shot));
  }

  // Captures xterm's window until `wrong` finds nothing amiss or the patience
  // is used up; the last capture is kept in the test's output folder under
  // `label`, and a failure says what was wrong with it.
  void ExpectCapture(XtermSession& xterm, const std::function<std::string(const Capture&)>& wrong,
                     const std::string& label) {
    Capture capture;
    std::string why = "no capture";
    WaitUntil([&] {
      const std::optional<Capture> look = TryCaptureWindow(display, xterm.Window(), why);
      if (!look) return false;
      capture = *look;
      why = wrong(capture);
      return why.empty();
    });
    const std::filesystem::path out = std::filesystem::path(TEST_OUTPUT_DIR) / "xterm";
    std::filesystem::create_directories(out);
    const std::string png = (out / (std::string(GetParam().name) + "-" + label + ".png")).string();
    if (!capture.rgb.empty()) WritePng(png, capture);
    EXPECT_EQ(why, "") << label << "; capture in " << png << "; the viewer said: " << ReadFile(dir + "/studio-err.txt")
                       << "; xterm said: " << xterm.Err();
  }
};

// The studio in xterm shows the first picture in the mode it was started
// in, each mode typed, the next picture and the previous one (the cursor
// keys, as xterm sends them), and ends with q or Esc: exit status 0, the
// terminal's modes as before, and the shell's screen back without the
// picture.
TEST_P(TerminalStudioTest, ShowsTheModesAndPicturesTypedAndGivesTheTerminalBack) {
  const int area_width = kColumns * kFixedCellWidth, area_height = (kRows - 1) * kFixedCellHeight;
  XtermOptions options;
  options.columns = kColumns;
  options.rows = kRows;
  options.resources = GetParam().resources;
  // xterm draws no image larger than 1000 x 1000 unless told.
  options.resources.push_back("XTerm*maxGraphicSize: 2000x2000");
  options.env = {{"RETROVIEW_DISPLAY", "none"}};
  const std::string command = "printf 'shell before\\n'; stty -g > modes-before.txt; " + std::string(RETROVIEW_BINARY) +
                              " --terminal auto -m 5 scene.png card.png 2> studio-err.txt; echo $? > status.txt; stty "
                              "-g > modes-after.txt; echo end > end.txt; exec sleep 3600";
  XtermSession xterm(display, dir, options, command);
  ASSERT_FALSE(xterm.Window().empty()) << xterm.Err();

  // The keys typed one after the other ("" for the start) and what each
  // shows: the picture in the mode.
  struct Step {
    const char* key;
    const std::string& picture;
    char mode;
  };
  const Step steps[] = {
      {"", scene, '5'}, {"0", scene, '0'}, {"7", scene, '7'}, {"Right", card, '7'}, {"Left", scene, '7'}};
  int number = 0;
  for (const Step& step : steps) {
    const std::string label =
        std::to_string(++number) + "-" + std::filesystem::path(step.picture).stem().string() + "-mode-" + step.mode;
    SCOPED_TRACE(label + " after the key '" + step.key + "'");
    const Capture screen = ScreenOf(step.picture, step.mode);
    const BlockFactors block = ExpectedBlocks(screen.width, screen.height, area_width, area_height);
    if (*step.key != '\0') xterm.Type({step.key});
    ExpectCapture(
        xterm, [&](const Capture& capture) { return PictureMismatch(capture, screen, block); }, label);
  }

  xterm.Type({GetParam().end_key});
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir + "/end.txt") == "end\n"; }))
      << "the studio did not end; it said: " << ReadFile(dir + "/studio-err.txt");
  EXPECT_EQ(ReadFile(dir + "/status.txt"), "0\n") << ReadFile(dir + "/studio-err.txt");
  EXPECT_EQ(ReadFile(dir + "/studio-err.txt"), "");
  EXPECT_EQ(ReadFile(dir + "/modes-after.txt"), ReadFile(dir + "/modes-before.txt"));
  // The shell's own screen again: its line of text, and nothing but text.
  ExpectCapture(
      xterm,
      [&](const Capture& capture) -> std::string {
        const Place origin = TextAreaOrigin(capture);
        bool text = false;
        for (int y = 0; y < kRows * kFixedCellHeight; ++y)
          for (int x = 0; x < kColumns * kFixedCellWidth; ++x) {
            const uint32_t shown = capture.at(origin.x + x, origin.y + y);
            if (shown != kXtermBackground && shown != kWhite)
              return "a picture's colour " + Hex(shown) + " is left at " + std::to_string(x) + "," + std::to_string(y);
            text = text || (shown == kWhite && y < kFixedCellHeight);
          }
        return text ? "" : "the shell's line is gone";
      },
      "after");
}

INSTANTIATE_TEST_SUITE_P(Xterm, TerminalStudioTest, ::testing::ValuesIn(kCellSizeCases),
                         [](const ::testing::TestParamInfo<CellSizeCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
}  // namespace retroview::testing

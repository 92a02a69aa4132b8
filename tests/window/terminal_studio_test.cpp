// The studio in a real terminal that draws pictures: xterm started as a
// VT340 under Xvfb at the sizes people use, the viewer inside it with no
// display server of its own (RETROVIEW_DISPLAY=none) and asking the terminal
// what it can show (--terminal auto). One xterm a size, every mode typed in
// it: the window is captured and the picture found in it must be the whole
// screen placed by the integer rule (the shared table of placements) in
// xterm's pixels, within 3 % of 4:3, against the screen the command line
// writes of the same picture and mode; q or Esc gives the terminal back as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "format/modes.h"
#include "studio/terminal/terminal_surface.h"
#include "support/patience.h"
#include "support/placement_cases.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "window/screen_in_window.h"
#include "window/x_display.h"
#include "window/xterm_session.h"

namespace retroview::testing {
namespace {

constexpr int kDesktopWidth = 1600, kDesktopHeight = 1200;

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
Place TextAreaOrigin(const Capture& capture, int columns, int rows) {
  return {(capture.width - columns * kFixedCellWidth) / 2, (capture.height - rows * kFixedCellHeight) / 2};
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

// The placement the table gives for the screen in the area.
std::optional<Placement> TablePlacement(int width, int height, PixelArea area) {
  for (const PlacementCase& c : kPlacementCases)
    if (c.screen_width == width && c.screen_height == height && c.area_width == area.width &&
        c.area_height == area.height)
      return c.placement;
  return std::nullopt;
}

Canvas CanvasOf(const Capture& capture) { return {capture.width, capture.height, capture.rgb}; }

// Mixed colours reach the terminal in a palette of 256 chosen for the
// picture, so there a pixel may be some levels off: on average about 8 for
// the stripes averaged down, where every column mixes other colours; a
// wrong picture, or one shifted by a pixel, is off by several times that.
constexpr double kMixedMeanLevels = 12;

// What is wrong with the picture in the capture: it must begin at the text
// area's top-left cell, be the table's size for the screen, within 3 % of
// 4:3, show the screen placed by the rule (each screen pixel in its colour
// where the rule keeps whole blocks), and end there, the background to its
// right and below it.
std::string PictureMismatch(const Capture& capture, Place origin, const Capture& screen, PixelArea area) {
  const std::optional<Placement> placement = TablePlacement(screen.width, screen.height, area);
  if (!placement) return "no placement in the table for this screen and area";
  const SentPicture sent = PlaceForTerminal(CanvasOf(screen), area);
  if (!(sent.placement == *placement)) return "the rule places it otherwise than the table";
  const int width = placement->rect.width, height = placement->rect.height;
  if (std::abs(3.0 * width - 4.0 * height) > 0.03 * 4.0 * height) return "the table's size is not 4:3";
  const std::optional<Place> corner = PictureCorner(capture);
  if (!corner) return "no picture in the terminal";
  if (corner->x != origin.x || corner->y != origin.y)
    return "the picture begins at " + std::to_string(corner->x) + "," + std::to_string(corner->y) +
           ", not at the top-left cell (" + std::to_string(origin.x) + "," + std::to_string(origin.y) + ")";
  if (origin.x + width >= capture.width || origin.y + height >= capture.height) return "the picture leaves the window";
  const bool blocks = placement->kind == PlacementKind::blocks;
  int wrong = 0;
  double levels = 0;
  std::string first;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t shown = capture.at(origin.x + x, origin.y + y);
      const uint32_t wanted = sent.pixels.at(x / sent.block.x, y / sent.block.y);
      if (!blocks) {
        for (const int shift : {16, 8, 0})
          levels += std::abs(static_cast<int>(shown >> shift & 0xFF) - static_cast<int>(wanted >> shift & 0xFF));
        continue;
      }
      if (Near(shown, wanted)) continue;
      if (wrong++ == 0)
        first = "terminal pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " + Hex(shown) +
                ", expected " + Hex(wanted);
    }
  if (wrong > 0) return std::to_string(wrong) + " terminal pixels wrong; first: " + first;
  if (!blocks && levels / (3.0 * width * height) > kMixedMeanLevels)
    return "the picture is " + std::to_string(levels / (3.0 * width * height)) + " levels off on average";
  for (int y = 0; y < height; ++y)
    if (capture.at(origin.x + width, origin.y + y) != kXtermBackground)
      return "the picture goes on right of column " + std::to_string(width) + " in row " + std::to_string(y);
  for (int x = 0; x < width; ++x)
    if (capture.at(origin.x + x, origin.y + height) != kXtermBackground)
      return "the picture goes on below row " + std::to_string(height) + " in column " + std::to_string(x);
  return "";
}

// Captures xterm's window until `wrong` finds nothing amiss or the patience
// is used up; the last capture is kept in the test's output folder under
// `label`, and a failure says what was wrong with it.
void ExpectXtermCapture(const VirtualDisplay& display, XtermSession& xterm,
                        const std::function<std::string(const Capture&)>& wrong, const std::string& label,
                        const std::string& dir) {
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
  const std::string png = (out / (label + ".png")).string();
  if (!capture.rgb.empty()) WritePng(png, capture);
  EXPECT_EQ(why, "") << label << "; capture in " << png << "; the viewer said: " << ReadFile(dir + "/studio-err.txt")
                     << "; xterm said: " << xterm.Err();
}

// An xterm of a size, and how it tells the viewer its cells' size.
struct TerminalSizeCase {
  const char* name;
  int columns, rows;
  std::vector<std::string> resources;
  // xterm's own limit on a sixel image, 1000 x 1000, which it tells when
  // asked; otherwise it is raised to 2000 x 2000.
  bool stock_image_limit;
  const char* end_key;  // Esc comes alone, as a terminal sends it
};

const TerminalSizeCase kSizeCases[] = {
    // xterm as it comes, answering neither cell question: the pixels the
    // terminal driver holds beside the cells (TIOCGWINSZ).
    {"Size80x24", 80, 24, {}, true, "q"},
    // Of the window operations only the window's size in pixels (ESC [ 14
    // t), which the viewer shares among the cells.
    {"Size130x50",
     130,
     50,
     {"XTerm*disallowedWindowOps: 1,2,3,4,5,6,7,8,9,11,13,18,19,20,21,GetSelection,SetSelection,SetWinLines,"
      "SetXprop"},
     false,
     "Escape"},
    // The window operations allowed: it answers ESC [ 16 t with its cell.
    {"Size262x90AsItComes", 262, 90, {"XTerm*allowWindowOps: true"}, true, "q"},
    {"Size262x90", 262, 90, {"XTerm*allowWindowOps: true"}, false, "q"},
};

class TerminalStudioTest : public ::testing::TestWithParam<TerminalSizeCase> {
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

  // The screens the command line writes of both pictures in every mode, in
  // one run.
  void WriteScreens() {
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"}};
    const RunResult run = RunProgram(RETROVIEW_BINARY, {"-m", "all", "-o", dir + "/screens/", scene, card}, options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  Capture ScreenOf(const std::string& picture, const ModeFacts& mode) {
    return ShownColors(ReadIndexedPng(dir + "/screens/" + std::filesystem::path(picture).stem().string() + "." +
                                      std::string(mode.name) + ".png"));
  }

  void ExpectCapture(XtermSession& xterm, const std::function<std::string(const Capture&)>& wrong,
                     const std::string& label) {
    ExpectXtermCapture(display, xterm, wrong, std::string(GetParam().name) + "-" + label, dir);
  }
};

// The studio in xterm shows the first picture in the mode it was started
// in, then every mode typed, the next picture and the previous one (the
// cursor keys, as xterm sends them), each as the rule places it, and ends
// with q or Esc: exit status 0, the terminal's modes as before, and the
// shell's screen back without the picture.
TEST_P(TerminalStudioTest, ShowsEveryWholeScreenAt4To3AndGivesTheTerminalBack) {
  const TerminalSizeCase& size = GetParam();
  const int frame_width = size.columns * kFixedCellWidth, frame_height = (size.rows - 1) * kFixedCellHeight;
  const PixelArea area{size.stock_image_limit ? std::min(frame_width, 1000) : frame_width,
                       size.stock_image_limit ? std::min(frame_height, 1000) : frame_height};
  WriteScreens();
  XtermOptions options;
  options.columns = size.columns;
  options.rows = size.rows;
  options.resources = size.resources;
  if (!size.stock_image_limit) options.resources.push_back("XTerm*maxGraphicSize: 2000x2000");
  options.env = {{"RETROVIEW_DISPLAY", "none"}};
  const std::string first_key(1, kModes.front().studio_key);
  const std::string command = "printf 'shell before\\n'; stty -g > modes-before.txt; " + std::string(RETROVIEW_BINARY) +
                              " --terminal auto -m " + first_key +
                              " scene.png card.png 2> studio-err.txt; echo $? > status.txt; stty "
                              "-g > modes-after.txt; echo end > end.txt; exec sleep 3600";
  XtermSession xterm(display, dir, options, command);
  ASSERT_FALSE(xterm.Window().empty()) << xterm.Err();

  // The keys typed one after the other ("" for the start) and what each
  // shows: the picture in the mode.
  struct Step {
    std::string key;
    const std::string* picture;
    const ModeFacts* mode;
  };
  std::vector<Step> steps;
  for (const ModeFacts& mode : kModes)
    steps.push_back({steps.empty() ? "" : std::string(1, mode.studio_key), &scene, &mode});
  steps.push_back({"Right", &card, &kModes.back()});
  steps.push_back({"Left", &scene, &kModes.back()});
  int number = 0;
  for (const Step& step : steps) {
    const std::string label = std::to_string(++number) + "-" + std::filesystem::path(*step.picture).stem().string() +
                              "-" + std::string(step.mode->name);
    SCOPED_TRACE(label + " after the key '" + step.key + "'");
    const Capture screen = ScreenOf(*step.picture, *step.mode);
    if (!step.key.empty()) xterm.Type({step.key});
    ExpectCapture(
        xterm,
        [&](const Capture& capture) {
          return PictureMismatch(capture, TextAreaOrigin(capture, size.columns, size.rows), screen, area);
        },
        label);
  }

  xterm.Type({size.end_key});
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir + "/end.txt") == "end\n"; }))
      << "the studio did not end; it said: " << ReadFile(dir + "/studio-err.txt");
  EXPECT_EQ(ReadFile(dir + "/status.txt"), "0\n") << ReadFile(dir + "/studio-err.txt");
  EXPECT_EQ(ReadFile(dir + "/studio-err.txt"), "");
  EXPECT_EQ(ReadFile(dir + "/modes-after.txt"), ReadFile(dir + "/modes-before.txt"));
  // The shell's own screen again: its line of text, and nothing but text.
  ExpectCapture(
      xterm,
      [&](const Capture& capture) -> std::string {
        const Place origin = TextAreaOrigin(capture, size.columns, size.rows);
        bool text = false;
        for (int y = 0; y < size.rows * kFixedCellHeight; ++y)
          for (int x = 0; x < size.columns * kFixedCellWidth; ++x) {
            const uint32_t shown = capture.at(origin.x + x, origin.y + y);
            if (shown != kXtermBackground && shown != kWhite)
              return "a picture's colour " + Hex(shown) + " is left at " + std::to_string(x) + "," + std::to_string(y);
            text = text || (shown == kWhite && y < kFixedCellHeight);
          }
        return text ? "" : "the shell's line is gone";
      },
      "after");
}

// What is wrong with the lines of text at the bottom of the terminal: row
// `rows - lines.size() + 1 + i` must hold line i in reverse video (a cell
// mostly of the foreground's white for each of its characters) and nothing
// after it (the terminal's background alone).
std::string ReverseLinesMismatch(const Capture& capture, int columns, int rows, const std::vector<std::string>& lines) {
  const Place origin = TextAreaOrigin(capture, columns, rows);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = rows - static_cast<int>(lines.size()) + static_cast<int>(i);  // from 0
    for (int column = 0; column < columns; ++column) {
      int white = 0, background = 0;
      for (int y = 0; y < kFixedCellHeight; ++y)
        for (int x = 0; x < kFixedCellWidth; ++x) {
          const uint32_t shown =
              capture.at(origin.x + column * kFixedCellWidth + x, origin.y + row * kFixedCellHeight + y);
          white += shown == kWhite;
          background += shown == kXtermBackground;
        }
      const bool in_line = column < static_cast<int>(lines[i].size());
      const bool right =
          in_line ? 2 * white > kFixedCellWidth * kFixedCellHeight : background == kFixedCellWidth * kFixedCellHeight;
      if (!right)
        return "line " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
               (in_line ? " is not in reverse video" : " is not blank");
    }
  }
  return "";
}

// A message longer than the terminal is wide wraps at its words onto the
// lines above the last, over the picture, in reverse video, none of it cut;
// once it is gone, the picture is whole again and the last line the
// title's. The message: what the studio says of a file of its folder (a
// picture given alone brings it) that is no picture, by a long name.
TEST(XtermMessages, ALongMessageWrapsOverThePictureAndGivesItBack) {
  constexpr int kColumns = 80, kRows = 24;
  VirtualDisplay display{kDesktopWidth, kDesktopHeight};
  const std::string dir = ScratchDir();
  ASSERT_EQ(
      RunProgram(RGBCONV_BINARY, {std::string(SAMPLES_DIR) + "/scene640.rgb", dir + "/scene.png"}, {}).exit_status, 0);
  const std::string fake =
      "a file that only pretends to be a picture of the sea at dusk, named at length by someone.png";
  WriteFile(dir + "/" + fake, "hi\n");
  RunOptions write;
  write.working_dir = dir;
  write.env = {{"RETROVIEW_DISPLAY", "none"}};
  ASSERT_EQ(RunProgram(RETROVIEW_BINARY, {"-m", "hercules", "-o", "screens/", "scene.png"}, write).exit_status, 0);
  const Capture screen = ShownColors(ReadIndexedPng(dir + "/screens/scene.hercules.png"));
  const PixelArea area{kColumns * kFixedCellWidth, (kRows - 1) * kFixedCellHeight};

  XtermOptions options;
  options.columns = kColumns;
  options.rows = kRows;
  options.env = {{"RETROVIEW_DISPLAY", "none"}};
  XtermSession xterm(display, dir, options,
                     std::string(RETROVIEW_BINARY) +
                         " --terminal auto -m 1 scene.png 2> studio-err.txt; echo end > end.txt; exec sleep 3600");
  ASSERT_FALSE(xterm.Window().empty()) << xterm.Err();
  const auto picture_whole = [&](const Capture& capture) {
    return PictureMismatch(capture, TextAreaOrigin(capture, kColumns, kRows), screen, area);
  };
  ExpectXtermCapture(display, xterm, picture_whole, "message-before", dir);
  // The file before the picture in name order.
  xterm.Type({"Left"});
  ExpectXtermCapture(
      display, xterm,
      [&](const Capture& capture) {
        return ReverseLinesMismatch(capture, kColumns, kRows,
                                    {"a file that only pretends to be a picture of the sea at dusk, named at length",
                                     "by someone.png: not a PNG file"});
      },
      "message-shown", dir);
  xterm.Type({"Right"});
  ExpectXtermCapture(
      display, xterm,
      [&](const Capture& capture) -> std::string {
        if (std::string why = picture_whole(capture); !why.empty()) return why;
        // The title's line: text, not in reverse video.
        return ReverseLinesMismatch(capture, kColumns, kRows, {""}).empty() ? "the last line is blank" : "";
      },
      "message-gone", dir);
  xterm.Type({"q"});
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(dir + "/end.txt") == "end\n"; }));
}

// A cell as xterm prints it (print(), with the colours): its character in
// UTF-8 and the SGR numbers of its colours and its blink.
struct PrintedCell {
  std::string character;
  int foreground = 0, background = 0;
  bool blink = false;
  bool operator==(const PrintedCell&) const = default;
};

// xterm's printout of its screen: each line's cells, each after the SGR
// that sets its attributes (other sequences skipped).
std::vector<std::vector<PrintedCell>> ReadPrintout(const std::string& printed) {
  std::vector<std::vector<PrintedCell>> lines(1);
  PrintedCell now;
  for (size_t i = 0; i < printed.size();) {
    const auto byte = static_cast<unsigned char>(printed[i]);
    if (byte == '\n') {
      lines.emplace_back();
      ++i;
    } else if (byte == '\r') {
      ++i;
    } else if (byte == 0x1b && i + 1 < printed.size() && printed[i + 1] == '[') {
      size_t end = i + 2;
      while (end < printed.size() && (std::isdigit(static_cast<unsigned char>(printed[end])) || printed[end] == ';'))
        ++end;
      if (end < printed.size() && printed[end] == 'm') {
        std::istringstream numbers(printed.substr(i + 2, end - i - 2));
        for (std::string number; std::getline(numbers, number, ';');) {
          const int n = number.empty() ? 0 : std::stoi(number);
          if (n == 0) now = {};
          if (n == 5) now.blink = true;
          if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) now.foreground = n;
          if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) now.background = n;
        }
      }
      i = end + 1;
    } else if (byte == 0x1b) {
      i += 3;  // ESC # 5 and the like
    } else {
      const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      now.character = printed.substr(i, length);
      lines.back().push_back(now);
      i += length;
    }
  }
  return lines;
}

// Code page 437 characters and their Unicode look, for the art's cells.
constexpr std::pair<uint8_t, const char*> kArtCharacters[] = {
    {0xDB, "\u2588"}, {0xB0, "\u2591"}, {0xB2, "\u2593"}, {0xDF, "\u2580"}, {0xC9, "\u2554"},
    {0xCD, "\u2550"}, {0x01, "\u263A"}, {0x82, "\u00E9"}, {0xE1, "\u00DF"}, {'A', "A"},
    {'z', "z"},       {0x00, " "},      {0xFE, "\u25A0"}, {0x10, "\u25BA"}, {0xAB, "\u00BD"},
};

// The art's cell at a column and row: every character and attribute about.
std::pair<uint8_t, uint8_t> ArtCell(int column, int row) {
  const auto& [character, shown] = kArtCharacters[static_cast<size_t>(column + 3 * row) % std::size(kArtCharacters)];
  return {character, static_cast<uint8_t>(column * 37 + row * 11)};
}

// The cell a terminal is to show for it: the PC's colours in the
// terminal's order (red and blue the other way), bright ones at 90 and 100,
// bit 7 blink over the eight backgrounds.
PrintedCell ExpectedCell(int column, int row) {
  const auto& [character, attribute] = ArtCell(column, row);
  constexpr int kTerminalColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string shown;
  for (const auto& [code, unicode] : kArtCharacters)
    if (code == character) shown = unicode;
  const int foreground = attribute & 15, background = (attribute >> 4) & 7;
  return {shown, (foreground >= 8 ? 90 : 30) + kTerminalColor[foreground & 7], 40 + kTerminalColor[background],
          (attribute & 0x80) != 0};
}

// In a terminal that draws no pictures (xterm as a VT100, in UTF-8), a
// plain `retroview art.bin` with no display shows the art in the VGA text
// mode as the terminal's text: each cell its character's Unicode look in
// its colours and blink (xterm's own printout of its screen, read back),
// Down scrolls it a row, q gives the terminal back.
TEST(XtermText, TextArtShowsAsTextInATerminalWithoutPictures) {
  constexpr int kColumns = 90, kRows = 30, kArtRows = 30;
  VirtualDisplay display{kDesktopWidth, kDesktopHeight};
  const std::string dir = ScratchDir();
  std::string art;
  for (int row = 0; row < kArtRows; ++row)
    for (int column = 0; column < 80; ++column) {
      const auto [character, attribute] = ArtCell(column, row);
      art += static_cast<char>(character);
      art += static_cast<char>(attribute);
    }
  WriteFile(dir + "/art.bin", art);
  const std::string printout = dir + "/printout.txt";
  XtermOptions options;
  options.columns = kColumns;
  options.rows = kRows;
  options.pictures = false;
  options.env = {{"RETROVIEW_DISPLAY", "none"}, {"LC_ALL", "C.UTF-8"}};
  options.resources = {"XTerm*printerCommand: cat > " + printout, "XTerm*printAttributes: 2",
                       "XTerm*VT100.translations: #override <Key>F12: print()"};
  XtermSession xterm(display, dir, options,
                     std::string(RETROVIEW_BINARY) + " art.bin 2> studio-err.txt; echo $? > end.txt; exec sleep 3600");
  ASSERT_FALSE(xterm.Window().empty()) << xterm.Err();
  for (const int first_row : {0, 1}) {
    SCOPED_TRACE("from row " + std::to_string(first_row));
    std::string wrong = "no printout";
    WaitUntil([&] {
      std::filesystem::remove(printout);
      xterm.Type({"F12"});
      if (!WaitUntil([&] { return ReadFile(printout).size() > 25 * 80; }, std::chrono::seconds(2))) return false;
      const std::vector<std::vector<PrintedCell>> lines = ReadPrintout(ReadFile(printout));
      wrong.clear();
      for (int row = 0; row < 25 && wrong.empty(); ++row)
        for (int column = 0; column < 80 && wrong.empty(); ++column) {
          const PrintedCell expected = ExpectedCell(column, first_row + row);
          if (static_cast<size_t>(row) >= lines.size() || static_cast<size_t>(column) >= lines[row].size())
            wrong = "the printout ends before row " + std::to_string(row) + ", column " + std::to_string(column);
          else if (!(lines[row][column] == expected))
            wrong = "row " + std::to_string(row) + ", column " + std::to_string(column) + ": '" +
                    lines[row][column].character + "' " + std::to_string(lines[row][column].foreground) + ";" +
                    std::to_string(lines[row][column].background) + (lines[row][column].blink ? ";5" : "") +
                    ", expected '" + expected.character + "' " + std::to_string(expected.foreground) + ";" +
                    std::to_string(expected.background) + (expected.blink ? ";5" : "");
        }
      return wrong.empty();
    });
    EXPECT_EQ(wrong, "") << "the viewer said: " << ReadFile(dir + "/studio-err.txt");
    xterm.Type({"Down"});
  }
  xterm.Type({"q"});
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(dir + "/end.txt") == "0\n"; })) << ReadFile(dir + "/studio-err.txt");
}

INSTANTIATE_TEST_SUITE_P(Xterm, TerminalStudioTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<TerminalSizeCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// What is wrong with the loupe's picture in the capture: the whole frame
// area from the top-left cell, each pixel the screen pixel whose block of
// `block` x `block` it lies in where `rect` holds the enlarged screen, black
// beyond it.
std::string LoupeMismatch(const Capture& capture, Place origin, const Capture& screen, PixelArea area, Rect rect,
                          int block) {
  if (origin.x + area.width >= capture.width || origin.y + area.height >= capture.height)
    return "the frame leaves the window";
  int wrong = 0;
  std::string first;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      const uint32_t shown = capture.at(origin.x + x, origin.y + y);
      const uint32_t wanted = Within(rect, x, y) ? screen.at((x - rect.x) / block, (y - rect.y) / block) : kBlack;
      if (Near(shown, wanted)) continue;
      if (wrong++ == 0)
        first = "terminal pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " + Hex(shown) +
                ", expected " + Hex(wanted);
    }
  return wrong > 0 ? std::to_string(wrong) + " terminal pixels wrong; first: " + first : "";
}

class TerminalLoupeTest : public TerminalStudioTest {};

// Z in the terminal zooms about the screen's middle, there being no
// pointer: VGA's 640x480 in xterm's 780x637 pixels at 1:1 is centred, 70
// and 78 from the edges; at 2:1 (1280x960) the middle at the area's, 390 -
// 640 and 318.5 - 480 rounded, -250 and -161. Right moves it a quarter of
// the area (195), Down a quarter down (159); Esc shows the whole screen as
// the rule places it again, and q ends.
TEST_P(TerminalLoupeTest, ZoomsAboutTheMiddleAndMovesWithTheArrows) {
  const TerminalSizeCase& size = GetParam();
  const PixelArea area{size.columns * kFixedCellWidth, (size.rows - 1) * kFixedCellHeight};
  WriteScreens();
  XtermOptions options;
  options.columns = size.columns;
  options.rows = size.rows;
  options.resources = size.resources;
  options.resources.push_back("XTerm*maxGraphicSize: 2000x2000");
  options.env = {{"RETROVIEW_DISPLAY", "none"}};
  const std::string command = std::string(RETROVIEW_BINARY) +
                              " --terminal auto -m 5 scene.png 2> studio-err.txt; echo $? > status.txt; "
                              "echo end > end.txt; exec sleep 3600";
  XtermSession xterm(display, dir, options, command);
  ASSERT_FALSE(xterm.Window().empty()) << xterm.Err();
  const Capture screen = ScreenOf(scene, kModes[IndexOfMode(*ModeOfStudioKey('5'))]);
  const auto whole = [&](const Capture& capture) {
    return PictureMismatch(capture, TextAreaOrigin(capture, size.columns, size.rows), screen, area);
  };
  const auto loupe = [&](Rect rect, int block) {
    return [&, rect, block](const Capture& capture) {
      return LoupeMismatch(capture, TextAreaOrigin(capture, size.columns, size.rows), screen, area, rect, block);
    };
  };
  ExpectCapture(xterm, whole, "loupe-whole");
  xterm.Type({"z"});
  ExpectCapture(xterm, loupe({70, 78, 640, 480}, 1), "loupe-1");
  xterm.Type({"z"});
  ExpectCapture(xterm, loupe({-250, -161, 1280, 960}, 2), "loupe-2");
  xterm.Type({"Right"});
  ExpectCapture(xterm, loupe({-445, -161, 1280, 960}, 2), "loupe-right");
  xterm.Type({"Down"});
  ExpectCapture(xterm, loupe({-445, -320, 1280, 960}, 2), "loupe-down");
  xterm.Type({"Escape"});
  ExpectCapture(xterm, whole, "loupe-whole-again");
  xterm.Type({"q"});
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir + "/end.txt") == "end\n"; }))
      << "the studio did not end; it said: " << ReadFile(dir + "/studio-err.txt");
  EXPECT_EQ(ReadFile(dir + "/status.txt"), "0\n") << ReadFile(dir + "/studio-err.txt");
  EXPECT_EQ(ReadFile(dir + "/studio-err.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Xterm, TerminalLoupeTest, ::testing::Values(kSizeCases[1]),
                         [](const ::testing::TestParamInfo<TerminalSizeCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
}  // namespace retroview::testing

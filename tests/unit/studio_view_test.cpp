// The studio's view as a value: sequences of keys, clicks and drops, each
// taken by the pure step from one view to the next, without a window; and
// the key help made from the same key table.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include "format/modes.h"
#include "frames/studio_frames.h"
#include "studio/studio_keys.h"
#include "studio/studio_view.h"

namespace retroview {
namespace {

WindowEvent Down(KeyCode key, int mods = 0) { return WindowKeyPress{key, mods, true}; }
WindowEvent Up(KeyCode key, int mods = 0) { return WindowKeyPress{key, mods, false}; }

// The studio's own letters: the sheet's tiles then lie where they lie
// whatever fonts the desktop has.
const StudioFonts& Fonts() {
  static const StudioFonts fonts{{OwnLetters()}};
  return fonts;
}

// A click in the middle of the sheet's tile, as the window reports it, in
// a window of the size the view starts with (960x720).
// A click on the middle of a tile of the sheet in a window of that size.
WindowEvent ClickOnTileIn(int width, int height, int tile) {
  const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(kModes.size()) + 1, Fonts());
  const TileRect rect = SheetTile(sheet, tile);
  return WindowClick{(rect.x + rect.width / 2.0) / width, (rect.y + rect.height / 2.0) / height};
}

WindowEvent ClickOnTile(int tile) { return ClickOnTileIn(960, 720, tile); }

size_t ModeIndexOf(char key) { return IndexOfMode(*ModeOfStudioKey(key)); }

// Three pictures, the second shown in VGA.
StudioView Start() {
  StudioView view;
  view.pictures = 3;
  view.picture = 1;
  view.mode = ModeIndexOf('5');
  return view;
}

struct Played {
  StudioView view;
  std::vector<StudioAction> actions;  // what was to be done besides, none left out
  std::vector<std::string> paths;     // of the pictures to open
};

Played Play(const StudioView& start, const std::vector<WindowEvent>& events) {
  Played run{start, {}, {}};
  for (const WindowEvent& event : events) {
    const StudioStep step = NextView(run.view, event, Fonts());
    run.view = step.view;
    if (step.action != StudioAction::none) run.actions.push_back(step.action);
    if (step.action == StudioAction::open_picture) run.paths.push_back(step.path);
  }
  return run;
}

struct Sequence {
  const char* what;
  std::vector<WindowEvent> events;
  std::function<void(StudioView&)> change;  // the expected view from Start()
  std::vector<StudioAction> actions = {};
};

TEST(StudioView, KeySequences) {
  const size_t ega = ModeIndexOf('3');
  const std::vector<Sequence> sequences = {
      {"a mode key, then I: both in the view",
       {Down('3'), Down('i')},
       [&](StudioView& v) {
         v.mode = ega;
         v.scaling = WindowScaling::integer;
       }},
      {"I twice is sharp again", {Down('i'), Up('i'), Down('i')}, [](StudioView&) {}},
      {"a mode key with Ctrl is not the mode key", {Down('3', kModCtrl)}, [](StudioView&) {}},
      {"Shift does not count (some layouts need it for digits)",
       {Down('3', kModShift)},
       [&](StudioView& v) { v.mode = ega; }},
      {"a key the studio has no use for", {Down('x'), Down(kKeyEnter), Down(kKeyUp)}, [](StudioView&) {}},
      {"Tab shows the sheet, Tab again the screen", {Down(kKeyTab), Down(kKeyTab)}, [](StudioView&) {}},
      {"a mode key on the sheet opens the mode",
       {Down(kKeyTab), Down('7')},
       [](StudioView& v) { v.mode = ModeIndexOf('7'); }},
      {"Esc on the sheet goes back to the picture", {Down(kKeyTab), Down(kKeyEscape)}, [](StudioView&) {}},
      {"Esc steps back: help, then the sheet, then the studio",
       {Down(kKeyTab), Down(kKeyF1), Down(kKeyEscape), Down(kKeyEscape), Down(kKeyEscape)},
       [](StudioView& v) { v.ended = true; }},
      {"Esc on the help over the picture only closes the help",
       {Down('?', kModShift), Down(kKeyEscape)},
       [](StudioView&) {}},
      {"F1 twice: the help and away", {Down(kKeyF1), Down(kKeyF1)}, [](StudioView&) {}},
      {"the keys work under the help",
       {Down(kKeyF1), Down('1')},
       [](StudioView& v) {
         v.help = true;
         v.mode = ModeIndexOf('1');
       }},
      {"Q ends even from the help on the sheet",
       {Down(kKeyTab), Down(kKeyF1), Down('q')},
       [](StudioView& v) {
         v.page = StudioPage::sheet;
         v.help = true;
         v.ended = true;
       }},
      {"Ctrl+Q is not Q", {Down('q', kModCtrl)}, [](StudioView&) {}},
      {"Space held shows the original", {Down(' ')}, [](StudioView& v) { v.holding_original = true; }},
      {"Space let go shows the screen again", {Down(' '), Up(' ')}, [](StudioView&) {}},
      {"Right, Right: round to the first picture",
       {Down(kKeyRight), Down(kKeyRight)},
       [](StudioView& v) { v.picture = 0; }},
      {"Left, Page Up: round to the last picture",
       {Down(kKeyLeft), Down(kKeyPageUp)},
       [](StudioView& v) { v.picture = 2; }},
      {"Page Down is Right", {Down(kKeyPageDown)}, [](StudioView& v) { v.picture = 2; }},
      {"M steps the tints round", {Down('m'), Down('m')}, [](StudioView& v) { v.tint = MonitorTint::green; }},
      {"M three times is white again", {Down('m'), Down('m'), Down('m')}, [](StudioView&) {}},
      {"C takes the dialogue's palette, C again the chosen one",
       {Down('c')},
       [](StudioView& v) { v.look.colors = PaletteRule::popular; }},
      {"C twice is the chosen palette again", {Down('c'), Down('c')}, [](StudioView&) {}},
      {"D steps the dithers round: diffusion, none",
       {Down('d'), Down('d')},
       [](StudioView& v) { v.look.dither = Dither::none; }},
      {"D three times is ordered again", {Down('d'), Down('d'), Down('d')}, [](StudioView&) {}},
      {"+ (= without Shift) twice, - once: a step brighter",
       {Down('='), Down('+', kModShift), Down('-')},
       [](StudioView& v) { v.brightness = 110; }},
      {"- stops five steps down",
       {Down('-'), Down('-'), Down('-'), Down('-'), Down('-'), Down('-'), Down('-')},
       [](StudioView& v) { v.brightness = 50; }},
      {"] and [ step the contrast",
       {Down(']'), Down(']'), Down(']'), Down('[')},
       [](StudioView& v) { v.contrast = 120; }},
      {"F11 and Alt+Enter toggle fullscreen", {Down(FunctionKey(11))}, [](StudioView& v) { v.fullscreen = true; }},
      {"Alt+Enter after F11 leaves it", {Down(FunctionKey(11)), Down(kKeyEnter, kModAlt)}, [](StudioView&) {}},
      {"S saves", {Down('s')}, [](StudioView&) {}, {StudioAction::save}},
      {"Ctrl+S does not", {Down('s', kModCtrl)}, [](StudioView&) {}},
      {"a click on a mode's tile opens the mode",
       {Down(kKeyTab), ClickOnTile(static_cast<int>(ega))},
       [&](StudioView& v) { v.mode = ega; }},
      {"a click on the original's tile shows the original",
       {Down(kKeyTab), ClickOnTile(static_cast<int>(kModes.size()))},
       [](StudioView& v) { v.page = StudioPage::original; }},
      {"Esc on the original goes back to the sheet",
       {Down(kKeyTab), ClickOnTile(static_cast<int>(kModes.size())), Down(kKeyEscape)},
       [](StudioView& v) { v.page = StudioPage::sheet; }},
      {"a mode key on the original opens the mode",
       {Down(kKeyTab), ClickOnTile(static_cast<int>(kModes.size())), Down('4')},
       [](StudioView& v) { v.mode = ModeIndexOf('4'); }},
      {"a click on the screen does nothing", {ClickOnTile(static_cast<int>(ega))}, [](StudioView&) {}},
      {"a click beside the tiles does nothing",
       {Down(kKeyTab), WindowClick{1.5, 0.5}},
       [](StudioView& v) { v.page = StudioPage::sheet; }},
      {"a drop opens the picture as the last",
       {WindowDrop{"/tmp/b.png"}},
       [](StudioView& v) {
         v.pictures = 4;
         v.picture = 3;
       },
       {StudioAction::open_picture}},
      {"closing the window ends", {WindowCloseRequest{}}, [](StudioView& v) { v.ended = true; }},
      {"a resize is the view's new size",
       {WindowResize{1200, 900}},
       [](StudioView& v) {
         v.window_width = 1200;
         v.window_height = 900;
       }},
      // The sheet of 1920x1080 has six columns in three rows, that of
      // 960x720 five in four: a click on the middle of EGA's tile in the
      // larger window opens EGA.
      {"a click on a tile after a resize finds the tile where it now is",
       {WindowResize{1920, 1080}, Down(kKeyTab), ClickOnTileIn(1920, 1080, static_cast<int>(ega))},
       [&](StudioView& v) {
         v.window_width = 1920;
         v.window_height = 1080;
         v.mode = ega;
       }},
      {"N shows the next mode of the table", {Down('n')}, [&](StudioView& v) { v.mode = ModeIndexOf('5') + 1; }},
      {"N on the sheet shows the next mode",
       {Down(kKeyTab), Down('n')},
       [&](StudioView& v) { v.mode = ModeIndexOf('5') + 1; }},
      {"N as often as there are modes comes round to the first", std::vector<WindowEvent>(kModes.size(), Down('n')),
       [](StudioView&) {}},
      {"Ctrl+O asks for a picture", {Down('o', kModCtrl)}, [](StudioView&) {}, {StudioAction::ask_for_picture}},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.what);
    StudioView expected = Start();
    sequence.change(expected);
    const Played run = Play(Start(), sequence.events);
    EXPECT_EQ(run.view.mode, expected.mode);
    EXPECT_EQ(run.view.picture, expected.picture);
    EXPECT_EQ(run.view.pictures, expected.pictures);
    EXPECT_EQ(run.view.page, expected.page);
    EXPECT_EQ(run.view.help, expected.help);
    EXPECT_EQ(run.view.holding_original, expected.holding_original);
    EXPECT_EQ(run.view.tint, expected.tint);
    EXPECT_EQ(run.view.scaling, expected.scaling);
    EXPECT_EQ(run.view.fullscreen, expected.fullscreen);
    EXPECT_EQ(run.view.ended, expected.ended);
    EXPECT_TRUE(run.view == expected);
    EXPECT_EQ(run.actions, sequence.actions);
  }
}

// With modes listed by -m, N steps through those alone, in their order and
// round; from a mode key's mode off the list, to the next listed after it in
// the table.
TEST(StudioView, NStepsThroughTheListedModes) {
  StudioView listed = Start();
  listed.listed_modes = {ModeIndexOf('7'), ModeIndexOf('1'), ModeIndexOf('3')};
  listed.mode = ModeIndexOf('7');
  const struct {
    std::vector<WindowEvent> events;
    char shown;
  } cases[] = {
      {{Down('n')}, '1'},
      {{Down('n'), Down('n')}, '3'},
      {{Down('n'), Down('n'), Down('n')}, '7'},
      {{Down('5'), Down('n')}, '7'},
      {{Down('2'), Down('n')}, '3'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Play(listed, c.events).view.mode, ModeIndexOf(c.shown));
  }
  // Without a list, every mode in the table's order.
  EXPECT_EQ(Play(Start(), {Down('n')}).view.mode, ModeIndexOf('5') + 1);
}

// F fills the screen with the picture, cropped, and F again shows it whole;
// each says so over the picture, and the title says it while it fills.
TEST(StudioView, FSwitchesBetweenCoverAndTheWholePicture) {
  const StudioStep filled = NextView(Start(), Down('f'), Fonts());
  EXPECT_TRUE(filled.view.cover);
  EXPECT_EQ(filled.message, "filling the screen, cropped");
  EXPECT_NE(LookShown(filled.view, &kModes[filled.view.mode]).find("cropped to fill"), std::string::npos);
  const StudioStep whole = NextView(filled.view, Down('f'), Fonts());
  EXPECT_FALSE(whole.view.cover);
  EXPECT_EQ(whole.message, "the whole picture, with black bars");
}

TEST(StudioView, ADropNamesThePictureToOpen) {
  const Played run = Play(Start(), {WindowDrop{"/tmp/Urlaub 2024/bild #1.png"}, WindowDrop{"b.gif"}});
  EXPECT_EQ(run.paths, (std::vector<std::string>{"/tmp/Urlaub 2024/bild #1.png", "b.gif"}));
  EXPECT_EQ(run.view.picture, 4u);
  EXPECT_EQ(run.view.pictures, 5u);
}

// Each key that changes the look says what it is now, and where the mode
// shown does not use it, which modes do; the title's look names only what
// the mode draws with.
TEST(StudioView, WhatTheKeysSayAndTheTitleNames) {
  const struct {
    char mode;
    std::vector<WindowEvent> events;
    std::string message;  // of the last event
    std::string look;     // the title's, after them all
  } cases[] = {
      {'1', {Down('m')}, "monitor: amber", "ordered dither, amber monitor, sharp scaling"},
      {'5',
       {Down('m')},
       "monitor: amber (in the black and white modes)",
       "best palette, ordered dither, sharp scaling"},
      {'7', {Down('c')}, "palette: the most frequent colours", "popular palette, ordered dither, sharp scaling"},
      {'8',
       {Down('c')},
       "palette: the most frequent colours (in the modes that choose one)",
       "ordered dither, sharp scaling"},
      {'4', {Down('d')}, "dither: diffusion (this mode has its stripes)", "sharp scaling"},
      {'t', {Down('d')}, "dither: diffusion (this mode mixes by its glyphs)", "sharp scaling"},
      {'2', {Down('d'), Down('d')}, "dither: none", "no dither, white monitor, sharp scaling"},
      {'3', {Down('i')}, "scaling: whole-number", "best palette, ordered dither, whole-number scaling"},
      {'3', {Down('-')}, "brightness 90 %", "best palette, ordered dither, sharp scaling, brightness 90 %"},
      {'3', std::vector<WindowEvent>(6, Down(']')), "contrast 150 % (the most)",
       "best palette, ordered dither, sharp scaling, contrast 150 %"},
      {'3', {Down('6')}, "6 vga-stripes: VGA 640x480, fixed red/green/blue stripes", "sharp scaling"},
      {'7', {Down('n')}, "8 cga4: CGA 320x200, bright cyan, magenta, white", "ordered dither, sharp scaling"},
      {'7', {Down(kKeyTab), Down('m')}, "monitor: amber", "best palette, ordered dither, amber monitor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    StudioView view = Start();
    view.mode = ModeIndexOf(c.mode);
    std::string said;
    for (const WindowEvent& event : c.events) {
      const StudioStep step = NextView(view, event, Fonts());
      view = step.view;
      said = step.message;
    }
    EXPECT_EQ(said, c.message);
    EXPECT_EQ(LookShown(view, view.page == StudioPage::screen ? &kModes[view.mode] : nullptr), c.look);
  }
  EXPECT_EQ(NextView(Start(), Down('s'), Fonts()).message, "") << "S says where it saved once it has";
  EXPECT_EQ(NextView(Start(), Down(kKeyRight), Fonts()).message, "");
}

// Text art taller than the screen scrolls a row at a time with Up and
// Down, three a notch of the wheel, to its top with Home and its last full
// screen with End, never past either; another picture starts at its top. Art that fits, the sheet and
// the keys' help leave the rows alone.
TEST(StudioView, TallTextArtScrolls) {
  const auto tall = [](int row) {
    StudioView view = Start();
    view.last_text_row = 35;
    view.text_row = row;
    return view;
  };
  const struct {
    const char* what;
    StudioView start;
    std::vector<WindowEvent> events;
    int row;
  } cases[] = {
      {"down a row, then two", tall(0), {Down(kKeyDown)}, 1},
      {"down three, up one", tall(0), {Down(kKeyDown), Down(kKeyDown), Down(kKeyDown), Down(kKeyUp)}, 2},
      {"up at the top stays", tall(0), {Down(kKeyUp)}, 0},
      {"end: the last full screen", tall(3), {Down(kKeyEnd)}, 35},
      {"down at the end stays", tall(35), {Down(kKeyDown)}, 35},
      {"home: the top", tall(20), {Down(kKeyHome)}, 0},
      {"end, then up", tall(0), {Down(kKeyEnd), Down(kKeyUp)}, 34},
      {"the next picture starts at its top", tall(20), {Down(kKeyRight)}, 0},
      {"art that fits does not move", Start(), {Down(kKeyDown), Down(kKeyEnd)}, 0},
      {"not on the sheet", tall(5), {Down(kKeyTab), Down(kKeyDown), Down(kKeyEnd)}, 5},
      {"the wheel down: three rows a notch", tall(0), {WindowWheel{-1}, WindowWheel{-2}}, 9},
      {"the wheel up", tall(10), {WindowWheel{2}}, 4},
      {"the wheel up past the top", tall(2), {WindowWheel{1}}, 0},
      {"the wheel down past the end", tall(34), {WindowWheel{-1}}, 35},
      {"not the wheel on the sheet", tall(5), {Down(kKeyTab), WindowWheel{-1}}, 5},
      {"nor under the loupe", tall(5), {Down('z'), WindowWheel{-1}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Played run = Play(c.start, c.events);
    EXPECT_EQ(run.view.text_row, c.row);
    EXPECT_TRUE(run.actions.empty());
  }
  EXPECT_FALSE(SameFrame(tall(0), Play(tall(0), {Down(kKeyDown)}).view)) << "a scroll draws the frame anew";
}

// The loupe on VGA's 640x480 in the 960x720 window: Z steps 1:1 (640x480,
// centred), 2:1 (1280x960), 4:1 (2560x1920) and off; the arrows move it a
// quarter of the window (240 or 180 pixels) and a drag with the pointer,
// held at the screen's edges; Esc takes it away before it ends the studio.
// Without a pointer it looks at the screen's middle; with one, the pixel
// under the pointer stays under it.
TEST(StudioView, TheLoupe) {
  const WindowEvent z = Down('z');
  const struct {
    const char* what;
    std::vector<WindowEvent> events;
    int level;
    PixelRect rect;
    std::string message;  // of the last event
    std::string look;     // the title's
    size_t picture = 1;
    bool ended = false;
  } cases[] = {
      {"Z: 1:1",
       {z},
       1,
       {160, 120, 640, 480},
       "loupe 1:1 (the arrows or a drag move it)",
       "best palette, ordered dither, loupe 1:1"},
      {"Z Z: 2:1",
       {z, z},
       2,
       {-160, -120, 1280, 960},
       "loupe 2:1 (the arrows or a drag move it)",
       "best palette, ordered dither, loupe 2:1"},
      {"Z Z Z: 4:1",
       {z, z, z},
       4,
       {-800, -600, 2560, 1920},
       "loupe 4:1 (the arrows or a drag move it)",
       "best palette, ordered dither, loupe 4:1"},
      {"Z four times: off", {z, z, z, z}, 0, {}, "the whole screen", "best palette, ordered dither, sharp scaling"},
      {"Esc takes the loupe away",
       {z, z, Down(kKeyEscape)},
       0,
       {},
       "the whole screen",
       "best palette, ordered dither, sharp scaling"},
      {"Esc again ends",
       {z, Down(kKeyEscape), Down(kKeyEscape)},
       0,
       {},
       "",
       "best palette, ordered dither, sharp scaling",
       1,
       true},
      {"Right shows more of the right, the picture stays",
       {z, z, z, Down(kKeyRight)},
       4,
       {-1040, -600, 2560, 1920},
       "",
       "best palette, ordered dither, loupe 4:1"},
      {"Right at 2:1 is held at the right edge",
       {z, z, Down(kKeyRight)},
       2,
       {-320, -120, 1280, 960},
       "",
       "best palette, ordered dither, loupe 2:1"},
      {"Left at the left edge is held there",
       {z, z, Down(kKeyLeft)},
       2,
       {0, -120, 1280, 960},
       "",
       "best palette, ordered dither, loupe 2:1"},
      {"Down, Down: held at the bottom",
       {z, z, Down(kKeyDown), Down(kKeyDown)},
       2,
       {-160, -240, 1280, 960},
       "",
       "best palette, ordered dither, loupe 2:1"},
      {"Up", {z, z, z, Down(kKeyUp)}, 4, {-800, -420, 2560, 1920}, "", "best palette, ordered dither, loupe 4:1"},
      {"Page Down still steps the pictures",
       {z, Down(kKeyPageDown)},
       1,
       {160, 120, 640, 480},
       "",
       "best palette, ordered dither, loupe 1:1",
       2},
      {"without the loupe Right is the next picture",
       {z, z, z, z, Down(kKeyRight)},
       0,
       {},
       "",
       "best palette, ordered dither, sharp scaling",
       2},
      // 1:1 is centred; 2:1 about (400, 300), screen pixel (240, 180) at
      // its second window pixel each way: 400 - 2 * 240 - 1 = -81, 300 - 2 *
      // 180 - 1 = -61.
      {"Z about the pointer",
       {WindowPointer{400, 300, false}, z, z},
       2,
       {-81, -61, 1280, 960},
       "loupe 2:1 (the arrows or a drag move it)",
       "best palette, ordered dither, loupe 2:1"},
      // The first press only says where the drag starts; let go, the
      // pointer moves the loupe no more.
      {"a drag moves the screen with the pointer",
       {z, z, WindowPointer{500, 400, true}, WindowPointer{540, 370, true}, WindowPointer{540, 370, false},
        WindowPointer{600, 300, false}},
       2,
       {-120, -150, 1280, 960},
       "",
       "best palette, ordered dither, loupe 2:1"},
      {"a pointer that left the window is not zoomed about",
       {WindowPointer{400, 300, false}, WindowPointer{-1, -1, false}, z, z},
       2,
       {-160, -120, 1280, 960},
       "loupe 2:1 (the arrows or a drag move it)",
       "best palette, ordered dither, loupe 2:1"},
      {"a drag without the loupe moves nothing",
       {WindowPointer{500, 400, true}, WindowPointer{540, 370, true}},
       0,
       {},
       "",
       "best palette, ordered dither, sharp scaling"},
      // Hercules 720x348 in blocks of 2x3 is 1440x1044, its middle at the
      // window's: 480 - 720, 360 - 522.
      {"a mode key keeps the loupe, in the mode's blocks",
       {z, z, Down('1')},
       2,
       {-240, -162, 1440, 1044},
       "1 hercules: Hercules 720x348, black and white",
       "ordered dither, white monitor, loupe 2:1"},
      {"on the sheet Z says it looks at one screen",
       {Down(kKeyTab), z},
       0,
       {},
       "the loupe looks at one mode's screen: Tab first",
       "best palette, ordered dither, white monitor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StudioView view = Start();
    std::string said;
    for (const WindowEvent& event : c.events) {
      const StudioStep step = NextView(view, event, Fonts());
      view = step.view;
      said = step.message;
    }
    EXPECT_EQ(view.loupe, c.level);
    EXPECT_EQ(LoupeShown(view).rect, c.rect);
    EXPECT_EQ(said, c.message);
    EXPECT_EQ(LookShown(view, view.page == StudioPage::screen ? &kModes[view.mode] : nullptr), c.look);
    EXPECT_EQ(view.picture, c.picture);
    EXPECT_EQ(view.ended, c.ended);
  }
}

// The blink on a clock of the test's own: lit for 16 frames, dark for 16,
// at the VGA text screen's 70 Hz (16/70 s = 228571 us a half) and the EGA's
// and CGA's 60 Hz (266666 us).
TEST(StudioView, TheBlinkTurnsEverySixteenFrames) {
  using std::chrono::microseconds;
  const struct {
    char mode;
    long long since_us;
    bool dark;
  } cases[] = {
      {'t', 0, false},      {'t', 228570, false}, {'t', 228571, true},  {'t', 457141, true},
      {'t', 457142, false}, {'y', 300000, true},  {'g', 228571, false}, {'g', 266665, false},
      {'g', 266666, true},  {'h', 533331, true},  {'j', 533332, false}, {'t', 1000000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.mode) + " " + std::to_string(c.since_us));
    EXPECT_EQ(BlinkDark(microseconds(c.since_us), kModes[ModeIndexOf(c.mode)]), c.dark);
  }
  // A second holds 70 frames of the VGA's text screen: 2.1875 blinks.
  EXPECT_EQ(BlinkHalfPeriod(kModes[ModeIndexOf('t')]).count(), 1'000'000 * 16 / 70);
  EXPECT_EQ(BlinkHalfPeriod(kModes[ModeIndexOf('h')]).count(), 1'000'000 * 16 / 60);
}

// An animation's keys: P pauses and plays on, , and . step a frame either
// way (round at the ends) and pause it; another picture starts at its first
// frame, playing. A still picture has no use for them.
TEST(StudioView, AnimationKeys) {
  StudioView animated = Start();
  animated.frames = 3;
  const struct {
    const char* what;
    StudioView start;
    std::vector<WindowEvent> events;
    size_t frame;
    bool paused;
    std::string message;
  } cases[] = {
      {"P pauses", animated, {Down('p')}, 0, true, "paused at frame 1/3"},
      {"P again plays", animated, {Down('p'), Down('p')}, 0, false, "playing"},
      {". steps on and pauses", animated, {Down('.')}, 1, true, "frame 2/3"},
      {", steps back round to the last", animated, {Down(',')}, 2, true, "frame 3/3"},
      {"., . and . come round", animated, {Down('.'), Down('.'), Down('.')}, 0, true, "frame 1/3"},
      {"another picture starts at its first frame", animated, {Down('.'), Down(kKeyRight)}, 0, false, ""},
      {"a still picture", Start(), {Down('p'), Down('.')}, 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StudioView view = c.start;
    std::string said;
    for (const WindowEvent& event : c.events) {
      const StudioStep step = NextView(view, event, Fonts());
      view = step.view;
      said = step.message;
    }
    EXPECT_EQ(view.frame, c.frame);
    EXPECT_EQ(view.paused, c.paused);
    EXPECT_EQ(said, c.message);
  }
}

// Playing on a clock of the test's own: each frame for its delay (0 and 1
// as a tenth of a second), every frame shown even when the showing is late,
// and then its whole delay from when it is shown.
TEST(StudioView, AnAnimationPlaysEachFrameForItsDelay) {
  using std::chrono::milliseconds;
  const std::vector<uint16_t> delays = {50, 0, 200, 1};
  EXPECT_EQ(FrameDelay(delays, 0), milliseconds(500));
  EXPECT_EQ(FrameDelay(delays, 1), milliseconds(100));
  EXPECT_EQ(FrameDelay(delays, 3), milliseconds(100));
  const std::chrono::steady_clock::time_point start{};
  const auto at = [&](int ms) { return start + milliseconds(ms); };
  Playing playing{0, at(500)};
  const struct {
    int now_ms;
    size_t frame;
    int due_ms;
  } steps[] = {
      {499, 0, 500},   {500, 1, 600},   {550, 1, 600},   {600, 2, 2600},  {2650, 3, 2700},
      {2800, 0, 3200}, {3300, 1, 3400}, {5000, 2, 5400}, {7000, 3, 7100},  // late by more than a frame: the frame's
                                                                           // whole delay from now
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.now_ms);
    playing = PlayOn(delays, playing, at(step.now_ms));
    EXPECT_EQ(playing.frame, step.frame);
    EXPECT_EQ(playing.due, at(step.due_ms));
  }
  const std::vector<uint16_t> still = {50};
  EXPECT_EQ(PlayOn(still, {0, at(0)}, at(1000)).frame, 0u);
}

// The frame is drawn anew for every change but the ones the window makes by
// itself: a mode key and I in one pump are a new frame.
TEST(StudioView, WhatChangesTheFrame) {
  const StudioView start = Start();
  EXPECT_TRUE(SameFrame(start, Play(start, {Down('i')}).view));
  EXPECT_TRUE(SameFrame(start, Play(start, {Down(FunctionKey(11))}).view));
  EXPECT_FALSE(SameFrame(start, Play(start, {Down('3'), Down('i')}).view));
  EXPECT_FALSE(SameFrame(start, Play(start, {Down('m')}).view));
  EXPECT_FALSE(SameFrame(start, Play(start, {Down(kKeyF1)}).view));
}

// The help is the key table's: every row that names keys is a line, or
// follows the row above on its line, the mode keys from the mode table, and
// the last line says what closes it.
TEST(StudioKeys, TheHelpIsTheTable) {
  const std::vector<std::string> lines = KeyHelpLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), StudioModeKeys() + " the display modes");
  EXPECT_EQ(lines.front().rfind("1-9, 0, ", 0), 0u) << "the digits first";
  EXPECT_EQ(lines.back(), "Esc, F1, ?   close these keys");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "C D - + [ ]  palette; dither; brightness, contrast down/up"),
            lines.end())
      << "the look on one line, so that the help fits the window in its largest letters";
  size_t row_lines = 0;
  for (const StudioKey& row : StudioKeys()) {
    if (row.keys.empty()) continue;
    SCOPED_TRACE(std::string(row.keys));
    if (!row.joined) ++row_lines;
    bool named = false;
    for (const std::string& line : lines)
      named = named || line.rfind(std::string(row.keys) + " ", 0) == 0 ||
              (row.joined && line.find(std::string(" ").append(row.keys).append(" ")) != std::string::npos &&
               line.find(std::string("; ").append(row.meaning)) != std::string::npos);
    EXPECT_TRUE(named);
  }
  EXPECT_EQ(lines.size(), row_lines + 2);  // and the mode keys, and the closing line
}

// A front end with some of the commands names only those; a joined row
// whose row above is left out starts a line of its own.
TEST(StudioKeys, TheHelpOfSomeCommands) {
  const struct {
    const char* name;
    bool (*offered)(StudioCommand);
    std::vector<std::string> has, lacks;
  } cases[] = {
      {"no brightness, no fullscreen",
       [](StudioCommand c) {
         return c != StudioCommand::darker && c != StudioCommand::brighter && c != StudioCommand::less_contrast &&
                c != StudioCommand::more_contrast && c != StudioCommand::fullscreen;
       },
       {"C D          palette; dither", "Tab Up Down  all modes side by side; scroll tall art",
        "Esc, F1, ?   close these keys"},
       {"F11", "brightness"}},
      {"no scrolling, as on the page",
       [](StudioCommand c) {
         return c != StudioCommand::line_up && c != StudioCommand::line_down && c != StudioCommand::art_top &&
                c != StudioCommand::art_end;
       },
       {"Tab          all modes side by side"},
       {"scroll"}},
      {"brightness without the palette",
       [](StudioCommand c) { return c != StudioCommand::colors && c != StudioCommand::dither; },
       {"- + [ ]      brightness, contrast down/up"},
       {"palette"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = KeyHelpLines(c.offered);
    for (const std::string& line : c.has) EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    for (const std::string& word : c.lacks)
      for (const std::string& line : lines) EXPECT_EQ(line.find(word), std::string::npos) << line;
  }
}

// Each row's keys call up that row, and not with Ctrl changed (C and Ctrl+C
// are two rows).
TEST(StudioKeys, EveryChordCallsUpItsRow) {
  for (const StudioKey& row : StudioKeys())
    for (const KeyChord& chord : row.chords) {
      if (chord.key == 0) continue;
      SCOPED_TRACE(std::string(row.keys) + " " + std::to_string(chord.key));
      EXPECT_EQ(StudioKeyOf({chord.key, chord.mods, true}), &row);
      EXPECT_NE(StudioKeyOf({chord.key, chord.mods ^ kModCtrl, true}), &row);
    }
  for (const ModeFacts& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const StudioKey* row = StudioKeyOf({mode.studio_key, 0, true});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->command, StudioCommand::mode);
  }
}

}  // namespace
}  // namespace retroview

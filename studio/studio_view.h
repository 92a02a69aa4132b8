#pragma once
// What the studio shows, as one value, and how the user's input changes it:
// a pure function from the view and one input to the next view, with what is
// to be done besides (saving, opening a picture). The studio draws the view
// whenever it changes; nothing else decides what is on the window.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "format/loupe.h"
#include "format/modes.h"
#include "frames/studio_frames.h"
#include "pc/host/settings.h"
#include "pc/host/window.h"
#include "render/picture_look.h"

namespace retroview {

enum class StudioPage : uint8_t {
  screen,    // the picture in one mode
  sheet,     // all modes side by side
  original,  // the original picture, from its tile on the sheet, until a key
};

struct StudioView {
  size_t picture = 0;   // the one shown, of `pictures`
  size_t pictures = 1;  // how many the studio has; 0: it asks for one
  size_t mode = 0;      // kModes[mode]
  size_t frame = 0;     // of the picture shown, where it is an animation
  size_t frames = 1;    // the picture shown has
  bool paused = false;  // an animation stays on its frame
  // Of text art taller than a screen, the row of cells at the screen's top,
  // and the last row it can be in the mode shown (0: the art fits).
  int text_row = 0;
  int last_text_row = 0;
  // A text mode's blinking cells in the blink's dark half, their glyphs not
  // shown (only where the surface shows the blink).
  bool blink_dark = false;
  // The modes N steps through, in this order (indices of kModes); empty:
  // all of them in the table's order.
  std::vector<size_t> listed_modes;
  StudioPage page = StudioPage::screen;
  bool holding_original = false;  // Space held: the original over the screen
  bool help = false;              // the key help over what is shown
  MonitorTint tint = MonitorTint::white;
  WindowScaling scaling = WindowScaling::sharp;
  bool crt = false;                 // through the monitor
  CrtKind crt_glass = CrtKind::on;  // the tube K shows: flat or curved
  bool fullscreen = false;
  PictureLook look = {PaletteRule::picked, Dither::ordered};  // what the roads draw with
  int brightness = 100;                                       // percent, in steps of kLookStep
  int contrast = 100;
  bool cover = false;                       // the picture covers the screen, cropped (--cover)
  int window_width = 0, window_height = 0;  // the window's drawing area; 0 until it says
  std::string message;                      // over the picture for a while ("" none)
  bool ended = false;
  // The loupe (format/loupe.h): its level, 0 off, and the screen's point it
  // keeps at the window's centre.
  int loupe = 0;
  ScreenPoint loupe_centre{};
  // Where the pointer was last on the drawing area (x < 0: not yet), and
  // whether the left button was held, for a drag.
  WindowPointer pointer{-1, -1, false};

  bool operator==(const StudioView&) const = default;
};

// How far one press of a brightness or contrast key goes, and how far they
// go in all, either way of 100.
inline constexpr int kLookStep = 10;
inline constexpr int kLookSteps = 5;

// How long a message stays over the picture.
inline constexpr int kMessageSeconds = 2;

// "best palette, ordered dither, amber monitor, sharp scaling, brightness
// 110 %": what is shown, for the title. With `mode`, what that mode draws
// with: the palette rule only where it chooses a palette, the dither only
// where it dithers, the tint only in the two-colour modes. Without, the
// sheet's, which shows every mode at the window's own size.
std::string LookShown(const StudioView& view, const ModeFacts* mode);

// "5 vga: VGA 640x480, 16 colours from the picture": the mode, for the title
// and the message a mode key lays over the picture.
std::string ModeShown(const ModeFacts& mode);

enum class StudioAction : uint8_t {
  none,
  save,             // the screen shown
  copy,             // the screen shown, onto the clipboard
  open_picture,     // `path`, as the picture `view.picture`
  ask_for_picture,  // a file dialog, where the desktop has one
};

struct StudioStep {
  StudioView view;
  StudioAction action = StudioAction::none;
  std::string path;
  std::string message;  // what the key did, to be said over the picture for a while ("" nothing)

  StudioStep(const StudioView& next, StudioAction to_do = StudioAction::none, std::string path_of = {})
      : view(next), action(to_do), path(std::move(path_of)) {}
};

// `fonts` say how large the sheet's labels are, and so where its tiles lie.
StudioStep NextView(const StudioView& view, const WindowEvent& event, const StudioFonts& fonts);

// How long an animation's frame shows, its delay in hundredths of a second:
// a delay of 0 or 1 is a tenth of a second, as web browsers play them.
std::chrono::milliseconds FrameDelay(std::span<const uint16_t> delays, size_t frame);

// An animation playing: the frame shown, and when the next is due.
struct Playing {
  size_t frame = 0;
  std::chrono::steady_clock::time_point due{};
};

// Where an animation playing is at `now`: on the next frame once the one
// shown is due, the one after it due its delay later (or that long after
// `now` where the showing fell behind by more than a frame). One frame a
// call: each frame is shown, however late.
Playing PlayOn(std::span<const uint16_t> delays, Playing playing, std::chrono::steady_clock::time_point now);

// The text modes' blink as the attribute control keeps it: turned every 16
// frames of the screen's refresh, so lit for 16 and dark for 16. The VGA's
// 400 lines are refreshed 70 times a second (0.229 s a half, 2.19 blinks a
// second), the EGA's and CGA's screens 60 (0.267 s, 1.875 blinks).
std::chrono::microseconds BlinkHalfPeriod(const ModeFacts& mode);
// Whether the blink, begun lit, is in its dark half `since` then.
bool BlinkDark(std::chrono::steady_clock::duration since, const ModeFacts& mode);

// The window's drawing area as the view has it: the first window's size
// until the window has said.
int ViewWidth(const StudioView& view);
int ViewHeight(const StudioView& view);

// Where the loupe lies on the drawing area for the screen the view shows,
// or an empty placement where it shows none (off, or not on a screen).
LoupePlacement LoupeShown(const StudioView& view);

// "loupe 2:1", the loupe's level as the title and its key say it.
std::string LoupeLevelShown(int level);

// The same frame in the window: the views differ at most in what the window
// does by itself (scaling, the monitor, fullscreen) or lays over the frame (the message).
bool SameFrame(const StudioView& a, const StudioView& b);

}  // namespace retroview

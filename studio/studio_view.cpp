#include "studio/studio_view.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "format/loupe.h"
#include "format/modes.h"
#include "pc/host/crt_screen.h"
#include "pc/host/monitor.h"
#include "pc/host/window_scaling.h"
#include "pc/host/window_title.h"
#include "studio/studio_keys.h"

namespace retroview {
namespace {

// One step up or down, held within kLookSteps steps of 100; a value the
// command line gave off the steps comes onto them with the first press.
int Stepped(int percent, bool up) {
  const int low = 100 - kLookStep * kLookSteps, high = 100 + kLookStep * kLookSteps;
  const int on_step = 100 + (percent - 100) / kLookStep * kLookStep;
  const int next =
      up ? (on_step > percent ? on_step : on_step + kLookStep) : (on_step < percent ? on_step : on_step - kLookStep);
  return std::clamp(next, std::min(low, percent), std::max(high, percent));
}

// The mode after the one shown among those N steps through; from a mode
// not listed, the first listed after it in the table.
size_t NextMode(const StudioView& view) {
  if (view.listed_modes.empty()) return (view.mode + 1) % kModes.size();
  const auto shown = std::find(view.listed_modes.begin(), view.listed_modes.end(), view.mode);
  if (shown != view.listed_modes.end())
    return shown + 1 == view.listed_modes.end() ? view.listed_modes.front() : *(shown + 1);
  for (size_t step = 1; step < kModes.size(); ++step) {
    const size_t mode = (view.mode + step) % kModes.size();
    if (std::find(view.listed_modes.begin(), view.listed_modes.end(), mode) != view.listed_modes.end()) return mode;
  }
  return view.listed_modes.front();
}

bool ChoosesPalette(const ModeFacts& mode) { return mode.road == Road::palette16 || mode.road == Road::palette256; }

bool IsTwoColour(const ModeFacts& mode) {
  return mode.road == Road::direct && (mode.driver_code == kHercMonoDriver || mode.driver_code == kCgaDriver);
}

// The stripe modes show one channel a column whatever the dither: the
// stripes are their dither; the text modes mix colours by their glyphs.
bool Dithers(const ModeFacts& mode) {
  return (mode.road != Road::direct && mode.road != Road::text) || IsTwoColour(mode);
}

std::string PaletteShown(PaletteRule rule) { return rule == PaletteRule::picked ? "best palette" : "popular palette"; }

std::string DitherShown(Dither dither) {
  return dither == Dither::ordered ? "ordered dither" : dither == Dither::diffusion ? "diffusion" : "no dither";
}

std::string TintShown(MonitorTint tint) {
  return tint == MonitorTint::white ? "white" : tint == MonitorTint::amber ? "amber" : "green";
}

std::string ScalingShown(WindowScaling scaling) {
  return scaling == WindowScaling::sharp ? "sharp scaling" : "whole-number scaling";
}

// The mode the view shows, or nullptr on the sheet (every mode at once).
const ModeFacts* ShownMode(const StudioView& view) {
  return view.page == StudioPage::screen ? &kModes[view.mode] : nullptr;
}

// What a look key did, as the message over the picture says it; where the
// mode shown does not use it, which modes do.
std::string LookMessage(const StudioView& view, StudioCommand command) {
  const ModeFacts* mode = ShownMode(view);
  switch (command) {
    case StudioCommand::tint:
      return "monitor: " + TintShown(view.tint) +
             (mode && !IsTwoColour(*mode) ? " (in the black and white modes)" : "");
    case StudioCommand::scaling:
      return "scaling: " + std::string(view.scaling == WindowScaling::sharp ? "sharp" : "whole-number");
    case StudioCommand::crt:
      if (!view.crt) return "the screen's own pixels";
      return mode ? "through the " +
                        std::string(CrtMonitorOf(CrtMonitorForScreen(mode->screen, CrtTintOf(view.tint))).name)
                  : "through the monitor";
    case StudioCommand::colors:
      return std::string(view.look.colors == PaletteRule::picked ? "palette: chosen for the picture"
                                                                 : "palette: the most frequent colours") +
             (mode && !ChoosesPalette(*mode) ? " (in the modes that choose one)" : "");
    case StudioCommand::dither:
      return "dither: " +
             std::string(view.look.dither == Dither::ordered     ? "ordered"
                         : view.look.dither == Dither::diffusion ? "diffusion"
                                                                 : "none") +
             (mode && !Dithers(*mode)
                  ? (mode->road == Road::text ? " (this mode mixes by its glyphs)" : " (this mode has its stripes)")
                  : "");
    default:
      break;
  }
  return "";
}

// "brightness 110 %", and where the key could go no further, that it is
// as far as it goes.
std::string StepMessage(const char* what, int before, int after, bool up) {
  std::string said = std::string(what) + " " + std::to_string(after) + " %";
  if (before == after) said += up ? " (the most)" : " (the least)";
  return said;
}

std::string FrameShown(const StudioView& view) {
  return std::to_string(view.frame + 1) + "/" + std::to_string(view.frames);
}

StudioStep Said(const StudioView& view, std::string message) {
  StudioStep step(view);
  step.message = std::move(message);
  return step;
}

// How far a notch of the mouse wheel scrolls text art.
constexpr int kRowsANotch = 3;

// Text art taller than the screen scrolled to the row, within it; nothing
// changes for a picture that fits.
StudioStep Scrolled(StudioView view, int row) {
  view.text_row = std::clamp(row, 0, view.last_text_row);
  return {view};
}

// The screen the view's mode shows, in its pixels.
ScreenFacts ShownScreen(const StudioView& view) { return FactsOf(kModes[view.mode].screen); }

// Where the whole screen lies on the drawing area without the loupe, as the
// window's scaling places it.
PixelRect WholeScreenShown(const StudioView& view) {
  const int width = ViewWidth(view), height = ViewHeight(view);
  if (view.scaling == WindowScaling::integer) {
    const ScreenFacts screen = ShownScreen(view);
    return PlaceByIntegerRule(screen.width_px, screen.height_px, width, height).rect;
  }
  return FitFourByThree(width, height);
}

// Z: the next level, about the pointer where the window has told where it
// is.
StudioView NextLoupe(StudioView view) {
  const ScreenFacts screen = ShownScreen(view);
  const PixelRect shown = view.loupe > 0 ? LoupeShown(view).rect : WholeScreenShown(view);
  const LoupeZoom zoom = ZoomLoupe(view.loupe, view.loupe_centre, shown, view.pointer.x, view.pointer.y,
                                   screen.width_px, screen.height_px, ViewWidth(view), ViewHeight(view));
  view.loupe = zoom.level;
  view.loupe_centre = zoom.centre;
  return view;
}

// The loupe's centre once the screen under it moved by `dx`, `dy` pixels.
StudioView MoveLoupe(StudioView view, int dx, int dy) {
  const ScreenFacts screen = ShownScreen(view);
  const int width = ViewWidth(view), height = ViewHeight(view);
  const ScreenPoint centre = DragLoupe(LoupeShown(view), dx, dy);
  view.loupe_centre = PlaceLoupe(screen.width_px, screen.height_px, width, height, view.loupe, centre).centre;
  return view;
}

// While the loupe shows, the arrows move it a quarter of the window's way:
// the screen moves the other way under it, as it does under a drag.
std::optional<StudioView> LoupeArrow(const StudioView& view, const WindowKeyPress& press) {
  if (LoupeShown(view).block.x <= 0 || (press.mods & kModCommand) != 0) return std::nullopt;
  const int step_x = std::max(ViewWidth(view) / 4, 1), step_y = std::max(ViewHeight(view) / 4, 1);
  switch (press.key) {
    case kKeyLeft:
      return MoveLoupe(view, step_x, 0);
    case kKeyRight:
      return MoveLoupe(view, -step_x, 0);
    case kKeyUp:
      return MoveLoupe(view, 0, step_y);
    case kKeyDown:
      return MoveLoupe(view, 0, -step_y);
    default:
      return std::nullopt;
  }
}

StudioStep KeyDown(StudioView view, const WindowKeyPress& press) {
  if (view.page == StudioPage::original) {
    // The original from the sheet is shown until a key: Esc only takes it
    // away, any other key also does what it does on the sheet.
    view.page = StudioPage::sheet;
    if (press.key == kKeyEscape) return {view};
  }
  if (const std::optional<StudioView> moved = LoupeArrow(view, press)) return {*moved};
  const StudioKey* row = StudioKeyOf(press);
  if (row == nullptr) return {view};
  switch (row->command) {
    case StudioCommand::mode:
    case StudioCommand::next_mode: {
      view.mode = row->command == StudioCommand::mode ? IndexOfMode(*ModeOfStudioKey(static_cast<char>(press.key)))
                                                      : NextMode(view);
      view.page = StudioPage::screen;
      return Said(view, ModeShown(kModes[view.mode]));
    }
    case StudioCommand::sheet:
      if (view.pictures == 0) break;
      view.page = view.page == StudioPage::sheet ? StudioPage::screen : StudioPage::sheet;
      break;
    case StudioCommand::original:
      view.holding_original = true;
      break;
    case StudioCommand::previous:
    case StudioCommand::next:
      if (view.pictures == 0) break;
      view.picture = (view.picture + (row->command == StudioCommand::next ? 1 : view.pictures - 1)) % view.pictures;
      // Another picture starts at its first frame, playing.
      view.frame = 0;
      view.frames = 1;
      view.paused = false;
      view.text_row = 0;
      break;
    case StudioCommand::line_up:
    case StudioCommand::line_down:
      if (view.page != StudioPage::screen) break;
      return Scrolled(view, view.text_row + (row->command == StudioCommand::line_down ? 1 : -1));
    case StudioCommand::art_top:
    case StudioCommand::art_end:
      if (view.page != StudioPage::screen) break;
      return Scrolled(view, row->command == StudioCommand::art_end ? view.last_text_row : 0);
    case StudioCommand::pause:
      if (view.frames < 2) break;
      view.paused = !view.paused;
      return Said(view, view.paused ? "paused at frame " + FrameShown(view) : "playing");
    case StudioCommand::previous_frame:
    case StudioCommand::next_frame:
      if (view.frames < 2) break;
      view.frame = (view.frame + (row->command == StudioCommand::next_frame ? 1 : view.frames - 1)) % view.frames;
      view.paused = true;
      return Said(view, "frame " + FrameShown(view));
    case StudioCommand::save:
      if (view.pictures == 0) break;
      return {view, StudioAction::save};
    case StudioCommand::copy:
      if (view.pictures == 0) break;
      return {view, StudioAction::copy};
    case StudioCommand::open:
      return {view, StudioAction::ask_for_picture};
    case StudioCommand::tint:
      view.tint = NextTint(view.tint);
      return Said(view, LookMessage(view, row->command));
    case StudioCommand::scaling:
      view.scaling = view.scaling == WindowScaling::sharp ? WindowScaling::integer : WindowScaling::sharp;
      return Said(view, LookMessage(view, row->command));
    case StudioCommand::crt:
      view.crt = !view.crt;
      return Said(view, LookMessage(view, row->command));
    case StudioCommand::fullscreen:
      view.fullscreen = !view.fullscreen;
      break;
    case StudioCommand::help:
      view.help = !view.help;
      break;
    case StudioCommand::back:
      if (view.help)
        view.help = false;
      else if (view.page == StudioPage::screen && view.loupe > 0) {
        view.loupe = 0;
        return Said(view, LoupeLevelShown(0));
      } else if (view.page == StudioPage::sheet)
        view.page = StudioPage::screen;
      else
        view.ended = true;
      break;
    case StudioCommand::quit:
      view.ended = true;
      break;
    case StudioCommand::colors:
      view.look.colors = view.look.colors == PaletteRule::picked ? PaletteRule::popular : PaletteRule::picked;
      return Said(view, LookMessage(view, row->command));
    case StudioCommand::dither:
      view.look.dither = view.look.dither == Dither::ordered     ? Dither::diffusion
                         : view.look.dither == Dither::diffusion ? Dither::none
                                                                 : Dither::ordered;
      return Said(view, LookMessage(view, row->command));
    case StudioCommand::darker:
    case StudioCommand::brighter: {
      const int before = view.brightness;
      const bool up = row->command == StudioCommand::brighter;
      view.brightness = Stepped(view.brightness, up);
      return Said(view, StepMessage("brightness", before, view.brightness, up));
    }
    case StudioCommand::loupe:
      if (view.pictures == 0) break;
      if (view.page != StudioPage::screen) return Said(view, "the loupe looks at one mode's screen: Tab first");
      view = NextLoupe(view);
      return Said(view, LoupeLevelShown(view.loupe) + (view.loupe > 0 ? " (the arrows or a drag move it)" : ""));
    case StudioCommand::cover:
      view.cover = !view.cover;
      return Said(view, view.cover ? "filling the screen, cropped" : "the whole picture, with black bars");
    case StudioCommand::less_contrast:
    case StudioCommand::more_contrast: {
      const int before = view.contrast;
      const bool up = row->command == StudioCommand::more_contrast;
      view.contrast = Stepped(view.contrast, up);
      return Said(view, StepMessage("contrast", before, view.contrast, up));
    }
  }
  return {view};
}

StudioStep Click(StudioView view, const WindowClick& click, const StudioFonts& fonts) {
  if (view.page == StudioPage::original) {
    view.page = StudioPage::sheet;
    return {view};
  }
  if (view.page != StudioPage::sheet) return {view};
  const int width = ViewWidth(view), height = ViewHeight(view);
  const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(kModes.size()) + 1, fonts);
  const int tile = SheetTileAt(sheet, static_cast<int>(click.x * width), static_cast<int>(click.y * height));
  if (tile < 0) return {view};
  if (tile < static_cast<int>(kModes.size())) {
    view.mode = static_cast<size_t>(tile);
    view.page = StudioPage::screen;
  } else {
    view.page = StudioPage::original;
  }
  return {view};
}

}  // namespace

int ViewWidth(const StudioView& view) { return view.window_width > 0 ? view.window_width : kPreferredWindowSize.width; }

int ViewHeight(const StudioView& view) {
  return view.window_height > 0 ? view.window_height : kPreferredWindowSize.height;
}

StudioStep NextView(const StudioView& view, const WindowEvent& event, const StudioFonts& fonts) {
  if (const auto* press = std::get_if<WindowKeyPress>(&event)) {
    if (press->down) return KeyDown(view, *press);
    StudioView next = view;
    if (press->key == ' ') next.holding_original = false;
    return {next};
  }
  if (const auto* click = std::get_if<WindowClick>(&event)) return Click(view, *click, fonts);
  if (const auto* pointer = std::get_if<WindowPointer>(&event)) {
    // A drag with the left button moves the loupe with the pointer.
    StudioView next = view;
    if (pointer->held && view.pointer.held && view.pointer.x >= 0 && LoupeShown(view).block.x > 0)
      next = MoveLoupe(view, pointer->x - view.pointer.x, pointer->y - view.pointer.y);
    next.pointer = *pointer;
    return {next};
  }
  if (const auto* wheel = std::get_if<WindowWheel>(&event)) {
    // Tall text art scrolls a few rows a notch, as text does; not under
    // the loupe or on the sheet.
    if (view.page != StudioPage::screen || view.help || LoupeShown(view).block.x > 0) return {view};
    return Scrolled(view, view.text_row - kRowsANotch * wheel->notches);
  }
  if (const auto* drop = std::get_if<WindowDrop>(&event)) {
    StudioView next = view;
    next.picture = next.pictures++;
    return {next, StudioAction::open_picture, drop->path};
  }
  if (const auto* resize = std::get_if<WindowResize>(&event)) {
    StudioView next = view;
    next.window_width = resize->width;
    next.window_height = resize->height;
    return {next};
  }
  if (std::holds_alternative<WindowFullscreenRefused>(event)) {
    // The window stays in its frame: the next F11 asks for fullscreen again.
    StudioView next = view;
    next.fullscreen = false;
    return Said(next, "fullscreen was not granted: the picture stays in the window");
  }
  if (std::holds_alternative<WindowCloseRequest>(event)) {
    StudioView next = view;
    next.ended = true;
    return {next};
  }
  return {view};
}

LoupePlacement LoupeShown(const StudioView& view) {
  if (view.loupe <= 0 || view.page != StudioPage::screen) return {};
  const ScreenFacts screen = ShownScreen(view);
  return PlaceLoupe(screen.width_px, screen.height_px, ViewWidth(view), ViewHeight(view), view.loupe,
                    view.loupe_centre);
}

std::string LoupeLevelShown(int level) {
  return level > 0 ? "loupe " + std::to_string(level) + ":1" : "the whole screen";
}

bool SameFrame(const StudioView& a, const StudioView& b) {
  StudioView a_framed = a;
  a_framed.pointer = b.pointer;
  a_framed.scaling = b.scaling;
  a_framed.crt = b.crt;
  a_framed.fullscreen = b.fullscreen;
  a_framed.message = b.message;
  return a_framed == b;
}

std::string LookShown(const StudioView& view, const ModeFacts* mode) {
  std::vector<std::string> parts;
  if (mode == nullptr || ChoosesPalette(*mode)) parts.push_back(PaletteShown(view.look.colors));
  if (mode == nullptr || Dithers(*mode)) parts.push_back(DitherShown(view.look.dither));
  if (mode == nullptr || IsTwoColour(*mode)) parts.push_back(TintShown(view.tint) + " monitor");
  // The sheet is drawn pixel for pixel at the window's size, not scaled.
  // The loupe shows the screen's own pixels in its blocks, whatever the
  // scaling.
  if (mode != nullptr) parts.push_back(view.loupe > 0 ? LoupeLevelShown(view.loupe) : ScalingShown(view.scaling));
  if (view.brightness != 100) parts.push_back("brightness " + std::to_string(view.brightness) + " %");
  if (view.contrast != 100) parts.push_back("contrast " + std::to_string(view.contrast) + " %");
  if (view.cover) parts.push_back("cropped to fill");
  std::string shown;
  for (const std::string& part : parts) shown += (shown.empty() ? "" : ", ") + part;
  return shown;
}

std::chrono::milliseconds FrameDelay(std::span<const uint16_t> delays, size_t frame) {
  const int hundredths = frame < delays.size() ? delays[frame] : 0;
  return std::chrono::milliseconds(hundredths <= 1 ? 100 : 10 * hundredths);
}

Playing PlayOn(std::span<const uint16_t> delays, Playing playing, std::chrono::steady_clock::time_point now) {
  if (delays.size() < 2 || now < playing.due) return playing;
  const size_t next = (playing.frame + 1) % delays.size();
  const std::chrono::milliseconds delay = FrameDelay(delays, next);
  const auto due = playing.due + delay;
  return {next, due > now ? due : now + delay};
}

std::chrono::microseconds BlinkHalfPeriod(const ModeFacts& mode) {
  constexpr int kFramesAHalf = 16;
  const int refresh_hz = mode.screen == Screen::vga_text ? 70 : 60;
  return std::chrono::microseconds(kFramesAHalf * 1'000'000 / refresh_hz);
}

bool BlinkDark(std::chrono::steady_clock::duration since, const ModeFacts& mode) {
  const auto halves = std::chrono::duration_cast<std::chrono::microseconds>(since) / BlinkHalfPeriod(mode);
  return halves % 2 == 1;
}

std::string ModeShown(const ModeFacts& mode) {
  return std::string(1, mode.studio_key) + " " + std::string(mode.name) + ": " + ScreenOfTitle(FactsOf(mode.screen)) +
         ", " + std::string(mode.looks);
}

}  // namespace retroview

/*
 * Runs the interactive viewer as a loop: take the window's input, let Answer change the Studio
 * state, redraw with ShowFrame when something changed, otherwise sleep a frame in WaitAFrame. All
 * handlers share one Studio, which refers to the caller's pictures and owns the window. Screens
 * come through Drawn, which draws a picture and mode pair on first use and keeps the result, so
 * ShowFrame, SaveScreen and the final screenshot use the same one. RunStudio prepares the window
 * before the loop and closes it before it writes that screenshot or returns.
 */
#include "control/cli/studio.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include "capture/screenshot.h"
#include "control/cli/canvas.h"
#include "control/cli/studio_frames.h"
#include "control/cli/studio_save.h"
#include "io/host_line.h"
#include "io/output_file.h"
#include "io/shown_text.h"
#include "pc/host/window.h"
#include "picture/input_stream.h"

namespace retroview {
namespace {

constexpr int kExitFailed = 1;
constexpr int kFrameMs = 16;

void Say(const std::string& line) { WriteHostLine(STDERR_FILENO, "retroview: " + line); }

// One picture in one mode: the screen the road left, or why there is none.
struct DrawnMode {
  std::optional<VideoAdapter> screen;
  std::string failure;
};

// The first three members are references, so what they name must outlive the studio. OpenDropped
// appends to `pictures`, and the caller's vector grows with it.
struct Studio {
  std::vector<LoadedPicture>& pictures;
  const MachineSettings& settings;
  const Interrupts& interrupts;
  WindowHandle window;
  size_t current = 0;
  // Must point into kModes itself, because ModeIndex works by address. RunStudio sets it before
  // the first frame.
  const ModeFacts* mode = nullptr;
  bool sheet = false;     // all modes side by side
  bool original = false;  // Space held
  bool help = false;
  MonitorTint tint = MonitorTint::white;
  WindowScaling scaling = WindowScaling::sharp;
  bool any_failed = false;
  // Screens already drawn, by picture and mode: a mode switch back is at once.
  std::map<std::pair<size_t, size_t>, DrawnMode> drawn;
};

// Pointer subtraction gives the table index, so the argument has to be an element of kModes; a
// copy of one would give a meaningless number.
size_t ModeIndex(const ModeFacts& mode) { return static_cast<size_t>(&mode - kModes.data()); }

// The screen of a picture in a mode, drawn by its road on a PC of its own the
// first time it is asked for. A picture that cannot be shown is said once
// on standard error.
const DrawnMode& Drawn(Studio& studio, size_t picture_index, const ModeFacts& mode) {
  const auto key = std::make_pair(picture_index, ModeIndex(mode));
  if (const auto found = studio.drawn.find(key); found != studio.drawn.end()) return found->second;
  LoadedPicture& picture = studio.pictures[picture_index];
  DrawnMode result;
  // A load failure is only passed on to be shown in the window. It is neither said here nor
  // counted in any_failed; for a dropped picture OpenDropped has already said it.
  if (!picture.load_failure.empty()) {
    result.failure = picture.load_failure;
  } else {
    PictureSource source;
    // SourceForScreen returns a reason when it fails and nothing when `source` has been filled, so
    // a true condition is the failing case.
    if (const auto why_not = SourceForScreen(picture, FactsOf(mode.screen), source)) {
      result.failure = *why_not;
    } else {
      DrawnScreen screen = DrawInMode(studio.settings, studio.interrupts, source, mode);
      if (screen.drawn)
        result.screen = std::move(screen.screen);
      else
        result.failure = screen.failure;
    }
    if (!result.screen) {
      Say(ShownText(picture.name) + " (" + std::string(mode.name) + "): " + result.failure);
      studio.any_failed = true;
    }
  }
  // Failures are stored as well, which is why the message above comes once per picture and mode.
  // Map entries do not move when others are added, so the returned reference stays good for the
  // studio's life.
  return studio.drawn.emplace(key, std::move(result)).first->second;
}

// The picture as it was given to the road for the mode's screen.
std::optional<Canvas> OriginalOf(Studio& studio, const ModeFacts& mode) {
  LoadedPicture& picture = studio.pictures[studio.current];
  if (!picture.load_failure.empty()) return std::nullopt;
  const ScreenFacts& screen = FactsOf(mode.screen);
  PictureSource source;
  if (SourceForScreen(picture, screen, source)) return std::nullopt;
  // The source is either bytes in memory or a path; only the second needs reading here, and it is
  // read again on each call.
  if (source.memory != nullptr) return OriginalCanvas(*source.memory, screen.width_px, screen.height_px);
  // An RGB file on the disk: its first rows, as many as the screen shows.
  std::vector<uint8_t> bytes;
  PictureStream stream;
  try {
    OpenPictureStream(source.path, studio.interrupts.signal_fd, stream);
    bytes = ReadToEnd(stream);
  } catch (...) {
    return std::nullopt;
  }
  return OriginalCanvas(bytes, screen.width_px, screen.height_px);
}

std::string Title(const Studio& studio) {
  const LoadedPicture& picture = studio.pictures[studio.current];
  const ScreenFacts& screen = FactsOf(studio.mode->screen);
  std::string title = "retroview \u2014 " + picture.name;
  if (studio.pictures.size() > 1)
    title += " (" + std::to_string(studio.current + 1) + "/" + std::to_string(studio.pictures.size()) + ")";
  if (studio.sheet) return title + " \u2014 all modes";
  return title + " \u2014 " + std::string(1, studio.mode->key) + " " + std::string(studio.mode->name) + ": " +
         std::string(screen.adapter) + " " + std::to_string(screen.width_px) + "x" + std::to_string(screen.height_px) +
         ", " + std::string(studio.mode->looks);
}

// Takes the canvas by value because the help is painted straight into its pixels.
void ShowCanvas(Studio& studio, Canvas canvas) {
  if (studio.help) DrawKeyHelp(canvas, "");
  PresentCanvas(*studio.window, canvas.rgb.data(), canvas.width, canvas.height);
}

void ShowFrame(Studio& studio) {
  SetWindowTitle(*studio.window, Title(studio));
  if (studio.sheet) {
    std::array<std::optional<VideoAdapter>, kModes.size()> screens;
    // The first sheet of a picture draws it in every mode not yet asked for, before anything is
    // presented; later sheets find the screens in the map.
    for (const ModeFacts& mode : kModes) screens[ModeIndex(mode)] = Drawn(studio, studio.current, mode).screen;
    // The sheet has one original for all modes, fitted to the screen of the mode named "vga". That
    // name has to stay in the table, as the result of FindMode is dereferenced unchecked.
    return ShowCanvas(studio, ContactSheet(screens, OriginalOf(studio, *FindMode("vga")), studio.tint));
  }
  const DrawnMode& drawn = Drawn(studio, studio.current, *studio.mode);
  if (!drawn.screen)
    return ShowCanvas(studio, MessageCanvas({"cannot show " + studio.pictures[studio.current].name, drawn.failure}));
  if (studio.original) {
    if (std::optional<Canvas> original = OriginalOf(studio, *studio.mode)) return ShowCanvas(studio, *original);
  }
  // Help needs a canvas to write on, so the screen is first enlarged into one. Without help the
  // adapter's screen goes to the window directly.
  if (studio.help) return ShowCanvas(studio, ScreenCanvas(*drawn.screen, studio.tint));
  PresentWindow(*studio.window, *drawn.screen, studio.tint);
}

// S: the screen shown now, as the screenshot's indexed PNG, under a name
// that is not yet taken.
void SaveScreen(Studio& studio) {
  // Goes by the current mode, so with the sheet or the original in view it is still that mode's
  // screen that is saved.
  const DrawnMode& drawn = Drawn(studio, studio.current, *studio.mode);
  if (!drawn.screen) return;
  const std::string path = FreeSaveName(SaveFolder([](const char* name) { return std::getenv(name); }),
                                        studio.pictures[studio.current].argument, *studio.mode);
  std::string error;
  if (WriteScreenshot(*drawn.screen, path, studio.interrupts.signal_fd, error))
    Say("saved " + ShownText(path));
  else
    Say("cannot save " + ShownText(path) + ": " + error);
}

void OpenDropped(Studio& studio, const std::string& path) {
  LoadedPicture picture;
  picture.argument = path;
  picture.signal_fd = studio.interrupts.signal_fd;
  // Decoded as the pictures of the command line are.
  picture.full_decoding = !studio.pictures.empty() && studio.pictures.front().full_decoding;
  if (const auto why_not = LoadPicture(picture)) {
    Say(ShownText(picture.name) + ": " + *why_not);
    // A picture that failed to load is still appended and made current, so that the window shows
    // the reason in its place.
    picture.load_failure = *why_not;
  }
  studio.pictures.push_back(std::move(picture));
  studio.current = studio.pictures.size() - 1;
}

// Answers what the user did; false once the studio is to end.
bool Answer(Studio& studio, const WindowInput& input, bool& changed) {
  if (!input.lost.empty()) {
    // Nothing more can be shown: the studio ends as if closed.
    Say("the window is gone (" + input.lost + ")");
    return false;
  }
  if (input.close_requested) return false;
  for (const WindowKeyPress& press : input.keys) {
    if (!press.down) {
      // Only a release that ends the held original needs a new frame; other releases are ignored.
      if (press.key == WindowKey::space && studio.original) {
        studio.original = false;
        changed = true;
      }
      continue;
    }
    changed = true;
    switch (press.key) {
      case WindowKey::escape:
        return false;
      case WindowKey::digit:
        // Digits count from 1 and the table from 0: key 1 picks kModes[0]. A digit past the
        // table's end picks nothing.
        if (press.digit >= 1 && press.digit <= static_cast<int>(kModes.size())) {
          studio.mode = &kModes[static_cast<size_t>(press.digit - 1)];
          studio.sheet = false;
        }
        break;
      case WindowKey::tab:
        studio.sheet = !studio.sheet;
        break;
      case WindowKey::space:
        studio.original = true;
        break;
      case WindowKey::previous:
        // The size is added before subtracting because the index is unsigned: with three pictures,
        // 0 becomes (0 + 3 - 1) % 3 = 2. The modulo needs at least one picture, which RunStudio
        // checks at the start.
        studio.current = (studio.current + studio.pictures.size() - 1) % studio.pictures.size();
        break;
      case WindowKey::next:
        studio.current = (studio.current + 1) % studio.pictures.size();
        break;
      case WindowKey::save:
        SaveScreen(studio);
        break;
      case WindowKey::tint:
        studio.tint = NextTint(studio.tint);
        break;
      case WindowKey::help:
        studio.help = !studio.help;
        break;
      case WindowKey::scaling:
        studio.scaling = studio.scaling == WindowScaling::sharp ? WindowScaling::integer : WindowScaling::sharp;
        SetWindowScaling(*studio.window, studio.scaling);
        changed = false;
        break;
      case WindowKey::enter:
        changed = false;
        break;
    }
  }
  for (const WindowClick& click : input.clicks) {
    // Tested for each click, since the first one that hits a mode leaves the sheet and later
    // clicks in the batch must then do nothing.
    if (!studio.sheet) continue;
    // Click positions are scaled as fractions of the canvas: an x of 0.5 becomes column 800 of
    // 1600.
    const ModeFacts* mode = ModeAtSheetPoint(static_cast<int>(click.x * kStudioCanvasWidth),
                                             static_cast<int>(click.y * kStudioCanvasHeight));
    if (mode == nullptr) continue;
    studio.mode = mode;
    studio.sheet = false;
    changed = true;
  }
  // Several files dropped together are all appended, and the last one is shown.
  for (const std::string& path : input.dropped) {
    OpenDropped(studio, path);
    changed = true;
  }
  return true;
}

// Waits a frame's time for a signal; one that ends the run is thrown on as
// its RunEnd, Ctrl+Z stops the studio until it goes on.
void WaitAFrame(const Interrupts& interrupts) {
  pollfd ready{interrupts.signal_fd, POLLIN, 0};
  // With no signal descriptor poll is given zero entries and is merely a 16 ms sleep. A timeout or
  // a failed poll returns without looking for signals.
  if (poll(&ready, interrupts.signal_fd >= 0 ? 1 : 0, kFrameMs) <= 0) return;
  // Takes signals until none is pending, as one wakeup may stand for several.
  for (int signal_number; (signal_number = TakePendingSignal(interrupts)) != 0;) {
    if (IsStopSignal(signal_number))
      StopAsCtrlZDoes();
    else if (IsQuitSignal(signal_number))
      DieOfSignal(signal_number);
    else if (!IsContinueSignal(signal_number))
      throw RunEnd{128 + signal_number, signal_number};
  }
}

}  // namespace

std::optional<RunEnd> RunStudio(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                                const Interrupts& interrupts, const ModeFacts& first_mode, bool any_failed,
                                std::string& why_not) {
  if (pictures.empty()) {
    why_not = "no picture";
    return std::nullopt;
  }
  WindowHandle window = PrepareWindow(why_not);
  if (window == nullptr) return std::nullopt;
  // The values are matched to the fields by position. The three false values are sheet, original
  // and help, so reordering those fields would compile and quietly change their meaning.
  Studio studio{pictures, settings, interrupts,    std::move(window), 0,          &first_mode, false,
                false,    false,    settings.tint, settings.scaling,  any_failed, {}};
  SetWindowScaling(*studio.window, studio.scaling);
  // The last point at which nothing is returned; once the window is shown, the result holds a
  // RunEnd.
  if (!ShowWindow(*studio.window, Title(studio), why_not)) return std::nullopt;
  bool changed = true;
  try {
    for (;;) {
      if (changed) ShowFrame(studio);
      changed = false;
      if (!Answer(studio, PumpWindow(*studio.window), changed)) break;
      if (!changed) WaitAFrame(interrupts);
    }
  } catch (const RunEnd& end) {
    // The window is closed before the signal's result goes back, and no final screenshot is
    // written on this way out.
    studio.window.reset();
    return end;
  }
  studio.window.reset();
  // The screenshot of the mode shown last, once, at the end.
  if (!settings.screenshot_path.empty()) {
    // Usually already drawn, but a picture or mode chosen in the batch that also ended the studio
    // is drawn only now. If it has no screen, no file is written.
    const DrawnMode& last = Drawn(studio, studio.current, *studio.mode);
    std::string error;
    if (last.screen && !WriteScreenshot(*last.screen, settings.screenshot_path, interrupts.signal_fd, error,
                                        settings.screenshot_scale)) {
      Say("cannot write the screenshot " + ShownText(settings.screenshot_path) + ": " + error);
      studio.any_failed = true;
    }
  }
  return RunEnd{studio.any_failed ? kExitFailed : 0, 0};
}

}  // namespace retroview

#include "studio/studio.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "capture/screenshot.h"
#include "frames/canvas.h"
#include "frames/canvas_png.h"
#include "frames/loupe_canvas.h"
#include "frames/studio_frames.h"
#include "io/exit_status.h"
#include "io/host_line.h"
#include "io/output_file.h"
#include "io/shown_text.h"
#include "pc/host/monitor.h"
#include "pc/host/window.h"
#include "pc/host/window_title.h"
#include "picture/input_stream.h"
#include "picture/picture.h"
#include "picture/screen_file.h"
#include "show/export_screen.h"
#include "show/picture_frames.h"
#include "show/screen_cache.h"
#include "show/text_art_screen.h"
#include "studio/clipboard.h"
#include "studio/file_dialog.h"
#include "studio/studio_keys.h"
#include "studio/studio_save.h"
#include "studio/studio_surface.h"
#include "studio/studio_view.h"

namespace retroview {
namespace {

constexpr std::chrono::seconds kMessageTime{kMessageSeconds};

struct Studio {
  ScreenCache& cache;
  const Interrupts& interrupts;
  StudioSurface& surface;
  StudioView view;
  StudioFonts fonts;
  bool& any_failed;
  std::chrono::steady_clock::time_point message_until{};
  std::string overlay_shown{};  // the message the window lays over the frame now
  std::string title_shown{};
  FileDialog dialog{};
  std::chrono::steady_clock::time_point last_input{};
  std::chrono::steady_clock::time_point frame_due{};  // when an animation playing shows its next frame
  std::chrono::steady_clock::time_point blink_start = std::chrono::steady_clock::now();  // lit from then

  std::vector<LoadedPicture>& Pictures() { return cache.Pictures(); }
  const std::vector<LoadedPicture>& Pictures() const { return cache.Pictures(); }
  const ModeFacts& Mode() const { return kModes[view.mode]; }
  const DrawnScreen& Shown() { return cache.Screen(view.picture, Mode()); }
};

// Over the picture for a while.
void Announce(Studio& studio, const std::string& line) {
  studio.view.message = ShownText(line);
  studio.message_until = std::chrono::steady_clock::now() + kMessageTime;
}

// Said on standard error, and over the picture for a while: someone who
// opened the studio from the desktop sees no terminal.
void Tell(Studio& studio, const std::string& line) {
  SayHostLine(line);
  Announce(studio, line);
}

// The frame the view asks for is the one the picture is fitted for; a
// frame come to otherwise than by playing (a key, another picture, playing
// again) shows its whole delay from now.
void TakeFrame(Studio& studio, const StudioView& shown, bool played) {
  if (studio.Pictures().empty()) return;
  LoadedPicture& picture = studio.Pictures()[studio.view.picture];
  if (!picture.looked_at) {
    // A picture of the folder of the one given, shown for the first time.
    picture.looked_at = true;
    if (const Result<Done> loaded = LoadPicture(picture); !loaded) {
      Tell(studio, ShownText(picture.name) + ": " + loaded.why());
      picture.load_failure = loaded.why();
    }
    CountFrames(picture);
  }
  StudioView& view = studio.view;
  view.frames = static_cast<size_t>(std::max(picture.frames, 1));
  if (view.frame >= view.frames) view.frame = 0;
  if (picture.frame_delays == nullptr) return;
  const bool moved = view.frame != shown.frame || view.picture != shown.picture;
  if ((moved && !played) || (shown.paused && !view.paused))
    studio.frame_due = std::chrono::steady_clock::now() + FrameDelay(*picture.frame_delays, view.frame);
  if (static_cast<size_t>(picture.treatment.frame) == view.frame) return;
  picture.treatment.frame = static_cast<int>(view.frame);
  picture.fitted.clear();
}

// The rows of text art the view scrolled to are those the picture is drawn
// and fitted in, within the art in the mode shown.
void TakeTextRow(Studio& studio) {
  StudioView& view = studio.view;
  if (studio.Pictures().empty()) return;
  LoadedPicture& picture = studio.Pictures()[view.picture];
  view.last_text_row = picture.text_art ? LastTextArtRow(*picture.text_art, studio.Mode()) : 0;
  view.text_row = std::min(view.text_row, view.last_text_row);
  if (!picture.text_art) return;
  // The text screens are drawn from the same first row, each in its own
  // count of rows.
  const TextArtRows rows = GraphicsTextArtRows(*picture.text_art, view.text_row);
  if (picture.treatment.text_rows == rows) return;
  picture.treatment.text_rows = rows;
  picture.fitted.clear();
}

// The blink's half now, where the screen shown blinks: a text mode's with
// cells whose attribute blinks, in view (in the loupe too; not under the
// keys' help, nor while the original is held), on a surface that shows the
// blink.
void TakeBlink(Studio& studio, std::chrono::steady_clock::time_point now) {
  StudioView& view = studio.view;
  view.blink_dark = false;
  if (studio.Pictures().empty() || !studio.surface.ShowsBlink() || studio.Mode().road != Road::text ||
      view.page != StudioPage::screen || view.holding_original || view.help)
    return;
  const DrawnScreen& drawn = studio.Shown();
  view.blink_dark =
      drawn.screen && HasBlinkingCells(*drawn.screen) && BlinkDark(now - studio.blink_start, studio.Mode());
}

// An animation plays while its screen is shown in a mode.
bool Plays(const Studio& studio) {
  if (studio.Pictures().empty()) return false;
  const StudioView& view = studio.view;
  return view.frames > 1 && !view.paused && view.page == StudioPage::screen && !view.holding_original &&
         studio.Pictures()[view.picture].frame_delays != nullptr;
}

// On to the next frame once the one shown is due; whether it played on.
bool Play(Studio& studio, std::chrono::steady_clock::time_point now) {
  if (!Plays(studio)) return false;
  const LoadedPicture& picture = studio.Pictures()[studio.view.picture];
  const Playing next = PlayOn(*picture.frame_delays, {studio.view.frame, studio.frame_due}, now);
  const bool played = next.frame != studio.view.frame;
  studio.view.frame = next.frame;
  studio.frame_due = next.due;
  return played;
}

// How long the user leaves the studio alone before the other screens are
// drawn ahead: not while keys come quickly, stepping through pictures, say.
constexpr std::chrono::milliseconds kQuietBeforeDrawingAhead{150};

bool TimeToDrawAhead(const Studio& studio) {
  if (studio.Pictures().empty() || studio.view.page == StudioPage::original) return false;
  if (studio.cache.DrawnAhead(studio.view.picture)) return false;
  return std::chrono::steady_clock::now() - studio.last_input >= kQuietBeforeDrawingAhead;
}

// The picture as it was given to the road for the screen.
std::optional<Canvas> OriginalOf(Studio& studio, Screen shown_on) {
  Result<Canvas> original = OriginalOf(studio.Pictures()[studio.view.picture], shown_on);
  if (!original) return std::nullopt;
  return std::move(*original);
}

// Of text art, what its record says and, where it is taller than the
// screen, the rows shown: "“Title” by Author, 80 columns, rows 26-50 of 60".
std::string TextArtShown(const Studio& studio, const TextArt& art) {
  std::string shown = SauceShown(art);
  const StudioView& view = studio.view;
  if (view.page == StudioPage::screen && view.last_text_row > 0) {
    const int first = view.text_row + 1, last = view.text_row + TextArtScreenRows(art, studio.Mode());
    shown += (shown.empty() ? "" : ", ") + std::string("rows ") + std::to_string(first) + "\u2013" +
             std::to_string(last) + " of " + std::to_string(art.screen.rows);
  }
  return shown;
}

std::string Title(const Studio& studio) {
  if (studio.Pictures().empty()) return WindowTitle({"open a picture"});
  const LoadedPicture& picture = studio.Pictures()[studio.view.picture];
  std::string named = NameWithFrame(picture);
  if (picture.text_art)
    if (const std::string art = TextArtShown(studio, *picture.text_art); !art.empty()) named += ", " + art;
  if (studio.view.paused && picture.frames > 1) named += " (paused)";
  // The place in the list, where it holds more than one given: not in the
  // folder a picture given alone brought.
  if (studio.Pictures().size() > 1 && std::none_of(studio.Pictures().begin(), studio.Pictures().end(),
                                                   [](const LoadedPicture& p) { return p.beside_given; }))
    named += " (" + std::to_string(studio.view.picture + 1) + "/" + std::to_string(studio.Pictures().size()) + ")";
  if (studio.view.page != StudioPage::screen) return WindowTitle({named, "all modes", LookShown(studio.view, nullptr)});
  return WindowTitle({named, ModeShown(studio.Mode()), LookShown(studio.view, &studio.Mode())});
}

void SetTitle(Studio& studio) {
  std::string title = Title(studio);
  if (title == studio.title_shown) return;
  studio.surface.SetTitle(title);
  studio.title_shown = std::move(title);
}

// A frame of the studio's own making over the whole window, with the key
// help over it when that is on.
void ShowWhole(Studio& studio, Canvas canvas) {
  if (studio.view.help) DrawKeyHelp(canvas, studio.fonts, KeyHelpLines());
  studio.surface.ShowWhole(canvas);
}

// The contact sheet of the picture shown, at the window's size, its screens
// drawn side by side on every thread there is.
Canvas SheetOf(Studio& studio) {
  studio.cache.DrawAhead(studio.view.picture, studio.Mode());
  return SheetOfPicture(studio.cache, studio.view.picture, studio.view.tint, studio.fonts, ViewWidth(studio.view),
                        ViewHeight(studio.view));
}

// The page of a studio without a picture.
Canvas AskForPicture(const Studio& studio) {
  std::vector<std::string> lines = {"Drop a picture onto this window"};
  if (!FileDialogProgram().empty()) lines.push_back("or press Ctrl+O to choose one");
  lines.push_back("");
  lines.push_back("F1: the keys    Esc: end");
  return MessageCanvas(lines, studio.fonts, ViewWidth(studio.view), ViewHeight(studio.view));
}

void ShowFrame(Studio& studio) {
  const StudioView& view = studio.view;
  const int width = ViewWidth(view), height = ViewHeight(view);
  SetTitle(studio);
  if (studio.Pictures().empty()) return ShowWhole(studio, AskForPicture(studio));
  if (view.page == StudioPage::sheet) return ShowWhole(studio, SheetOf(studio));
  if (view.page == StudioPage::original) {
    if (std::optional<Canvas> original = OriginalOf(studio, kOriginalScreen))
      return studio.surface.ShowPicture(*original);
  }
  const DrawnScreen& drawn = studio.Shown();
  if (!drawn.screen)
    return ShowWhole(studio, MessageCanvas({"cannot show " + ShownText(NameWithFrame(studio.Pictures()[view.picture])),
                                            ShownText(drawn.failure)},
                                           studio.fonts, width, height));
  // The loupe shows the screen's own pixels in its blocks (the original's,
  // while Space is held, in the same blocks at the same place).
  const LoupePlacement loupe = LoupeShown(view);
  if (view.holding_original) {
    if (std::optional<Canvas> original = OriginalOf(studio, studio.Mode().screen)) {
      if (loupe.block.x > 0) return ShowWhole(studio, LoupeCanvas(*original, loupe, width, height));
      return studio.surface.ShowPicture(*original);
    }
  }
  // In the blink's dark half, the screen with its blinking cells dark.
  std::optional<VideoAdapter> dark;
  if (view.blink_dark) DrawBlinkPhase(dark.emplace(*drawn.screen), false);
  const VideoAdapter& screen = dark ? *dark : *drawn.screen;
  if (loupe.block.x > 0) return ShowWhole(studio, LoupeCanvas(ScreenColors(screen, view.tint), loupe, width, height));
  if (view.help) return ShowWhole(studio, ScreenCanvas(screen, view.tint, width, height));
  studio.surface.ShowScreen(screen, view.tint);
}

// S: the screen shown now, as the screenshot's indexed PNG, under a name
// that is not yet taken; on the sheet, the sheet as a full-colour PNG.
void SaveShown(Studio& studio) {
  const SaveFolderChoice choice = SaveFolder([](const char* name) { return std::getenv(name); });
  if (!choice.not_made.empty())
    return Tell(studio, "cannot save: the current folder cannot be written, and " + ShownText(choice.folder) +
                            " cannot be made: " + choice.not_made);
  const std::string& folder = choice.folder;
  const std::string& picture = studio.Pictures()[studio.view.picture].argument;
  const auto say = [&studio](const Result<std::string>& saved, const std::string& tried, int width, int height) {
    Tell(studio, saved
                     ? "saved " + ShownText(*saved) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")"
                     : "cannot save " + ShownText(tried) + ": " + saved.why());
  };
  if (studio.view.page == StudioPage::sheet) {
    const Canvas sheet = SheetOf(studio);
    return say(SavePngUnderFreeName(CanvasPng(sheet), folder, picture, "sheet", studio.interrupts.signal_fd),
               FreeSaveName(folder, picture, "sheet"), sheet.width, sheet.height);
  }
  const DrawnScreen& drawn = studio.Shown();
  if (!drawn.screen) return Tell(studio, "nothing to save: " + drawn.failure);
  const BlockFactors block = ScreenshotBlock(*drawn.screen, kSavedScale);
  say(SaveUnderFreeName(*drawn.screen, folder, picture, studio.Mode(), studio.interrupts.signal_fd),
      FreeSaveName(folder, picture, studio.Mode()), drawn.screen->width_px * block.x,
      drawn.screen->height_px * block.y);
}

// Ctrl+C: what S saves, onto the desktop's clipboard.
void CopyShown(Studio& studio) {
  std::vector<uint8_t> png;
  if (studio.view.page == StudioPage::sheet) {
    png = CanvasPng(SheetOf(studio));
  } else {
    const DrawnScreen& drawn = studio.Shown();
    if (!drawn.screen) return Tell(studio, "nothing to copy: " + drawn.failure);
    Result<std::vector<uint8_t>> saved = SavedScreenPng(*drawn.screen);
    if (!saved) return Tell(studio, "cannot copy to the clipboard: " + saved.why());
    png = std::move(*saved);
  }
  const Result<std::string> holder = CopyPngToClipboard(png);
  Tell(studio, !holder ? "cannot copy to the clipboard: " + holder.why()
                       : std::string(studio.view.page == StudioPage::sheet ? "all modes" : "the screen") +
                             " copied to the clipboard (" + *holder + ")");
}

// Decoded, fitted and adjusted as the pictures of the command line are.
void OpenDropped(Studio& studio, const std::string& path) {
  LoadedPicture picture;
  picture.argument = path;
  picture.signal_fd = studio.interrupts.signal_fd;
  picture.treatment = studio.cache.Request().treatment;
  // A FIFO or a device may keep a read waiting for ever, and the window
  // would stop answering meanwhile: only files are opened here.
  struct stat facts {};
  const Result<Done> loaded = stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode) && !S_ISDIR(facts.st_mode)
                                  ? Result<Done>(Failure{"is a pipe or a device, which the studio does not wait for"})
                                  : LoadPicture(picture);
  if (!loaded) {
    if (picture.name.empty()) picture.name = path;
    Tell(studio, ShownText(picture.name) + ": " + loaded.why());
    picture.load_failure = loaded.why();
  }
  CountFrames(picture);
  studio.cache.Add(std::move(picture));
  studio.view.pictures = studio.Pictures().size();
}

// A picture chosen in the file dialog opens as a dropped one does.
void TakeDialogAnswer(Studio& studio) {
  const std::optional<std::string> answer = TakeFileDialogAnswer(studio.dialog);
  if (!answer || answer->empty()) return;
  studio.view.picture = studio.view.pictures++;
  OpenDropped(studio, *answer);
}

// A new palette rule or dither draws every screen anew; new brightness,
// contrast or cover fits every picture anew as well, since the adjustments
// are made to the fitted picture, before it is laid on black or cropped.
// Screens of other looks are not kept: the studio holds a few pictures'
// screens, not every look's.
void TakeLook(Studio& studio, const StudioView& next) {
  Treatment treatment = studio.cache.Request().treatment;
  treatment.adjustments.brightness = next.brightness;
  treatment.adjustments.contrast = next.contrast;
  treatment.cover = next.cover;
  studio.cache.SetFitting(treatment);
  studio.cache.SetLook(next.look, false);
}

// Answers what the user did, in the order done; false once the studio is to
// end.
bool Answer(Studio& studio, const WindowInput& input) {
  if (!input.lost.empty()) {
    // Nothing more can be shown: the studio ends as if closed.
    SayHostLine("the " + studio.surface.Name() + " is gone (" + input.lost + ")");
    return false;
  }
  if (!input.events.empty()) studio.last_input = std::chrono::steady_clock::now();
  for (const WindowEvent& event : input.events) {
    StudioStep step = NextView(studio.view, event, studio.fonts);
    TakeLook(studio, step.view);
    studio.view = step.view;
    // The monitor's picture is the window's: a terminal keeps the pixels.
    if (step.view.crt && !studio.surface.ShowsCrt()) {
      studio.view.crt = false;
      step.message = "the screen's own pixels: the monitor's picture is the window's";
    }
    if (!step.message.empty()) Announce(studio, step.message);
    switch (step.action) {
      case StudioAction::none:
        break;
      case StudioAction::save:
        SaveShown(studio);
        break;
      case StudioAction::copy:
        CopyShown(studio);
        break;
      case StudioAction::open_picture:
        OpenDropped(studio, step.path);
        break;
      case StudioAction::ask_for_picture:
        if (const Result<Done> started = StartFileDialog(studio.dialog); !started) Tell(studio, started.why());
        break;
    }
    if (studio.view.ended) return false;
  }
  return true;
}

// Brings the window to the view: what the window does by itself is set,
// the frame drawn anew only where it changed, the message laid over it.
void Show(Studio& studio, const StudioView& shown) {
  const StudioView& view = studio.view;
  if (view.scaling != shown.scaling) studio.surface.SetScaling(view.scaling);
  if (view.crt != shown.crt) studio.surface.SetCrt(view.crt ? view.crt_glass : CrtKind::off);
  if (view.fullscreen != shown.fullscreen) studio.surface.SetFullscreen(view.fullscreen);
  if (!SameFrame(view, shown))
    ShowFrame(studio);
  else
    SetTitle(studio);  // the scaling, say
  if (studio.view.message != studio.overlay_shown) {
    studio.overlay_shown = studio.view.message;
    studio.surface.SetMessage(studio.overlay_shown, studio.fonts, ViewWidth(view));
  }
}

// Waits a frame's time for a signal or input; a signal that ends the run is
// thrown on as its RunEnd, Ctrl+Z stops the studio until it goes on.
void WaitAFrame(const Interrupts& interrupts, StudioSurface& surface) {
  std::array<pollfd, 2> ready{};
  nfds_t watched = 0;
  if (interrupts.signal_fd >= 0) ready[watched++] = {interrupts.signal_fd, POLLIN, 0};
  if (surface.InputFd() >= 0) ready[watched++] = {surface.InputFd(), POLLIN, 0};
  if (poll(ready.data(), watched, static_cast<int>(kFrameInterval.count())) <= 0) return;
  ActOnPendingSignals(interrupts, surface.Hold());
}

// The screenshot of the mode shown last, once, at the end.
void WriteLastScreenshot(Studio& studio) {
  const MachineSettings& settings = studio.cache.Request().settings;
  if (settings.screenshot_path.empty() || studio.Pictures().empty()) return;
  const DrawnScreen& last = studio.Shown();
  if (!last.screen) return;
  if (const Result<Done> written = WriteScreenshot(*last.screen, settings.screenshot_path, studio.interrupts.signal_fd,
                                                   settings.screenshot_scale);
      !written) {
    SayHostLine("cannot write the screenshot " + ShownText(settings.screenshot_path) + ": " + written.why());
    studio.any_failed = true;
  }
}

}  // namespace

void CountAnimationFrames(std::vector<LoadedPicture>& pictures) {
  for (LoadedPicture& picture : pictures) CountFrames(picture);
}

namespace {

// What the studio shows first: the first mode, the machine and look the
// request asks for, on the surface's frame.
StudioView FirstView(size_t pictures, const ShowRequest& request, std::span<const ModeFacts* const> modes,
                     const StudioSurface& surface) {
  StudioView first;
  first.pictures = pictures;
  first.mode = IndexOfMode(*modes.front());
  if (modes.size() > 1)
    for (const ModeFacts* mode : modes) first.listed_modes.push_back(IndexOfMode(*mode));
  first.tint = request.settings.tint;
  first.scaling = request.settings.scaling;
  first.crt = request.settings.crt != CrtKind::off && surface.ShowsCrt();
  if (first.crt) first.crt_glass = request.settings.crt;
  first.look = request.look;
  first.brightness = request.treatment.adjustments.brightness;
  first.contrast = request.treatment.adjustments.contrast;
  first.cover = request.treatment.cover;
  first.window_width = surface.FrameWidth();
  first.window_height = surface.FrameHeight();
  return first;
}

// Answers the surface until the user ends the studio; a signal's RunEnd
// is thrown on.
void AnswerUntilTheEnd(Studio& studio) {
  ShowFrame(studio);
  Show(studio, studio.view);
  for (;;) {
    const StudioView shown = studio.view;
    if (!Answer(studio, studio.surface.Pump())) break;
    TakeDialogAnswer(studio);
    // A key that moved the frame comes before playing on from it.
    const bool played = studio.view.frame == shown.frame && Play(studio, std::chrono::steady_clock::now());
    TakeFrame(studio, shown, played);
    TakeTextRow(studio);
    TakeBlink(studio, std::chrono::steady_clock::now());
    if (studio.view.frame != shown.frame || studio.view.picture != shown.picture)
      studio.cache.DrawFramesAhead(studio.view.picture, studio.Mode());
    if (!studio.view.message.empty() && std::chrono::steady_clock::now() >= studio.message_until)
      studio.view.message.clear();
    if (studio.view == shown && studio.view.message == studio.overlay_shown) {
      if (TimeToDrawAhead(studio))
        studio.cache.DrawAhead(studio.view.picture, studio.Mode());
      else
        WaitAFrame(studio.interrupts, studio.surface);
    } else
      Show(studio, shown);
  }
  WriteLastScreenshot(studio);
}

}  // namespace

Result<RunEnd> RunStudio(std::vector<LoadedPicture>& pictures, const ShowRequest& request, const Interrupts& interrupts,
                         std::span<const ModeFacts* const> modes, StudioSurface& surface) {
  CountAnimationFrames(pictures);
  bool any_failed = false;
  // A picture that cannot be shown in a mode is said once.
  Studio* told = nullptr;
  ScreenCache cache(pictures, request, interrupts, ThreadsForDrawingAhead(), EveryCore(),
                    [&told](const LoadedPicture& picture, const ModeFacts& mode, const std::string& why) {
                      Tell(*told, ShownText(NameWithFrame(picture)) + " (" + std::string(mode.name) + "): " + why);
                      told->any_failed = true;
                    });
  Studio studio{cache,     interrupts, surface, FirstView(pictures.size(), request, modes, surface), LoadStudioFonts(),
                any_failed};
  told = &studio;
  TakeTextRow(studio);
  if (!pictures.empty()) {
    studio.view.frames = static_cast<size_t>(std::max(pictures.front().frames, 1));
    if (pictures.front().frame_delays != nullptr)
      studio.frame_due = std::chrono::steady_clock::now() + FrameDelay(*pictures.front().frame_delays, 0);
  }
  if (const Result<Done> opened = surface.Open(Title(studio)); !opened) return Failure{opened.why()};
  studio.title_shown = Title(studio);
  try {
    AnswerUntilTheEnd(studio);
  } catch (const RunEnd& end) {
    return end;
  }
  return RunEnd{any_failed ? kExitFailed : 0, 0};
}

}  // namespace retroview

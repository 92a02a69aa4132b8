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
#include "show/screens_ahead.h"
#include "studio/clipboard.h"
#include "studio/file_dialog.h"
#include "studio/studio_keys.h"
#include "studio/studio_save.h"
#include "studio/studio_surface.h"
#include "studio/studio_view.h"
#include "studio/window_surface.h"

namespace retroview {
namespace {

void Say(const std::string& line) { WriteHostLine(STDERR_FILENO, "retroview: " + line); }

// One picture in one mode: the screen the road left, or why there is none.
struct DrawnMode {
  std::optional<VideoAdapter> screen;
  std::string failure;
};

constexpr std::chrono::seconds kMessageTime{kMessageSeconds};

struct Studio {
  std::vector<LoadedPicture>& pictures;
  const MachineSettings& settings;
  const Interrupts& interrupts;
  StudioSurface& surface;
  ScreensAhead& ahead;
  StudioView view;
  StudioFonts fonts;
  bool any_failed = false;
  Treatment treatment;  // how a picture dropped or opened is fitted and adjusted
  int background = 0;   // colour 0 of CGA's four-colour modes, or kAutoBackground
  // Screens already drawn, by picture, mode and frame: a mode switch back is
  // at once.
  std::map<std::tuple<size_t, size_t, int>, DrawnMode> drawn{};
  std::deque<size_t> recent_pictures{};  // whose screens are kept, the one shown last first
  std::chrono::steady_clock::time_point message_until{};
  std::string overlay_shown{};  // the message the window lays over the frame now
  std::string title_shown{};
  FileDialog dialog{};
  uint64_t look_generation = 0;  // counts the looks the screens were drawn with
  // The picture and look whose screens were last queued to be drawn ahead.
  std::optional<std::pair<size_t, uint64_t>> drawn_ahead_for{};
  std::chrono::steady_clock::time_point last_input{};
  std::chrono::steady_clock::time_point frame_due{};  // when an animation playing shows its next frame

  const ModeFacts& Mode() const { return kModes[view.mode]; }
};

// Over the picture for a while.
void Announce(Studio& studio, const std::string& line) {
  studio.view.message = ShownText(line);
  studio.message_until = std::chrono::steady_clock::now() + kMessageTime;
}

// Said on standard error, and over the picture for a while: someone who
// opened the studio from the desktop sees no terminal.
void Tell(Studio& studio, const std::string& line) {
  Say(line);
  Announce(studio, line);
}

size_t ModeIndex(const ModeFacts& mode) { return IndexOfMode(mode); }

// The screen of a picture in a mode, drawn by its road on a PC of its own the
// first time it is asked for. A picture that cannot be shown is said once
// on standard error.
// Screens are kept for this many pictures, the one shown and those shown
// just before it, for going back and forth: each picture costs some
// megabytes (its files fitted to each screen, and every mode's screen), and
// going through a folder of hundreds must not hold them all.
constexpr size_t kKeptPictures = 4;

// Forgets the screens and fitted files of pictures not shown for a while;
// their failures stay, so that each is said once. Standard input's fitted
// file stays too: it cannot be read again.
void KeepRecentPictures(Studio& studio, size_t picture_index) {
  std::deque<size_t>& recent = studio.recent_pictures;
  std::erase(recent, picture_index);
  recent.push_front(picture_index);
  while (recent.size() > kKeptPictures) {
    const size_t gone = recent.back();
    recent.pop_back();
    std::erase_if(studio.drawn,
                  [gone](const auto& entry) { return std::get<0>(entry.first) == gone && entry.second.screen; });
    studio.ahead.Drop(gone);
    if (studio.pictures[gone].argument != "-") studio.pictures[gone].fitted.clear();
  }
}

const DrawnMode& Drawn(Studio& studio, size_t picture_index, const ModeFacts& mode) {
  KeepRecentPictures(studio, picture_index);
  LoadedPicture& picture = studio.pictures[picture_index];
  const int frame = picture.treatment.frame;
  const auto key = std::make_tuple(picture_index, ModeIndex(mode), frame);
  if (const auto found = studio.drawn.find(key); found != studio.drawn.end()) return found->second;
  DrawnMode result;
  if (!picture.load_failure.empty()) {
    result.failure = picture.load_failure;
  } else {
    const Result<PictureSource> source = SourceForScreen(picture, FactsOf(mode.screen));
    if (!source) {
      result.failure = source.why();
    } else if (Result<VideoAdapter> screen =
                   studio.ahead.Take({picture_index, ModeIndex(mode), studio.look_generation, frame}, [&] {
                     return DrawInMode(studio.settings, studio.interrupts, *source, mode, studio.view.look,
                                       studio.background, EveryCore());
                   })) {
      result.screen = std::move(*screen);
    } else {
      result.failure = screen.why();
    }
    if (!result.screen) {
      Tell(studio, ShownText(NameWithFrame(picture)) + " (" + std::string(mode.name) + "): " + result.failure);
      studio.any_failed = true;
    }
  }
  return studio.drawn.emplace(key, std::move(result)).first->second;
}

bool IsRegularFile(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// The other modes of the picture shown are queued to be drawn ahead, in the
// order N steps through them from the one shown, fitted first in one reading
// of the picture. Never a picture that is read as it comes (a FIFO): that
// read could wait for ever, and only this thread looks for signals.
void DrawAhead(Studio& studio) {
  const size_t picture_index = studio.view.picture;
  studio.drawn_ahead_for = std::make_pair(picture_index, studio.look_generation);
  LoadedPicture& picture = studio.pictures[picture_index];
  if (!picture.load_failure.empty()) return;
  std::vector<size_t> modes;
  std::vector<const ScreenFacts*> screens;
  const int frame = picture.treatment.frame;
  for (size_t step = 1; step < kModes.size(); ++step) {
    const size_t mode = (studio.view.mode + step) % kModes.size();
    if (studio.drawn.contains({picture_index, mode, frame}) ||
        studio.ahead.Has({picture_index, mode, studio.look_generation, frame}))
      continue;
    modes.push_back(mode);
    const ScreenFacts* screen = &FactsOf(kModes[mode].screen);
    if (!picture.fitted.contains(screen->screen) && std::find(screens.begin(), screens.end(), screen) == screens.end())
      screens.push_back(screen);
  }
  if (!screens.empty()) static_cast<void>(PrepareScreens(picture, screens));
  for (const size_t mode : modes) {
    const ModeFacts& facts = kModes[mode];
    const Result<PictureSource> source = SourceForScreen(picture, FactsOf(facts.screen));
    if (!source || (source->memory == nullptr && !IsRegularFile(source->path))) continue;
    studio.ahead.Queue({picture_index, mode, studio.look_generation, frame},
                       [settings = studio.settings, source = *source, &facts, look = studio.view.look,
                        background = studio.background] {
                         return DrawInMode(settings, Interrupts{}, source, facts, look, background);
                       });
  }
}

// How many frames of an animation playing are drawn ahead of the one shown,
// and kept: enough to play on while each is fitted and drawn, few enough
// that a long animation holds a few screens, not one for every frame.
constexpr int kFramesAhead = 8;

// The frame's screen in the mode, fitted and drawn on a thread of its own,
// as the frame shown is on this one.
ScreenDrawing FrameDrawing(const Studio& studio, const LoadedPicture& picture, int frame, const ModeFacts& mode) {
  Treatment treatment = picture.treatment;
  treatment.frame = frame;
  return [settings = studio.settings, argument = picture.argument, name = picture.name, bytes = picture.bytes,
          treatment, &mode, look = studio.view.look, background = studio.background]() -> Result<VideoAdapter> {
    const ScreenFacts& screen = FactsOf(mode.screen);
    PictureSource source;
    source.name = name;
    try {
      source.memory = std::make_shared<const std::vector<uint8_t>>(
          bytes != nullptr ? RgbFileForScreen(std::span<const uint8_t>(*bytes), screen, treatment)
                           : RgbFileForScreen(argument, screen, -1, treatment));
    } catch (const PictureError& error) {
      return Failure{error.what()};
    } catch (const std::bad_alloc&) {
      return Failure{"not enough memory to fit it to the screen"};
    } catch (const PictureInterrupted&) {
      return Failure{"interrupted"};
    }
    return DrawInMode(settings, Interrupts{}, source, mode, look, background);
  };
}

// The next frames of an animation playing are queued to be drawn in the
// mode shown; the screens of frames farther from it are forgotten.
void DrawFramesAhead(Studio& studio) {
  const size_t picture_index = studio.view.picture;
  LoadedPicture& picture = studio.pictures[picture_index];
  if (picture.frames < 2 || !picture.load_failure.empty()) return;
  const int shown = picture.treatment.frame, frames = picture.frames;
  const auto near = [&](int frame) { return (frame - shown + frames) % frames <= kFramesAhead; };
  std::erase_if(studio.drawn, [&](const auto& entry) {
    return std::get<0>(entry.first) == picture_index && entry.second.screen && !near(std::get<2>(entry.first));
  });
  if (picture.bytes == nullptr && !IsRegularFile(picture.argument)) return;
  for (int step = 1; step <= std::min(kFramesAhead, frames - 1); ++step) {
    const int frame = (shown + step) % frames;
    const ScreenKey key{picture_index, studio.view.mode, studio.look_generation, frame};
    if (studio.drawn.contains({picture_index, studio.view.mode, frame}) || studio.ahead.Has(key)) continue;
    studio.ahead.Queue(key, FrameDrawing(studio, picture, frame, studio.Mode()));
  }
}

// The frame the view asks for is the one the picture is fitted for; a
// frame come to otherwise than by playing (a key, another picture, playing
// again) shows its whole delay from now.
void TakeFrame(Studio& studio, const StudioView& shown, bool played) {
  if (studio.pictures.empty()) return;
  LoadedPicture& picture = studio.pictures[studio.view.picture];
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

// An animation plays while its screen is shown in a mode.
bool Plays(const Studio& studio) {
  if (studio.pictures.empty()) return false;
  const StudioView& view = studio.view;
  return view.frames > 1 && !view.paused && view.page == StudioPage::screen && !view.holding_original &&
         studio.pictures[view.picture].frame_delays != nullptr;
}

// On to the next frame once the one shown is due; whether it played on.
bool Play(Studio& studio, std::chrono::steady_clock::time_point now) {
  if (!Plays(studio)) return false;
  const LoadedPicture& picture = studio.pictures[studio.view.picture];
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
  if (studio.pictures.empty() || studio.view.page == StudioPage::original) return false;
  if (studio.drawn_ahead_for == std::make_pair(studio.view.picture, studio.look_generation)) return false;
  return std::chrono::steady_clock::now() - studio.last_input >= kQuietBeforeDrawingAhead;
}

// The picture as it was given to the road for the mode's screen.
std::optional<Canvas> OriginalOf(Studio& studio, const ModeFacts& mode) {
  LoadedPicture& picture = studio.pictures[studio.view.picture];
  if (!picture.load_failure.empty()) return std::nullopt;
  const ScreenFacts& screen = FactsOf(mode.screen);
  const Result<PictureSource> source = SourceForScreen(picture, screen);
  if (!source) return std::nullopt;
  if (source->memory != nullptr) return OriginalCanvas(*source->memory, screen.width_px, screen.height_px);
  // An RGB file on the disk: its first rows, as many as the screen shows.
  std::vector<uint8_t> bytes;
  PictureStream stream;
  try {
    OpenPictureStream(source->path, studio.interrupts.signal_fd, stream);
    bytes = ReadToEnd(stream);
  } catch (...) {
    return std::nullopt;
  }
  return OriginalCanvas(bytes, screen.width_px, screen.height_px);
}

std::string Title(const Studio& studio) {
  if (studio.pictures.empty()) return WindowTitle({"open a picture"});
  const LoadedPicture& picture = studio.pictures[studio.view.picture];
  std::string named = NameWithFrame(picture);
  if (studio.view.paused && picture.frames > 1) named += " (paused)";
  // The place in the list, where it holds more than one given: not in the
  // folder a picture given alone brought.
  if (studio.pictures.size() > 1 && std::none_of(studio.pictures.begin(), studio.pictures.end(),
                                                 [](const LoadedPicture& p) { return p.beside_given; }))
    named += " (" + std::to_string(studio.view.picture + 1) + "/" + std::to_string(studio.pictures.size()) + ")";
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

// The contact sheet of the picture shown, at the window's size.
Canvas SheetOf(Studio& studio) {
  const int width = ViewWidth(studio.view), height = ViewHeight(studio.view);
  // Drawn side by side on every thread there is.
  DrawAhead(studio);
  std::vector<SheetTileContent> tiles(kModes.size() + 1);
  for (const ModeFacts& mode : kModes) {
    const DrawnMode& drawn = Drawn(studio, studio.view.picture, mode);
    SheetTileContent& tile = tiles[ModeIndex(mode)];
    if (drawn.screen)
      tile.picture = ScreenColors(*drawn.screen, studio.view.tint);
    else
      tile.failure = drawn.failure;
  }
  tiles.back().picture = OriginalOf(studio, *FindMode("vga"));
  if (!tiles.back().picture) tiles.back().failure = studio.pictures[studio.view.picture].load_failure;
  const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(tiles.size()), studio.fonts);
  return ContactSheet(sheet, tiles, studio.fonts, width, height);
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
  if (studio.pictures.empty()) return ShowWhole(studio, AskForPicture(studio));
  if (view.page == StudioPage::sheet) return ShowWhole(studio, SheetOf(studio));
  if (view.page == StudioPage::original) {
    if (std::optional<Canvas> original = OriginalOf(studio, *FindMode("vga")))
      return studio.surface.ShowPicture(*original);
  }
  const DrawnMode& drawn = Drawn(studio, view.picture, studio.Mode());
  if (!drawn.screen)
    return ShowWhole(studio, MessageCanvas({"cannot show " + ShownText(NameWithFrame(studio.pictures[view.picture])),
                                            ShownText(drawn.failure)},
                                           studio.fonts, width, height));
  if (view.holding_original) {
    if (std::optional<Canvas> original = OriginalOf(studio, studio.Mode()))
      return studio.surface.ShowPicture(*original);
  }
  if (view.help) return ShowWhole(studio, ScreenCanvas(*drawn.screen, view.tint, width, height));
  studio.surface.ShowScreen(*drawn.screen, view.tint);
}

// S: the screen shown now, as the screenshot's indexed PNG, under a name
// that is not yet taken; on the sheet, the sheet as a full-colour PNG.
void SaveShown(Studio& studio) {
  const SaveFolderChoice choice = SaveFolder([](const char* name) { return std::getenv(name); });
  if (!choice.not_made.empty())
    return Tell(studio, "cannot save: the current folder cannot be written, and " + ShownText(choice.folder) +
                            " cannot be made: " + choice.not_made);
  const std::string& folder = choice.folder;
  const std::string& picture = studio.pictures[studio.view.picture].argument;
  std::string error, path;
  int width = 0, height = 0;
  if (studio.view.page == StudioPage::sheet) {
    const Canvas sheet = SheetOf(studio);
    width = sheet.width;
    height = sheet.height;
    path = SavePngUnderFreeName(CanvasPng(sheet), folder, picture, "sheet", studio.interrupts.signal_fd, error);
    if (path.empty()) error = "cannot save " + ShownText(FreeSaveName(folder, picture, "sheet")) + ": " + error;
  } else {
    const DrawnMode& drawn = Drawn(studio, studio.view.picture, studio.Mode());
    if (!drawn.screen) return Tell(studio, "nothing to save: " + drawn.failure);
    const BlockFactors block = ScreenshotBlock(*drawn.screen, kSavedScale);
    width = drawn.screen->width_px * block.x;
    height = drawn.screen->height_px * block.y;
    path = SaveUnderFreeName(*drawn.screen, folder, picture, studio.Mode(), studio.interrupts.signal_fd, error);
    if (path.empty()) error = "cannot save " + ShownText(FreeSaveName(folder, picture, studio.Mode())) + ": " + error;
  }
  Tell(studio, path.empty()
                   ? error
                   : "saved " + ShownText(path) + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

// Ctrl+C: what S saves, onto the desktop's clipboard.
void CopyShown(Studio& studio) {
  std::vector<uint8_t> png;
  if (studio.view.page == StudioPage::sheet) {
    png = CanvasPng(SheetOf(studio));
  } else {
    const DrawnMode& drawn = Drawn(studio, studio.view.picture, studio.Mode());
    if (!drawn.screen) return Tell(studio, "nothing to copy: " + drawn.failure);
    png = ScreenPng(*drawn.screen, kSavedScale);
  }
  std::string why_not;
  const std::string holder = CopyPngToClipboard(png, why_not);
  Tell(studio, holder.empty() ? "cannot copy to the clipboard: " + why_not
                              : std::string(studio.view.page == StudioPage::sheet ? "all modes" : "the screen") +
                                    " copied to the clipboard (" + holder + ")");
}

void OpenDropped(Studio& studio, const std::string& path) {
  LoadedPicture picture;
  picture.argument = path;
  picture.signal_fd = studio.interrupts.signal_fd;
  // Decoded, fitted and adjusted as the pictures of the command line are.
  picture.treatment = studio.treatment;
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
  studio.pictures.push_back(std::move(picture));
  studio.view.pictures = studio.pictures.size();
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
void TakeLook(Studio& studio, const StudioView& next) {
  const StudioView& now = studio.view;
  if (next.brightness != now.brightness || next.contrast != now.contrast || next.cover != now.cover) {
    studio.treatment.adjustments.brightness = next.brightness;
    studio.treatment.adjustments.contrast = next.contrast;
    studio.treatment.cover = next.cover;
    for (LoadedPicture& picture : studio.pictures) {
      picture.treatment.adjustments = studio.treatment.adjustments;
      picture.treatment.cover = studio.treatment.cover;
      picture.fitted.clear();
    }
    studio.drawn.clear();
  } else if (next.look != now.look) {
    studio.drawn.clear();
  } else {
    return;
  }
  ++studio.look_generation;
  studio.ahead.DropAll();
}

// Answers what the user did, in the order done; false once the studio is to
// end.
bool Answer(Studio& studio, const WindowInput& input) {
  if (!input.lost.empty()) {
    // Nothing more can be shown: the studio ends as if closed.
    Say("the " + studio.surface.Name() + " is gone (" + input.lost + ")");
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
        if (std::string why_not; !StartFileDialog(studio.dialog, why_not)) Tell(studio, why_not);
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

}  // namespace

void CountAnimationFrames(std::vector<LoadedPicture>& pictures) {
  for (LoadedPicture& picture : pictures) CountFrames(picture);
}

std::optional<RunEnd> RunStudioOn(StudioSurface& surface, std::vector<LoadedPicture>& pictures,
                                  const MachineSettings& settings, const Interrupts& interrupts,
                                  std::span<const ModeFacts* const> modes, const PictureLook& look, int background,
                                  const Treatment& treatment, bool any_failed, int width, int height,
                                  const std::function<bool(const std::string& title)>& open) {
  StudioView first;
  first.pictures = pictures.size();
  first.mode = ModeIndex(*modes.front());
  if (modes.size() > 1)
    for (const ModeFacts* mode : modes) first.listed_modes.push_back(ModeIndex(*mode));
  first.tint = settings.tint;
  first.scaling = settings.scaling;
  first.crt = settings.crt != CrtKind::off && surface.ShowsCrt();
  if (first.crt) first.crt_glass = settings.crt;
  first.look = look;
  first.brightness = treatment.adjustments.brightness;
  first.contrast = treatment.adjustments.contrast;
  first.cover = treatment.cover;
  first.window_width = width;
  first.window_height = height;
  ScreensAhead ahead(ThreadsForDrawingAhead());
  Studio studio{pictures, settings,          interrupts, surface,   ahead,
                first,    LoadStudioFonts(), any_failed, treatment, background};
  if (!studio.pictures.empty()) {
    studio.view.frames = static_cast<size_t>(std::max(studio.pictures.front().frames, 1));
    if (studio.pictures.front().frame_delays != nullptr)
      studio.frame_due = std::chrono::steady_clock::now() + FrameDelay(*studio.pictures.front().frame_delays, 0);
  }
  if (open && !open(Title(studio))) return std::nullopt;
  studio.title_shown = open ? Title(studio) : "";
  ShowFrame(studio);
  Show(studio, studio.view);
  for (;;) {
    const StudioView shown = studio.view;
    if (!Answer(studio, surface.Pump())) break;
    TakeDialogAnswer(studio);
    // A key that moved the frame comes before playing on from it.
    const bool played = studio.view.frame == shown.frame && Play(studio, std::chrono::steady_clock::now());
    TakeFrame(studio, shown, played);
    if (studio.view.frame != shown.frame || studio.view.picture != shown.picture) DrawFramesAhead(studio);
    if (!studio.view.message.empty() && std::chrono::steady_clock::now() >= studio.message_until)
      studio.view.message.clear();
    if (studio.view == shown && studio.view.message == studio.overlay_shown) {
      if (TimeToDrawAhead(studio))
        DrawAhead(studio);
      else
        WaitAFrame(interrupts, surface);
    } else
      Show(studio, shown);
  }
  // The screenshot of the mode shown last, once, at the end.
  if (!settings.screenshot_path.empty() && !studio.pictures.empty()) {
    const DrawnMode& last = Drawn(studio, studio.view.picture, studio.Mode());
    std::string error;
    if (last.screen && !WriteScreenshot(*last.screen, settings.screenshot_path, interrupts.signal_fd, error,
                                        settings.screenshot_scale)) {
      Say("cannot write the screenshot " + ShownText(settings.screenshot_path) + ": " + error);
      studio.any_failed = true;
    }
  }
  return RunEnd{studio.any_failed ? kExitFailed : 0, 0};
}

std::optional<RunEnd> RunStudio(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                                const Interrupts& interrupts, std::span<const ModeFacts* const> modes,
                                const PictureLook& look, int background, const Treatment& treatment, bool any_failed,
                                std::string& why_not) {
  const ModeFacts& shown_first = pictures.empty() ? *FindMode("vga") : *modes.front();
  WindowHandle window = PrepareWindow(why_not, &FactsOf(shown_first.screen));
  if (window == nullptr) return std::nullopt;
  CountAnimationFrames(pictures);
  WindowSurface surface(std::move(window));
  surface.SetScaling(settings.scaling);
  surface.SetCrt(settings.crt);
  try {
    return RunStudioOn(surface, pictures, settings, interrupts, modes, look, background, treatment, any_failed, 0, 0,
                       [&](const std::string& title) { return surface.Open(title, why_not); });
  } catch (const RunEnd& end) {
    return end;
  }
}

}  // namespace retroview

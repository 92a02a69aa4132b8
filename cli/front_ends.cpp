#include "cli/front_ends.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "capture/kitty_graphics.h"
#include "capture/screenshot.h"
#include "capture/sixel.h"
#include "cli/picture_list.h"
#include "io/exit_status.h"
#include "io/host_line.h"
#include "io/output_file.h"
#include "io/shown_text.h"
#include "pc/host/monitor_colors.h"
#include "pc/host/window.h"
#include "show/draw_in_mode.h"
#include "studio/studio.h"
#include "studio/terminal/terminal_surface.h"
#include "studio/window_surface.h"

namespace retroview {
namespace {

void Say(std::string_view line) { SayHostLine(line); }

void SayAbout(const std::string& name, std::string_view what) { Say(ShownText(name) + ": " + std::string(what)); }

// The picture's screen in the mode; why not is said on standard error.
Result<VideoAdapter> DrawPicture(LoadedPicture& picture, const ShowRequest& request, const Interrupts& interrupts,
                                 const ModeFacts& mode) {
  const Result<PictureSource> source = SourceForScreen(picture, FactsOf(mode.screen));
  Result<VideoAdapter> drawn =
      source ? DrawInMode(request.settings, interrupts, *source, mode, request.look, request.background, EveryCore())
             : Result<VideoAdapter>(Failure{source.why()});
  if (!drawn) SayAbout(picture.name, drawn.why());
  return drawn;
}

// Every picture drawn without a window; the screen drawn last is the
// screenshot.
int DrawHeadless(std::vector<LoadedPicture>& pictures, const ShowRequest& request, const Interrupts& interrupts,
                 const ModeFacts& mode, int scale, bool any_failed) {
  const MachineSettings& settings = request.settings;
  std::optional<VideoAdapter> last;
  for (LoadedPicture& picture : pictures)
    if (Result<VideoAdapter> drawn = DrawPicture(picture, request, interrupts, mode))
      last = std::move(*drawn);
    else
      any_failed = true;
  if (last) {
    if (const Result<Done> written = WriteScreenshot(*last, settings.screenshot_path, interrupts.signal_fd,
                                                     scale != 0 ? scale : settings.screenshot_scale);
        !written) {
      // A write that waited for a FIFO or a pipe gave up for a signal: the
      // run ends by it, as anywhere else.
      if (const int signal_number = TakePendingTermination(interrupts); signal_number != 0) EndBySignal(signal_number);
      Say("cannot write the screenshot " + ShownText(settings.screenshot_path) + ": " + written.why());
      any_failed = true;
    }
  }
  return any_failed ? kExitFailed : 0;
}

// How long a terminal may take to answer what it can draw. Every terminal
// answers the last question at once; over a slow link it takes a while.
constexpr std::chrono::milliseconds kTerminalPatience{1000};

// The terminal to run the studio in, where the user's wish and the terminal
// allow: standard input and output both a terminal; one that draws no
// pictures (graphics none) shows only the text modes, as text.
std::optional<TerminalChoice> TerminalToDrawOn(TerminalWish wish) {
  if (wish == TerminalWish::none || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return std::nullopt;
  const TerminalAnswers answers = ProbeTerminal(STDIN_FILENO, STDOUT_FILENO, kTerminalPatience);
  TerminalChoice choice;
  choice.graphics = wish == TerminalWish::sixel   ? TerminalGraphics::sixel
                    : wish == TerminalWish::kitty ? TerminalGraphics::kitty
                                                  : ChosenGraphics(answers);
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) choice.cell = CellSizeOf(answers, size.ws_col, size.ws_row);
  return choice;
}

// --terminal sixel or kitty where there is no terminal to hold: each
// picture's screen once on standard output, in blocks that make it 4:3 (a
// viewer for the stream, or a file to show later with cat).
int WriteTerminalPictures(std::vector<LoadedPicture>& pictures, const ShowRequest& request,
                          const Interrupts& interrupts, const ModeFacts& mode, int scale, TerminalWish wish,
                          bool any_failed) {
  for (LoadedPicture& picture : pictures) {
    const Result<VideoAdapter> drawn = DrawPicture(picture, request, interrupts, mode);
    if (!drawn) {
      any_failed = true;
      continue;
    }
    IndexedImage image = ImageOfScreen(*drawn);
    image.colors = MonitorColors(*drawn, request.settings.tint);
    BlockFactors block = SquarestBlockFactors(image.width, image.height);
    block = {block.x * std::max(scale, 1), block.y * std::max(scale, 1)};
    const std::string bytes = wish == TerminalWish::kitty ? KittyImage(image, block) + "\n" : SixelImage(image, block);
    OutputFile out;
    AdoptOutputStream(STDOUT_FILENO, interrupts.signal_fd, out);
    if (!WriteOutputFile(out, bytes.data(), bytes.size())) {
      if (out.failure.interrupted) EndByPendingTermination(interrupts);
      EndIfReaderWentAway(out.failure);
      Say("cannot write to standard output: " + DescribeFailure(out.failure));
      return kExitFailed;
    }
  }
  return any_failed ? kExitFailed : 0;
}

// The studio's end with the failures said before it began.
RunEnd WithEarlierFailures(RunEnd end, bool any_failed) {
  if (any_failed && end.signal_number == 0 && end.exit_status == 0) end.exit_status = kExitFailed;
  return end;
}

// The studio in a window; nothing, with the reason in `why_not`, where no
// window can be opened.
std::optional<RunEnd> StudioInWindow(std::vector<LoadedPicture>& pictures, const ShowRequest& request,
                                     const Interrupts& interrupts, std::span<const ModeFacts* const> modes,
                                     std::string& why_not) {
  const Screen shown_first = pictures.empty() ? kOriginalScreen : modes.front()->screen;
  WindowHandle window = PrepareWindow(why_not, &FactsOf(shown_first));
  if (window == nullptr) return std::nullopt;
  WindowSurface surface(std::move(window));
  surface.SetScaling(request.settings.scaling);
  surface.SetCrt(request.settings.crt);
  const Result<RunEnd> end = RunStudio(pictures, request, interrupts, modes, surface);
  if (!end) {
    why_not = end.why();
    return std::nullopt;
  }
  return *end;
}

// The studio in the terminal on standard input and output; the terminal is
// given back on every way out.
RunEnd StudioInTerminal(std::vector<LoadedPicture>& pictures, const ShowRequest& request, const Interrupts& interrupts,
                        std::span<const ModeFacts* const> modes, const TerminalChoice& terminal) {
  try {
    TerminalSurface surface(STDIN_FILENO, STDOUT_FILENO, terminal, interrupts);
    const Result<RunEnd> end = RunStudio(pictures, request, interrupts, modes, surface);
    return end ? *end : RunEnd{kExitFailed, 0};
  } catch (const std::bad_alloc&) {
    // The terminal is given back as the surface goes, before this is said.
    SayHostLine("not enough memory to go on");
    return RunEnd{kExitFailed, 0};
  }
}

void DropUnread(std::vector<LoadedPicture>& pictures) {
  std::erase_if(pictures, [](const LoadedPicture& picture) { return !picture.load_failure.empty(); });
}

// A picture given alone brings the other pictures of its folder, as image
// viewers do when a file manager opens one: after it in name order, then
// round to those before it, so that Left and Right step through the folder.
// They are looked at only when first shown; what cannot be read in the
// folder is not said (it was not asked for).
void BringItsFolder(std::vector<LoadedPicture>& pictures) {
  if (pictures.size() != 1 || pictures.front().argument == "-" || !pictures.front().load_failure.empty()) return;
  const LoadedPicture& given = pictures.front();
  struct stat given_facts {};
  if (stat(given.argument.c_str(), &given_facts) != 0 || !S_ISREG(given_facts.st_mode)) return;
  const std::filesystem::path path(given.argument);
  const bool here = !path.has_parent_path();
  const std::string folder = here ? "." : path.parent_path().string();
  const PictureArguments found = ExpandPictureArguments({folder}, false, [](const std::string&) {});
  const auto is_given = [&](const std::string& other) {
    struct stat facts {};
    return stat(other.c_str(), &facts) == 0 && facts.st_dev == given_facts.st_dev && facts.st_ino == given_facts.st_ino;
  };
  const auto at = std::find_if(found.pictures.begin(), found.pictures.end(), is_given);
  if (at == found.pictures.end()) return;
  std::vector<std::string> others(at + 1, found.pictures.end());
  others.insert(others.end(), found.pictures.begin(), at);
  // Taken before the list grows, which moves the picture given.
  const int signal_fd = given.signal_fd;
  const Treatment treatment = given.treatment;
  for (const std::string& other : others) {
    LoadedPicture picture;
    picture.argument = here && other.starts_with("./") ? other.substr(2) : other;
    picture.name = picture.argument;
    picture.signal_fd = signal_fd;
    picture.treatment = treatment;
    picture.beside_given = true;
    picture.looked_at = false;
    pictures.push_back(std::move(picture));
  }
}

}  // namespace

ShowRequest RequestOf(const CommandLine& line, const MachineSettings& settings) {
  ShowRequest request{settings, line.look, line.background, line.treatment};
  request.treatment.full_decoding = line.full_decoding;
  return request;
}

std::vector<LoadedPicture> LoadPictures(const CommandLine& line, const ShowRequest& request,
                                        const Interrupts& interrupts, bool& any_failed) {
  std::vector<LoadedPicture> pictures;
  for (const std::string& argument : line.pictures) {
    LoadedPicture picture;
    picture.argument = argument;
    picture.signal_fd = interrupts.signal_fd;
    picture.treatment = request.treatment;
    if (const Result<Done> loaded = LoadPicture(picture); !loaded) {
      SayAbout(picture.name, loaded.why());
      picture.load_failure = loaded.why();
      any_failed = true;
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

RunEnd ShowPictures(const CommandLine& line, const ShowRequest& request, const Interrupts& interrupts,
                    std::span<const ModeFacts* const> modes, bool any_failed) {
  const ModeFacts& mode = *modes.front();
  std::vector<LoadedPicture> pictures = LoadPictures(line, request, interrupts, any_failed);
  const MachineSettings& settings = request.settings;
  std::string why_no_window = "RETROVIEW_DISPLAY is none";
  const bool terminal_asked = line.terminal == TerminalWish::sixel || line.terminal == TerminalWish::kitty;
  // The studios alone step through the folder of a picture given alone;
  // what is drawn without them is what was given.
  const auto without_its_folder = [&pictures] {
    std::erase_if(pictures, [](const LoadedPicture& picture) { return picture.beside_given; });
  };
  if (settings.display == DisplayKind::window && !terminal_asked) {
    BringItsFolder(pictures);
    if (const std::optional<RunEnd> end = StudioInWindow(pictures, request, interrupts, modes, why_no_window))
      return WithEarlierFailures(*end, any_failed);
    without_its_folder();
  }
  if (!pictures.empty()) {
    const std::optional<TerminalChoice> terminal = TerminalToDrawOn(line.terminal);
    if (terminal && terminal->graphics != TerminalGraphics::none) {
      BringItsFolder(pictures);
      return WithEarlierFailures(StudioInTerminal(pictures, request, interrupts, modes, *terminal), any_failed);
    }
    // A terminal of text alone shows the text modes: text art in them (in
    // the VGA's unless -m said which), or any picture where -m asked for one.
    const bool any_art = std::any_of(pictures.begin(), pictures.end(),
                                     [](const LoadedPicture& picture) { return picture.text_art != nullptr; });
    if (terminal && (modes.front()->road == Road::text || (any_art && line.modes.empty()))) {
      const ModeFacts* const vga_text[] = {FindMode("vga-text")};
      BringItsFolder(pictures);
      return WithEarlierFailures(StudioInTerminal(pictures, request, interrupts,
                                                  modes.front()->road == Road::text ? modes : vga_text, *terminal),
                                 any_failed);
    }
    if (terminal_asked) {
      DropUnread(pictures);
      return {WriteTerminalPictures(pictures, request, interrupts, mode, line.scale, line.terminal, any_failed), 0};
    }
  }
  if (line.studio && line.pictures.empty()) {
    Say("the studio cannot be opened (" + why_no_window + ")");
    return {kExitFailed, 0};
  }
  DropUnread(pictures);
  if (pictures.empty()) return {kExitFailed, 0};  // each was named already
  if (settings.screenshot_path.empty()) {
    Say("no window can be opened (" + why_no_window +
        "); set RETROVIEW_SCREENSHOT=picture.png to draw the screen into a file, or write it with -o");
    return {kExitFailed, 0};
  }
  return {DrawHeadless(pictures, request, interrupts, mode, line.scale, any_failed), 0};
}

}  // namespace retroview

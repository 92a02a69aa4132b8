#include "cli/command_line.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "capture/kitty_graphics.h"
#include "capture/screenshot.h"
#include "capture/sixel.h"
#include "cli/batch.h"
#include "cli/options.h"
#include "cli/picture_list.h"
#include "io/exit_status.h"
#include "io/host_line.h"
#include "io/output_file.h"
#include "io/same_file.h"
#include "io/shown_text.h"
#include "pc/host/monitor_colors.h"
#include "pc/host/sample_folder.h"
#include "pc/host/settings.h"
#include "show/draw_in_mode.h"
#include "show/load_picture.h"
#include "studio/studio.h"
#include "studio/terminal/terminal_studio.h"

#ifndef RETROVIEW_VERSION
#define RETROVIEW_VERSION "unknown"
#endif

namespace retroview {
namespace {

void Say(std::string_view line) { WriteHostLine(STDERR_FILENO, "retroview: " + std::string(line)); }

void SayAbout(const std::string& name, std::string_view what) { Say(ShownText(name) + ": " + std::string(what)); }

// The environment's settings, with the command line's options over them.
MachineSettings SettingsOf(const CommandLine& line) {
  return ReadMachineSettings(
      [&line](const char* name) -> const char* {
        const std::string_view variable = name;
        if (variable == "RETROVIEW_ADAPTER" && line.adapter) return line.adapter->c_str();
        if (variable == "RETROVIEW_MONITOR" && line.monitor) return line.monitor->c_str();
        if (variable == "RETROVIEW_SCALING" && line.scaling) return line.scaling->c_str();
        if (variable == "RETROVIEW_CRT" && line.crt) return line.crt->c_str();
        return std::getenv(name);
      },
      [](const std::string& warning) { WriteHostLine(STDERR_FILENO, ShownText(warning)); });
}

// What a newcomer should see first: the richest mode the adapter has.
const ModeFacts* RichestMode(AdapterKind adapter) {
  switch (adapter) {
    case AdapterKind::vga:
      return FindMode("vga256");
    case AdapterKind::ega:
      return FindMode("ega");
    case AdapterKind::cga:
      return FindMode("cga");
    case AdapterKind::hercules:
      return FindMode("hercules");
    case AdapterKind::none:
      break;
  }
  return nullptr;
}

// The picture's screen in the mode; why not is said on standard error.
Result<VideoAdapter> DrawPicture(LoadedPicture& picture, const MachineSettings& settings, const Interrupts& interrupts,
                                 const ModeFacts& mode, const PictureLook& look, int background) {
  const Result<PictureSource> source = SourceForScreen(picture, FactsOf(mode.screen));
  Result<VideoAdapter> drawn = source ? DrawInMode(settings, interrupts, *source, mode, look, background, EveryCore())
                                      : Result<VideoAdapter>(Failure{source.why()});
  if (!drawn) SayAbout(picture.name, drawn.why());
  return drawn;
}

// Every picture drawn without a window; the screen drawn last is the
// screenshot.
int DrawHeadless(std::vector<LoadedPicture>& pictures, const MachineSettings& settings, const Interrupts& interrupts,
                 const ModeFacts& mode, const PictureLook& look, int background, int scale, bool any_failed) {
  std::optional<VideoAdapter> last;
  for (LoadedPicture& picture : pictures)
    if (Result<VideoAdapter> drawn = DrawPicture(picture, settings, interrupts, mode, look, background))
      last = std::move(*drawn);
    else
      any_failed = true;
  if (last) {
    std::string error;
    if (!WriteScreenshot(*last, settings.screenshot_path, interrupts.signal_fd, error,
                         scale != 0 ? scale : settings.screenshot_scale)) {
      // A write that waited for a FIFO or a pipe gave up for a signal: the
      // run ends by it, as anywhere else.
      if (const int signal_number = TakePendingTermination(interrupts); signal_number != 0) EndBySignal(signal_number);
      Say("cannot write the screenshot " + ShownText(settings.screenshot_path) + ": " + error);
      any_failed = true;
    }
  }
  return any_failed ? kExitFailed : 0;
}

// The picture the screenshot would be written over (the same file), if any:
// it replaces the file whole, so a picture named by it would be lost. Standard
// input counts where it is redirected from a file.
std::optional<std::string> PictureUnderScreenshot(const std::string& screenshot,
                                                  const std::vector<std::string>& pictures) {
  const FileIdentity shot = IdentityOf(screenshot);
  for (const std::string& picture : pictures) {
    if (picture != "-") {
      if (SameFile(shot, IdentityOf(picture))) return picture;
    } else if (const std::optional<FileIdentity> input = IdentityOfOpenFile(STDIN_FILENO)) {
      if (SameFile(shot, *input)) return "(standard input)";
    }
  }
  return std::nullopt;
}

// How long a terminal may take to answer what it can draw. Every terminal
// answers the last question at once; over a slow link it takes a while.
constexpr std::chrono::milliseconds kTerminalPatience{1000};

bool IsRegularFile(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// A picture given alone brings the other pictures of its folder, as image
// viewers do when a file manager opens one: after it in name order, then
// round to those before it, so that Left and Right step through the folder.
// They are looked at only when first shown; what cannot be read in the
// folder is not said (it was not asked for).
void BringItsFolder(std::vector<LoadedPicture>& pictures) {
  const LoadedPicture& given = pictures.front();
  const std::filesystem::path path(given.argument);
  const bool here = !path.has_parent_path();
  const std::string folder = here ? "." : path.parent_path().string();
  const PictureArguments found = ExpandPictureArguments({folder}, false, [](const std::string&) {});
  struct stat given_facts {};
  if (stat(given.argument.c_str(), &given_facts) != 0) return;
  const auto is_given = [&](const std::string& other) {
    struct stat facts {};
    return stat(other.c_str(), &facts) == 0 && facts.st_dev == given_facts.st_dev && facts.st_ino == given_facts.st_ino;
  };
  const auto at = std::find_if(found.pictures.begin(), found.pictures.end(), is_given);
  if (at == found.pictures.end()) return;
  std::vector<std::string> others(at + 1, found.pictures.end());
  others.insert(others.end(), found.pictures.begin(), at);
  for (const std::string& other : others) {
    LoadedPicture picture;
    picture.argument = here && other.starts_with("./") ? other.substr(2) : other;
    picture.name = picture.argument;
    picture.signal_fd = given.signal_fd;
    picture.treatment = given.treatment;
    picture.beside_given = true;
    picture.looked_at = false;
    pictures.push_back(std::move(picture));
  }
}

// The terminal to run the studio in, where the user's wish and the terminal
// allow: standard input and output both a terminal that draws pictures.
std::optional<TerminalChoice> TerminalToDrawOn(TerminalWish wish) {
  if (wish == TerminalWish::none || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return std::nullopt;
  const TerminalAnswers answers = ProbeTerminal(STDIN_FILENO, STDOUT_FILENO, kTerminalPatience);
  TerminalChoice choice;
  choice.graphics = wish == TerminalWish::sixel   ? TerminalGraphics::sixel
                    : wish == TerminalWish::kitty ? TerminalGraphics::kitty
                                                  : ChosenGraphics(answers);
  if (choice.graphics == TerminalGraphics::none) return std::nullopt;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) choice.cell = CellSizeOf(answers, size.ws_col, size.ws_row);
  return choice;
}

// --terminal sixel or kitty where there is no terminal to hold: each
// picture's screen once on standard output, in blocks that make it 4:3 (a
// viewer for the stream, or a file to show later with cat).
int WriteTerminalPictures(std::vector<LoadedPicture>& pictures, const MachineSettings& settings,
                          const Interrupts& interrupts, const ModeFacts& mode, const PictureLook& look, int background,
                          int scale, TerminalWish wish, bool any_failed) {
  for (LoadedPicture& picture : pictures) {
    const Result<VideoAdapter> drawn = DrawPicture(picture, settings, interrupts, mode, look, background);
    if (!drawn) {
      any_failed = true;
      continue;
    }
    IndexedImage image = ImageOfScreen(*drawn);
    image.colors = MonitorColors(*drawn, settings.tint);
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

}  // namespace

RunEnd RunCommandLine(const std::vector<std::string>& arguments, const Interrupts& interrupts) {
  CommandLine line;
  try {
    line = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    Say(error.message + " (try 'retroview --help')");
    return {kExitUsage, 0};
  }
  if (line.help) {
    const std::string help = HelpText(SampleFolder());
    WriteHostLine(STDOUT_FILENO, std::string_view(help).substr(0, help.size() - 1));
    return {0, 0};
  }
  if (line.completion) {
    const std::string words = CompletionWords(CommandLineOptions(), *line.completion);
    if (!words.empty()) WriteHostLine(STDOUT_FILENO, std::string_view(words).substr(0, words.size() - 1));
    return {0, 0};
  }
  if (line.version) {
    WriteHostLine(STDOUT_FILENO, "retroview " RETROVIEW_VERSION);
    return {0, 0};
  }
  const MachineSettings settings = SettingsOf(line);
  if (settings.adapter == AdapterKind::none) {
    Say("the machine has no graphics adapter (RETROVIEW_ADAPTER or --adapter is none), so no mode can be shown");
    return {kExitFailed, 0};
  }
  // The modes asked for, or the richest the adapter has; the first is shown.
  const std::vector<const ModeFacts*> modes =
      line.modes.empty() ? std::vector<const ModeFacts*>{RichestMode(settings.adapter)} : line.modes;
  const ModeFacts& mode = *modes.front();
  const PictureArguments expanded =
      ExpandPictureArguments(line.pictures, line.recursive, [](const std::string& text) { Say(text); });
  // Each folder that held no picture was named already.
  if (!line.pictures.empty() && expanded.pictures.empty()) return {kExitFailed, 0};
  const bool one_file_given = line.pictures.size() == 1 && line.pictures[0] != "-" && IsRegularFile(line.pictures[0]);
  line.pictures = expanded.pictures;
  if (!line.output && !settings.screenshot_path.empty())
    if (const std::optional<std::string> picture = PictureUnderScreenshot(settings.screenshot_path, line.pictures)) {
      Say("the screenshot " + ShownText(settings.screenshot_path) +
          " (RETROVIEW_SCREENSHOT) would be written over the picture " + ShownText(*picture) +
          " (they are the same file); name another file (try 'retroview --help')");
      return {kExitUsage, 0};
    }
  if (line.output) {
    RunEnd end = RunBatch(line, expanded.subfolders, settings, interrupts, modes);
    if (expanded.any_failed && end.exit_status == 0) end.exit_status = kExitFailed;
    return end;
  }

  Treatment treatment = line.treatment;
  treatment.full_decoding = line.full_decoding;
  try {
    bool any_failed = expanded.any_failed;
    std::vector<LoadedPicture> pictures;
    for (const std::string& argument : line.pictures) {
      LoadedPicture picture;
      picture.argument = argument;
      picture.signal_fd = interrupts.signal_fd;
      picture.treatment = treatment;
      if (const Result<Done> loaded = LoadPicture(picture); !loaded) {
        SayAbout(picture.name, loaded.why());
        picture.load_failure = loaded.why();
        any_failed = true;
      }
      pictures.push_back(std::move(picture));
    }
    // The studios alone step through the folder; what is drawn without them
    // is what was given.
    const bool bring_folder = one_file_given && pictures.size() == 1 && pictures[0].load_failure.empty();
    std::string why_no_window = "RETROVIEW_DISPLAY is none";
    const bool terminal_asked = line.terminal == TerminalWish::sixel || line.terminal == TerminalWish::kitty;
    if (settings.display == DisplayKind::window && !terminal_asked) {
      if (bring_folder) BringItsFolder(pictures);
      if (const std::optional<RunEnd> end = RunStudio(pictures, settings, interrupts, modes, line.look, line.background,
                                                      treatment, any_failed, why_no_window))
        return *end;
      std::erase_if(pictures, [](const LoadedPicture& picture) { return picture.beside_given; });
    }
    if (!pictures.empty()) {
      if (const std::optional<TerminalChoice> terminal = TerminalToDrawOn(line.terminal)) {
        if (bring_folder) BringItsFolder(pictures);
        return RunTerminalStudio(pictures, settings, interrupts, modes, line.look, line.background, treatment,
                                 any_failed, *terminal);
      }
      if (terminal_asked) {
        std::erase_if(pictures, [](const LoadedPicture& picture) { return !picture.load_failure.empty(); });
        return {WriteTerminalPictures(pictures, settings, interrupts, mode, line.look, line.background, line.scale,
                                      line.terminal, any_failed),
                0};
      }
    }
    if (line.studio && line.pictures.empty()) {
      Say("the studio cannot be opened (" + why_no_window + ")");
      return {kExitFailed, 0};
    }
    std::erase_if(pictures, [](const LoadedPicture& picture) { return !picture.load_failure.empty(); });
    if (pictures.empty()) return {kExitFailed, 0};  // each was named already
    if (settings.screenshot_path.empty()) {
      Say("no window can be opened (" + why_no_window +
          "); set RETROVIEW_SCREENSHOT=picture.png to draw the screen into a file, or write it with -o");
      return {kExitFailed, 0};
    }
    return {DrawHeadless(pictures, settings, interrupts, mode, line.look, line.background, line.scale, any_failed), 0};
  } catch (const RunEnd& end) {
    return end;
  }
}

}  // namespace retroview

/*
 * Turns the program's arguments into one finished run and its RunEnd. Parsing comes first, then
 * the questions that need no machine, then the settings, the font, the modes and the list of
 * pictures; each step can end the run early with its own message and status. What is left goes to
 * RunBatch where an output was named, and otherwise to ShowPictures. The parsed line is shared by
 * all steps and is changed on the way: its pictures are replaced by the expanded list before
 * either front end sees it.
 */
#include "cli/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "cli/batch.h"
#include "cli/front_ends.h"
#include "cli/options.h"
#include "cli/picture_list.h"
#include "io/exit_status.h"
#include "io/host_line.h"
#include "io/same_file.h"
#include "io/shown_text.h"
#include "pc/host/sample_folder.h"
#include "pc/host/settings.h"
#include "show/text_fonts.h"

#ifndef RETROVIEW_VERSION
#define RETROVIEW_VERSION "unknown"
#endif

namespace retroview {
namespace {

void Say(std::string_view line) { SayHostLine(line); }

// The environment's settings, with the command line's options over them.
MachineSettings SettingsOf(const CommandLine& line) {
  return ReadMachineSettings(
      [&line](const char* name) -> const char* {
        // As a string_view the name is compared by its text; comparing the two char pointers would
        // compare addresses.
        const std::string_view variable = name;
        if (variable == "RETROVIEW_ADAPTER" && line.adapter) return line.adapter->c_str();
        if (variable == "RETROVIEW_MONITOR" && line.monitor) return line.monitor->c_str();
        if (variable == "RETROVIEW_SCALING" && line.scaling) return line.scaling->c_str();
        if (variable == "RETROVIEW_CRT" && line.crt) return line.crt->c_str();
        // Reached for a variable with no option given and for those that have no option here, so
        // an option hides only its own variable.
        return std::getenv(name);
      },
      [](const std::string& warning) { WriteHostLine(STDERR_FILENO, ShownText(warning)); });
}

// The picture the screenshot would be written over (the same file), if any:
// it replaces the file whole, so a picture named by it would be lost. Standard
// input counts where it is redirected from a file.
std::optional<std::string> PictureUnderScreenshot(const std::string& screenshot,
                                                  const std::vector<std::string>& pictures) {
  const FileIdentity shot = IdentityOf(screenshot);
  // The first match in list order is the one named in the message.
  for (const std::string& picture : pictures) {
    if (picture != "-") {
      if (SameFile(shot, IdentityOf(picture))) return picture;
    } else if (const std::optional<FileIdentity> input = IdentityOfOpenFile(STDIN_FILENO)) {
      if (SameFile(shot, *input)) return "(standard input)";
    }
  }
  return std::nullopt;
}

// --help, --completion and --version: the answer, where the line asks one.
std::optional<RunEnd> AnswerQuestion(const CommandLine& line) {
  if (line.help) {
    const std::string help = HelpText(SampleFolder());
    // The text's last character is left off, as WriteHostLine is given a line without its end.
    WriteHostLine(STDOUT_FILENO, std::string_view(help).substr(0, help.size() - 1));
    return RunEnd{0, 0};
  }
  if (line.completion) {
    const std::string words = CompletionWords(CommandLineOptions(), *line.completion);
    // Without the check, an empty answer would make size() - 1 wrap round to the largest size_t.
    if (!words.empty()) WriteHostLine(STDOUT_FILENO, std::string_view(words).substr(0, words.size() - 1));
    return RunEnd{0, 0};
  }
  if (line.version) {
    WriteHostLine(STDOUT_FILENO, "retroview " RETROVIEW_VERSION);
    return RunEnd{0, 0};
  }
  return std::nullopt;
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
  if (const std::optional<RunEnd> answered = AnswerQuestion(line)) return *answered;
  // Read only after the questions, so that --help and --version answer without warnings about the
  // environment.
  MachineSettings settings = SettingsOf(line);
  if (line.font) {
    const Result<std::shared_ptr<const CharacterGenerator>> fonts = CharacterGeneratorWith(*line.font);
    if (!fonts) {
      Say("--font " + ShownText(*line.font) + ": " + fonts.why());
      return {kExitFailed, 0};
    }
    settings.character_generator = *fonts;
  }
  // Has to come before RichestModeOf, which is asked for a mode of this adapter.
  if (settings.adapter == AdapterKind::none) {
    Say("the machine has no graphics adapter (RETROVIEW_ADAPTER or --adapter is none), so no mode can be shown");
    return {kExitFailed, 0};
  }
  // The modes asked for, or the richest the adapter has; the first is shown.
  const std::vector<const ModeFacts*> modes =
      line.modes.empty() ? std::vector<const ModeFacts*>{RichestModeOf(settings.adapter)} : line.modes;
  // Expanded before the screenshot is compared, so that a picture found inside a folder is
  // protected as well as one named outright.
  const PictureArguments expanded =
      ExpandPictureArguments(line.pictures, line.recursive, [](const std::string& text) { Say(text); });
  // Each folder that held no picture was named already.
  if (!line.pictures.empty() && expanded.pictures.empty()) return {kExitFailed, 0};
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
    // Only a 0 is raised to a failure: a 2 for a bad output plan stays 2.
    if (expanded.any_failed && end.exit_status == 0) end.exit_status = kExitFailed;
    return end;
  }
  try {
    return ShowPictures(line, RequestOf(line, settings), interrupts, modes, expanded.any_failed);
  } catch (const RunEnd& end) {
    // A RunEnd thrown while pictures are shown becomes the plain return value, so the caller has
    // one way to learn how the run ended.
    return end;
  }
}

}  // namespace retroview

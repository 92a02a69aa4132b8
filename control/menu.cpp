/*
 * Puts the dialogue's two questions on the emulated console: the picture's file name, stored in
 * viewer.image, and the display mode, returned as a ModeChoice. No display mode is set here.
 */
#include "control/menu.h"

#include <array>
#include <string_view>

#include "control/mode_choice.h"

namespace retroview {
namespace {

constexpr std::array<std::string_view, 4> kMenuHead = {
    "Bitte w\u00e4hlen Sie den Grafikmodus",
    "================================",
    "",
    "",
};
constexpr std::array<std::string_view, 3> kMenuFoot = {
    "",
    "(jede andere Taste) - AUTODETECT",
    "",
};

}  // namespace

void AskFileName(Viewer& viewer) {
  Console& console = viewer.pc.console;
  ConsoleWrite(console, "Name des RGB-Files : ");
  const std::string line = ConsoleReadLine(console);
  // A longer line is cut to the limit without a word; an empty line leaves an empty name.
  viewer.image.ImageFile = std::string(Utf8Prefix(line, kMaxFileNameChars));
  ConsoleWriteLine(console);
}

ModeChoice ChooseDisplayMode(Viewer& viewer) {
  Console& console = viewer.pc.console;
  ConsoleClearScreen(console);
  for (std::string_view line : kMenuHead) ConsoleWriteLine(console, line);
  // The modes the menu offers, in the order of their keys.
  for (char key = '1'; key <= '9'; ++key)
    if (const ModeFacts* mode = ModeOfKey(key)) ConsoleWriteLine(console, mode->menu_line);
  for (std::string_view line : kMenuFoot) ConsoleWriteLine(console, line);
  ConsoleWrite(console, "Nr.: ");
  uint8_t key = ConsoleReadKey(console);
  if (key == 0) key = ConsoleReadKey(console);  // an extended key: its second code
  ConsoleWriteLine(console);
  ConsoleWriteLine(console);
  // The second code of an extended key is looked up like a typed character: F1 sends 0, then 59,
  // which is taken as ';'.
  if (const ModeFacts* mode = ModeOfKey(static_cast<char>(key))) return ChoiceOfMode(*mode);
  int16_t driver = 0, mode = 0;
  DetectGraph(viewer.graph, viewer.pc, driver, mode);
  // The detected numbers go on unchecked: a driver of -2, no adapter, becomes the DriverCode, and
  // OpenDisplay then skips InitGraph.
  return DetectedChoice(driver, mode);
}

}  // namespace retroview

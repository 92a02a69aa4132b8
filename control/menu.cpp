#include "control/menu.h"

#include <array>
#include <string_view>

#include "control/mode_choice.h"

namespace retroview {
namespace {

constexpr std::array<std::string_view, 14> kMenuLines = {
    "Bitte w\u00e4hlen Sie den Grafikmodus",
    "================================",
    "",
    "",
    "(1) - Hercules  720x348    2 Farben",
    "(2) - CGA       640x200    2 Farben",
    "(3) - EGA       640x350   16 Farben    #1",
    "(4) - EGA       640x350   16 Farben    #2",
    "(5) - VGA       640x480   16 Farben    #1",
    "(6) - VGA       640x480   16 Farben    #2",
    "(7) - VGA       320x200  256 Farben",
    "",
    "(jede andere Taste) - AUTODETECT",
    "",
};

}  // namespace

void AskFileName(Viewer& viewer) {
  Console& console = viewer.pc.console;
  ConsoleWrite(console, "Name des RGB-Files : ");
  const std::string line = ConsoleReadLine(console);
  viewer.image.ImageFile = std::string(Utf8Prefix(line, kMaxFileNameChars));
  ConsoleWriteLine(console);
}

ModeChoice ChooseDisplayMode(Viewer& viewer) {
  Console& console = viewer.pc.console;
  ConsoleClearScreen(console);
  for (std::string_view line : kMenuLines) ConsoleWriteLine(console, line);
  ConsoleWrite(console, "Nr.: ");
  uint8_t key = ConsoleReadKey(console);
  if (key == 0) key = ConsoleReadKey(console);  // an extended key: its second code
  ConsoleWriteLine(console);
  ConsoleWriteLine(console);
  if (const ModeFacts* mode = ModeOfKey(static_cast<char>(key))) return ChoiceOfMode(*mode);
  int16_t driver = 0, mode = 0;
  DetectGraph(viewer.graph, viewer.pc, driver, mode);
  return DetectedChoice(driver, mode);
}

}  // namespace retroview

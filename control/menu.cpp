#include "control/menu.h"

#include <array>
#include <string_view>

namespace retroview {
namespace {

struct MenuEntry {
  int16_t driver_code;
  int16_t mode_code;
};

// Keys "1" .. "7".
constexpr std::array<MenuEntry, 7> kModeTable = {{
    {kHercMonoDriver, 0},  // Hercules 720x348, dither
    {kCgaDriver, 4},       // CGA 640x200, dither
    {EgaPopularCode, 1},   // EGA 640x350, popularity palette
    {kEgaDriver, 1},       // EGA 640x350, channel stripes
    {VgaPopularCode, 2},   // VGA 640x480, popularity palette
    {kVgaDriver, 2},       // VGA 640x480, channel stripes
    {Vga256Code, 0},       // VGA 320x200, 256 colours
}};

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
  const std::string line = ConsoleReadLine(viewer.pc);
  viewer.image.ImageFile = std::string(Utf8Prefix(line, kMaxFileNameChars));
  ConsoleWriteLine(console);
}

void ChooseDisplayMode(Viewer& viewer) {
  Console& console = viewer.pc.console;
  ConsoleClearScreen(console);
  for (std::string_view line : kMenuLines) ConsoleWriteLine(console, line);
  ConsoleWrite(console, "Nr.: ");
  uint8_t key = ConsoleReadKey(viewer.pc);
  if (key == 0) key = ConsoleReadKey(viewer.pc);  // an extended key: its second code
  ConsoleWriteLine(console);
  ConsoleWriteLine(console);
  if (key >= '1' && key <= '7') {
    const MenuEntry& entry = kModeTable[key - '1'];
    viewer.DriverCode = entry.driver_code;
    viewer.ModeCode = entry.mode_code;
  } else {
    DetectGraph(viewer.graph, viewer.pc, viewer.DriverCode, viewer.ModeCode);
  }
}

}  // namespace retroview

#include "control/mode_choice.h"

#include <array>

namespace retroview {
namespace {

struct MenuCodes {
  int16_t driver_code;
  int16_t mode_code;
};

// In the order of kModes, keys "1" .. "7".
constexpr std::array<MenuCodes, kModes.size()> kMenuCodes = {{
    {kHercMonoDriver, 0},  // Hercules 720x348, dither
    {kCgaDriver, 4},       // CGA 640x200, dither
    {EgaPopularCode, 1},   // EGA 640x350, popularity palette
    {kEgaDriver, 1},       // EGA 640x350, channel stripes
    {VgaPopularCode, 2},   // VGA 640x480, popularity palette
    {kVgaDriver, 2},       // VGA 640x480, channel stripes
    {Vga256Code, 0},       // VGA 320x200, 256 colours
}};

}  // namespace

ModeChoice ChoiceOfMode(const ModeFacts& mode) {
  const MenuCodes& codes = kMenuCodes[static_cast<size_t>(&mode - kModes.data())];
  return {codes.driver_code, codes.mode_code, mode.road};
}

}  // namespace retroview

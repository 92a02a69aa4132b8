#pragma once
// The screens the emulated adapter can show. The numbers are the video BIOS
// mode numbers where the BIOS has one; the Hercules card has none (it is
// programmed directly), so it gets a number outside the BIOS's range.
#include <cstdint>
#include <string_view>

namespace retroview {

enum class VideoMode : uint8_t {
  text_80x25 = 0x03,
  cga_640x200 = 0x06,
  ega_640x350 = 0x10,
  vga_640x480 = 0x12,
  mcga_320x200 = 0x13,
  hercules_720x348 = 0x80,
};

struct ScreenFormat {
  VideoMode mode;
  int width_px;
  int height_px;
  int num_colours;          // 2, 16 or 256
  std::string_view title;   // as the monitor window names it
};

inline constexpr ScreenFormat kScreenFormats[] = {
    {VideoMode::hercules_720x348, 720, 348, 2, "Hercules 720x348, 2 colours"},
    {VideoMode::cga_640x200, 640, 200, 2, "CGA 640x200, 2 colours"},
    {VideoMode::ega_640x350, 640, 350, 16, "EGA 640x350, 16 colours"},
    {VideoMode::vga_640x480, 640, 480, 16, "VGA 640x480, 16 colours"},
    {VideoMode::mcga_320x200, 320, 200, 256, "VGA 320x200, 256 colours"},
};

// The format of a graphics mode; nullptr for text mode.
constexpr const ScreenFormat* FindScreenFormat(VideoMode mode) {
  for (const ScreenFormat& format : kScreenFormats)
    if (format.mode == mode) return &format;
  return nullptr;
}

}  // namespace retroview

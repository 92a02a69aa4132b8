#pragma once
// The emulated video adapter: plain memory that the monitors only look at.
//
//   memory            one colour number per pixel, row by row
//   palette_registers the sixteen 6-bit EGA colour values (sixteen-colour modes;
//                     on the VGA each names the DAC entry it shows)
//   dac               the 256 DAC entries, 6 bits a channel (mode 13h and the
//                     VGA's sixteen-colour mode)
//   screen_colours    what each colour number shows now, as 0xRRGGBB; refreshed
//                     whenever a register is written, so a frame is one look-up
//                     a pixel
#include <array>
#include <cstdint>
#include <vector>

#include "pc/hardware/video_mode.h"

namespace retroview {

struct DacEntry {
  uint8_t red = 0, green = 0, blue = 0;  // 0..63 each
};

struct VideoAdapter {
  VideoMode mode = VideoMode::text_80x25;
  int width_px = 0;
  int height_px = 0;
  int num_colors = 0;
  uint8_t color_mask = 0;  // the bits of a colour number the mode keeps
  std::vector<uint8_t> memory;
  std::array<uint8_t, 16> palette_registers{};
  std::array<DacEntry, 256> dac{};
  std::array<uint32_t, 256> screen_colors{};
  // Counts every change to what the screen shows (pixels, registers, mode
  // sets), so that a monitor can tell whether its last frame is still current.
  uint32_t writes = 0;
};

// The sixteen colour values the palette registers hold after a mode set.
inline constexpr std::array<uint8_t, 16> kDefaultPaletteRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                     56, 57, 58, 59, 60, 61, 62, 63};

// A 6-bit EGA colour value as RGB: bits 5/4/3 add a third of red/green/blue,
// bits 2/1/0 two thirds.
constexpr uint32_t EgaColorRgb(uint8_t value) {
  auto channel = [value](int third_bit, int two_thirds_bit) -> uint32_t {
    return 0x55u * ((value >> third_bit) & 1u) + 0xAAu * ((value >> two_thirds_bit) & 1u);
  };
  return channel(5, 2) << 16 | channel(4, 1) << 8 | channel(3, 0);
}

// A 6-bit DAC value widened to 8 bits so that 63 becomes 255.
constexpr uint8_t DacLevelTo8Bit(uint8_t level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

constexpr uint32_t DacEntryRgb(const DacEntry& e) {
  return uint32_t{DacLevelTo8Bit(e.red)} << 16 | uint32_t{DacLevelTo8Bit(e.green)} << 8 | DacLevelTo8Bit(e.blue);
}

// The DAC as a mode set leaves it.
std::array<DacEntry, 256> PowerOnDac(VideoMode mode);

constexpr bool InGraphicsMode(const VideoAdapter& adapter) { return adapter.mode != VideoMode::text_80x25; }

// Switches the adapter to a mode: the screen becomes all colour 0 and the
// registers take their power-on values.
void SetAdapterMode(VideoAdapter& adapter, VideoMode mode);

// How many columns and rows of a picture can reach the screen: pixels beyond
// them would be dropped, so drawing may skip them (their rows are still read).
struct PixelReach {
  int columns = 0;
  int rows = 0;
};
inline constexpr int kUnboundedReach = 1 << 30;
inline constexpr PixelReach kEveryPixel = {kUnboundedReach, kUnboundedReach};
inline constexpr PixelReach kNoPixel = {0, 0};

constexpr PixelReach ScreenReach(const VideoAdapter& adapter) { return {adapter.width_px, adapter.height_px}; }

// The one pixel write of the adapter; points off the screen are dropped.
inline void WritePixel(VideoAdapter& adapter, int x, int y, unsigned color) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(adapter.width_px) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(adapter.height_px)) {
    adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px) + static_cast<size_t>(x)] =
        static_cast<uint8_t>(color & adapter.color_mask);
    ++adapter.writes;
  }
}

void WritePaletteRegister(VideoAdapter& adapter, int index, uint8_t ega_value);
// Sets DAC entries first .. first + count - 1 from consecutive red, green,
// blue bytes; entries beyond 255 are left alone.
void WriteDacBlock(VideoAdapter& adapter, int first, int count, const uint8_t* rgb_triples);

}  // namespace retroview

#pragma once
// The emulated video adapter: plain memory that the monitors only look at.
//
//   memory            one colour number per pixel, row by row
//   palette_registers the sixteen 6-bit EGA colour values (sixteen-colour modes;
//                     in the 200-line modes read as RGBI, bit 4 the intensity;
//                     on the VGA each names the DAC entry it shows)
//   cga_mode_control, cga_color_select
//                     the CGA's registers at ports 3D8h and 3D9h, which give the
//                     four colours of modes 4 and 5
//   dac               the 256 DAC entries, 6 bits a channel (mode 13h, VESA
//                     101h and the VGA's sixteen-colour mode)
//   screen_colours    what each colour number shows now, as 0xRRGGBB; refreshed
//                     whenever a register is written, so a frame is one look-up
//                     a pixel
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/hardware/character_generator.h"
#include "pc/hardware/video_mode.h"
#include "render/adapter_colors.h"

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
  uint8_t cga_mode_control = 0;
  uint8_t cga_color_select = 0;
  std::array<DacEntry, 256> dac{};
  std::array<uint32_t, 256> screen_colors{};
  // The text modes a picture is shown in: the text buffer (a character code
  // and an attribute a cell, row by row, as at B800:0000), the fonts of the
  // character generator, and the attribute control's blink bit (off: bit 7
  // of an attribute is the background's intensity). `memory` holds the
  // cells as the character generator draws them, in the blink's on phase.
  std::vector<uint8_t> text_memory;
  std::shared_ptr<const CharacterGenerator> character_generator;
  bool bright_background = false;
  // Counts every change to what the screen shows (pixels, registers, mode
  // sets), so that a monitor can tell whether its last frame is still current.
  uint32_t writes = 0;
};

// The sixteen colour values the palette registers hold after a mode set.
inline constexpr std::array<uint8_t, 16> kDefaultPaletteRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                     56, 57, 58, 59, 60, 61, 62, 63};

// The palette registers after a mode set of a 200-line EGA mode: colour n
// shows RGBI colour n.
inline constexpr std::array<uint8_t, 16> kRgbiPaletteRegisters = {0,    1,    2,    3,    4,    5,    6,    7,
                                                                  0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

// A palette register's value on a 200-line mode's monitor: bits 2..0 the
// colour, bit 4 the intensity.
constexpr uint8_t RgbiOfRegister(uint8_t value) { return static_cast<uint8_t>((value & 7u) | ((value >> 1) & 8u)); }

// The CGA's ports for modes 4 and 5.
inline constexpr uint16_t kCgaModeControlPort = 0x3D8;
inline constexpr uint16_t kCgaColorSelectPort = 0x3D9;
// Mode control bit 2: the colour burst off, which in modes 4 and 5 gives the
// third palette (cyan, red, white).
inline constexpr uint8_t kCgaBurstOff = 0x04;

// The RGBI colours of colour numbers 0..3 in modes 4 and 5: colour 0 the
// background (colour select bits 3..0), 1..3 the palette that colour select
// bit 5 picks (or the burst-off palette), bit 4 their intensity.
constexpr std::array<uint8_t, 4> CgaFourColors(uint8_t mode_control, uint8_t color_select) {
  const uint8_t intensity = (color_select & 0x10) != 0 ? 8 : 0;
  const bool third = (mode_control & kCgaBurstOff) != 0;
  const bool palette1 = (color_select & 0x20) != 0;
  const uint8_t c1 = third || palette1 ? 3 : 2, c2 = third ? 4 : palette1 ? 5 : 4, c3 = third || palette1 ? 7 : 6;
  return {static_cast<uint8_t>(color_select & 0x0F), static_cast<uint8_t>(c1 | intensity),
          static_cast<uint8_t>(c2 | intensity), static_cast<uint8_t>(c3 | intensity)};
}

constexpr uint32_t DacEntryRgb(const DacEntry& e) {
  return uint32_t{DacLevelTo8Bit(e.red)} << 16 | uint32_t{DacLevelTo8Bit(e.green)} << 8 | DacLevelTo8Bit(e.blue);
}

// The DAC as a mode set leaves it.
std::array<DacEntry, 256> PowerOnDac(VideoMode mode);

constexpr bool InGraphicsMode(const VideoAdapter& adapter) { return adapter.mode != VideoMode::text_80x25; }

// The height of one screen of the adapter's mode: screens stacked into one
// taller (tall text art written whole) keep the pixels' shape of one.
inline int OneScreenHeight(const VideoAdapter& adapter) {
  const ScreenFacts* screen = FindScreenOfMode(adapter.mode);
  return screen != nullptr && screen->width_px == adapter.width_px && adapter.height_px > screen->height_px
             ? screen->height_px
             : adapter.height_px;
}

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

// A write to the text buffer of a text mode: cell `cell` (row * columns +
// column) := character, attribute, drawn at once. Cells off the screen, and
// every cell outside a text mode, are dropped.
void WriteTextCell(VideoAdapter& adapter, int cell, uint8_t character, uint8_t attribute);
// The attribute control's blink bit (INT 10h AX = 1003h): every cell drawn
// again as it now shows.
void SetBlink(VideoAdapter& adapter, bool blink);

// Whether a text mode with blink on holds a cell whose attribute blinks.
bool HasBlinkingCells(const VideoAdapter& adapter);
// The blinking cells drawn in the blink's lit half (as every write draws
// them) or in its dark half, their background alone, as the attribute
// control shows them every other 16 frames.
void DrawBlinkPhase(VideoAdapter& adapter, bool lit);

// An OUT to one of the CGA's registers; other ports are not the adapter's.
void WriteCgaRegister(VideoAdapter& adapter, uint16_t port, uint8_t value);
// Sets DAC entries first .. first + count - 1 from consecutive red, green,
// blue bytes; entries beyond 255 are left alone.
void WriteDacBlock(VideoAdapter& adapter, int first, int count, const uint8_t* rgb_triples);

}  // namespace retroview

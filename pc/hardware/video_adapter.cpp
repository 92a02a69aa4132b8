#include "pc/hardware/video_adapter.h"

#include "render/text/text_screen.h"

#include <algorithm>

namespace retroview {
namespace {

void RefreshScreenColors(VideoAdapter& adapter) {
  ++adapter.writes;
  adapter.screen_colors.fill(0);
  switch (adapter.num_colors) {
    case 2:
      adapter.screen_colors[1] = 0xFFFFFF;
      break;
    case 4: {
      const std::array<uint8_t, 4> rgbi = CgaFourColors(adapter.cga_mode_control, adapter.cga_color_select);
      for (int i = 0; i < 4; ++i) adapter.screen_colors[i] = RgbiColorRgb(rgbi[i]);
      break;
    }
    case 16:
      // The VGA's sixteen-colour mode reaches the monitor through the DAC as
      // well: a palette register names a DAC entry. The EGA's registers drive
      // the monitor's colour lines themselves, in the 200-line modes as RGBI.
      for (int i = 0; i < 16; ++i)
        adapter.screen_colors[i] =
            adapter.mode == VideoMode::vga_640x480 ? DacEntryRgb(adapter.dac[adapter.palette_registers[i]])
            : DrivesRgbiMonitor(adapter.mode)      ? RgbiColorRgb(RgbiOfRegister(adapter.palette_registers[i]))
                                                   : EgaColorRgb(adapter.palette_registers[i]);
      break;
    case 256:
      for (int i = 0; i < 256; ++i) adapter.screen_colors[i] = DacEntryRgb(adapter.dac[i]);
      break;
    default:
      break;
  }
}

}  // namespace

std::array<DacEntry, 256> PowerOnDac(VideoMode mode) {
  // After the sixteen-colour mode set the DAC's first 64 entries hold the 64
  // EGA colours, so that the registers' colour values show as on an EGA.
  // After mode 13h its first sixteen entries show the default colours; the
  // rest are black until a program loads them.
  std::array<DacEntry, 256> dac{};
  const bool sixteen = mode == VideoMode::vga_640x480;
  for (int i = 0; i < (sixteen ? 64 : 16); ++i) {
    const uint32_t rgb = EgaColorRgb(sixteen ? static_cast<uint8_t>(i) : kDefaultPaletteRegisters[i]);
    dac[i] = {static_cast<uint8_t>((rgb >> 18) & 63), static_cast<uint8_t>((rgb >> 10) & 63),
              static_cast<uint8_t>((rgb >> 2) & 63)};
  }
  return dac;
}

void SetAdapterMode(VideoAdapter& adapter, VideoMode mode) {
  const ScreenFacts* format = FindScreenOfMode(mode);
  adapter.mode = format != nullptr ? mode : VideoMode::text_80x25;
  adapter.width_px = format != nullptr ? format->width_px : 0;
  adapter.height_px = format != nullptr ? format->height_px : 0;
  adapter.num_colors = format != nullptr ? format->num_colors : 0;
  adapter.color_mask = static_cast<uint8_t>(adapter.num_colors - 1);
  adapter.memory.assign(static_cast<size_t>(adapter.width_px) * static_cast<size_t>(adapter.height_px), 0);
  adapter.palette_registers = DrivesRgbiMonitor(adapter.mode) ? kRgbiPaletteRegisters : kDefaultPaletteRegisters;
  // The BIOS's values for modes 4 and 5: colour on (burst off in mode 5),
  // palette 1 in high intensity on black.
  adapter.cga_mode_control = adapter.mode == VideoMode::cga_320x200_alt ? 0x2E : 0x2A;
  adapter.cga_color_select = 0x30;
  adapter.dac = PowerOnDac(adapter.mode);
  adapter.bright_background = false;
  const TextGeometry* text = FindTextGeometry(adapter.mode);
  adapter.text_memory.clear();
  // A mode set clears the text buffer to blanks in light grey on black.
  if (text != nullptr)
    for (int i = 0; i < text->columns * text->rows; ++i)
      adapter.text_memory.insert(adapter.text_memory.end(), {0x20, 0x07});
  RefreshScreenColors(adapter);
}

namespace {

// `blink_lit`: the blink's phase; in its dark half a blinking cell shows its
// background alone.
void DrawTextCell(VideoAdapter& adapter, const TextGeometry& text, int cell, bool blink_lit = true) {
  const uint8_t character = adapter.text_memory[static_cast<size_t>(2 * cell)];
  const uint8_t attribute = adapter.text_memory[static_cast<size_t>(2 * cell + 1)];
  const TextLook look{text.cell_width, adapter.bright_background};
  const uint8_t background = BackgroundOf(attribute, look);
  const uint8_t foreground = blink_lit || !Blinks(attribute, look) ? ForegroundOf(attribute) : background;
  const GlyphFont* font =
      adapter.character_generator ? adapter.character_generator->FontOfHeight(text.cell_height) : nullptr;
  const int left = cell % text.columns * text.cell_width, top = cell / text.columns * text.cell_height;
  for (int y = 0; y < text.cell_height; ++y)
    for (int x = 0; x < text.cell_width; ++x)
      adapter.memory[static_cast<size_t>(top + y) * static_cast<size_t>(adapter.width_px) +
                     static_cast<size_t>(left + x)] =
          font != nullptr && DotLit(*font, character, x, y) ? foreground : background;
  ++adapter.writes;
}

}  // namespace

void WriteTextCell(VideoAdapter& adapter, int cell, uint8_t character, uint8_t attribute) {
  const TextGeometry* text = FindTextGeometry(adapter.mode);
  if (text == nullptr || cell < 0 || cell >= text->columns * text->rows) return;
  adapter.text_memory[static_cast<size_t>(2 * cell)] = character;
  adapter.text_memory[static_cast<size_t>(2 * cell + 1)] = attribute;
  DrawTextCell(adapter, *text, cell);
}

void SetBlink(VideoAdapter& adapter, bool blink) {
  const TextGeometry* text = FindTextGeometry(adapter.mode);
  if (text == nullptr) return;
  adapter.bright_background = !blink;
  for (int cell = 0; cell < text->columns * text->rows; ++cell) DrawTextCell(adapter, *text, cell);
}

bool HasBlinkingCells(const VideoAdapter& adapter) {
  const TextGeometry* text = FindTextGeometry(adapter.mode);
  if (text == nullptr || adapter.bright_background) return false;
  for (size_t at = 1; at < adapter.text_memory.size(); at += 2)
    if (adapter.text_memory[at] & 0x80) return true;
  return false;
}

void DrawBlinkPhase(VideoAdapter& adapter, bool lit) {
  const TextGeometry* text = FindTextGeometry(adapter.mode);
  if (text == nullptr || adapter.bright_background) return;
  for (int cell = 0; cell < text->columns * text->rows; ++cell)
    if (adapter.text_memory[static_cast<size_t>(2 * cell + 1)] & 0x80) DrawTextCell(adapter, *text, cell, lit);
}

void WritePaletteRegister(VideoAdapter& adapter, int index, uint8_t ega_value) {
  if (index < 0 || index > 15) return;
  adapter.palette_registers[index] = ega_value & 63;
  RefreshScreenColors(adapter);
}

void WriteCgaRegister(VideoAdapter& adapter, uint16_t port, uint8_t value) {
  if (port == kCgaModeControlPort)
    adapter.cga_mode_control = value;
  else if (port == kCgaColorSelectPort)
    adapter.cga_color_select = value;
  else
    return;
  RefreshScreenColors(adapter);
}

void WriteDacBlock(VideoAdapter& adapter, int first, int count, const uint8_t* rgb_triples) {
  for (int i = 0; i < count; ++i) {
    const int entry = first + i;
    if (entry < 0 || entry > 255) continue;
    adapter.dac[entry] = {static_cast<uint8_t>(rgb_triples[3 * i] & 63),
                          static_cast<uint8_t>(rgb_triples[3 * i + 1] & 63),
                          static_cast<uint8_t>(rgb_triples[3 * i + 2] & 63)};
  }
  RefreshScreenColors(adapter);
}

}  // namespace retroview

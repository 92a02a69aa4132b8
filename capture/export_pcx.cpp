#include "capture/export_pcx.h"

#include <algorithm>
#include <stdexcept>

#include "capture/bit_plane.h"
#include "capture/byte_order.h"
#include "format/screens.h"

namespace retroview {
namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint8_t kPaletteFollows = 0x0C;

struct PcxLayout {
  int bits_per_pixel;  // per plane
  int planes;
  size_t line_bytes;  // per plane, even
};

PcxLayout LayoutFor(const VideoAdapter& adapter) {
  PcxLayout layout;
  layout.bits_per_pixel = adapter.num_colors > 16 ? 8 : adapter.num_colors == 4 ? 2 : 1;
  layout.planes = adapter.num_colors == 16 ? 4 : 1;
  const size_t bytes = layout.bits_per_pixel == 8   ? static_cast<size_t>(adapter.width_px)
                       : layout.bits_per_pixel == 2 ? TwoBitRowBytes(adapter.width_px)
                                                    : BitPlaneRowBytes(adapter.width_px);
  layout.line_bytes = bytes + bytes % 2;
  return layout;
}

void AppendRgb(std::vector<uint8_t>& bytes, uint32_t rgb) {
  bytes.push_back(static_cast<uint8_t>(rgb >> 16));
  bytes.push_back(static_cast<uint8_t>(rgb >> 8));
  bytes.push_back(static_cast<uint8_t>(rgb));
}

void AppendHeader(std::vector<uint8_t>& bytes, const VideoAdapter& adapter, const PcxLayout& layout) {
  const PcxResolution resolution = PcxResolutionOf(adapter.width_px, OneScreenHeight(adapter));
  bytes.push_back(0x0A);  // the format's mark
  bytes.push_back(5);     // version 5: may carry a 256-colour palette
  bytes.push_back(1);     // run-length encoded
  bytes.push_back(static_cast<uint8_t>(layout.bits_per_pixel));
  AppendLe16(bytes, 0);  // the window: left, top, right, bottom, inclusive
  AppendLe16(bytes, 0);
  AppendLe16(bytes, static_cast<uint16_t>(adapter.width_px - 1));
  AppendLe16(bytes, static_cast<uint16_t>(adapter.height_px - 1));
  AppendLe16(bytes, resolution.horizontal_dpi);
  AppendLe16(bytes, resolution.vertical_dpi);
  // The sixteen-entry palette: the colours shown, as many as the mode has,
  // black after them.
  for (int i = 0; i < 16; ++i) AppendRgb(bytes, i < adapter.num_colors ? adapter.screen_colors[i] : 0);
  bytes.push_back(0);  // reserved
  bytes.push_back(static_cast<uint8_t>(layout.planes));
  AppendLe16(bytes, static_cast<uint16_t>(layout.line_bytes));
  AppendLe16(bytes, 1);                                        // the palette is of colours, not greys
  AppendLe16(bytes, static_cast<uint16_t>(adapter.width_px));  // the screen it was made on
  AppendLe16(bytes, static_cast<uint16_t>(OneScreenHeight(adapter)));
  bytes.resize(kHeaderBytes, 0);
}

// A run is a count byte 0xC0 + 1..63, then the value; a single value below
// 0xC0 stands for itself. Runs stop at the end of a plane's line, so readers
// that decode plane by plane and those that decode whole lines agree.
void AppendRunLengthLine(std::vector<uint8_t>& bytes, const uint8_t* line, size_t size) {
  for (size_t i = 0; i < size;) {
    const uint8_t value = line[i];
    size_t run = 1;
    while (i + run < size && run < 63 && line[i + run] == value) ++run;
    if (run > 1 || value >= 0xC0) bytes.push_back(static_cast<uint8_t>(0xC0 | run));
    bytes.push_back(value);
    i += run;
  }
}

}  // namespace

PcxResolution PcxResolutionOf(int width_px, int height_px) {
  const PixelAspect aspect = ScreenPixelAspect(width_px, height_px);
  const uint32_t smaller = aspect.x < aspect.y ? aspect.x : aspect.y;
  const uint32_t times = (72 + smaller - 1) / smaller;
  return {static_cast<uint16_t>(aspect.x * times), static_cast<uint16_t>(aspect.y * times)};
}

std::vector<uint8_t> ScreenPcx(const VideoAdapter& adapter) {
  if (!InGraphicsMode(adapter) || adapter.width_px <= 0 || adapter.height_px <= 0)
    throw std::invalid_argument("no graphics screen to write as PCX");
  const PcxLayout layout = LayoutFor(adapter);
  std::vector<uint8_t> bytes;
  AppendHeader(bytes, adapter, layout);
  std::vector<uint8_t> line(layout.line_bytes, 0);
  for (int y = 0; y < adapter.height_px; ++y) {
    const uint8_t* colors = &adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px)];
    for (int plane = 0; plane < layout.planes; ++plane) {
      if (layout.bits_per_pixel == 8)
        std::copy(colors, colors + adapter.width_px, line.begin());
      else if (layout.bits_per_pixel == 2)
        PackTwoBitRow(colors, adapter.width_px, line.data());
      else
        PackBitPlaneRow(colors, adapter.width_px, plane, line.data());
      AppendRunLengthLine(bytes, line.data(), line.size());
    }
  }
  if (adapter.num_colors > 16) {
    bytes.push_back(kPaletteFollows);
    for (int i = 0; i < 256; ++i) AppendRgb(bytes, i < adapter.num_colors ? adapter.screen_colors[i] : 0);
  }
  return bytes;
}

}  // namespace retroview

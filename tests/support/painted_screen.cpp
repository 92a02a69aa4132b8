/*
 * Paints a known pattern into an adapter and works out the RGB its colour numbers should show. The
 * mode is set first, because its size and number of colours steer the rest. ShownColor takes the
 * stored register values but does the conversion to RGB itself.
 */
#include "support/painted_screen.h"

namespace retroview::testing {

int PatternColor(int x, int y) {
  if (y < 4) return 3 * y + 200;
  if (y < 40) return (x / 4 + y) % 256;
  // Unsigned, so that the products wrap instead of overflowing.
  const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  return static_cast<int>((h >> 7) % 256);
}

VideoAdapter PaintedScreen(VideoMode mode) {
  VideoAdapter adapter;
  SetAdapterMode(adapter, mode);
  for (int y = 0; y < adapter.height_px; ++y)
    for (int x = 0; x < adapter.width_px; ++x) WritePixel(adapter, x, y, static_cast<unsigned>(PatternColor(x, y)));
  if (adapter.num_colors == 16)
    for (int n = 0; n < 16; ++n) WritePaletteRegister(adapter, n, static_cast<uint8_t>(63 - n));
  if (adapter.num_colors == 256) {
    std::array<uint8_t, 768> dac{};
    for (int n = 0; n < 256; ++n) {
      dac[3 * n] = static_cast<uint8_t>(n % 64);
      dac[3 * n + 1] = static_cast<uint8_t>(63 - n / 4);
      dac[3 * n + 2] = static_cast<uint8_t>(n * 7 % 64);
    }
    WriteDacBlock(adapter, 0, 256, dac.data());
  }
  return adapter;
}

Rgb ShownColor(const VideoAdapter& adapter, int n) {
  auto byte = [](int v) { return static_cast<uint8_t>(v); };
  if (adapter.num_colors == 2) return n == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  if (adapter.num_colors == 16) {
    const int v = adapter.palette_registers[n];
    // One bit adds 85, the other 170: register value 20 has bits 4 and 2 set, which gives red 170,
    // green 85, blue 0.
    auto thirds = [v](int third_bit, int two_thirds_bit) {
      return 85 * ((v >> third_bit & 1) + 2 * (v >> two_thirds_bit & 1));
    };
    return {byte(thirds(5, 2)), byte(thirds(4, 1)), byte(thirds(3, 0))};
  }
  const DacEntry& e = adapter.dac[n];
  // Stretches 0..63 over the full byte: 63 becomes 252 + 3 = 255.
  auto widen = [](int v) { return v * 4 + v / 16; };
  return {byte(widen(e.red)), byte(widen(e.green)), byte(widen(e.blue))};
}

}  // namespace retroview::testing
